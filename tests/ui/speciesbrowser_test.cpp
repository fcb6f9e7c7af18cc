// The species browser: its start state, opening and saving species files, the class list and
// read-only kernel classes, the pending checks, variables, and new and modified classes.

#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "display/displaymanager.h"
#include "kernel/agent.h"
#include "kernel/nestcodes.h"
#include "kernel/simulation.h"
#include "kernel/species.h"
#include "ui/classdialog.h"
#include "ui/speciesbrowser.h"
#include "ui/support/browsertest.h"

using namespace browsertest;

// Drives the whole browser window through its buttons, lists and dialogs and compares the result
// with the global species. Tests that need ordinary classes call openSpecies first; the others
// work on the kernel classes that are there from the start. Answers to questions and handlers for
// modal dialogs are set up before the click that needs them, because the click returns only when
// the dialog is done. What the browser asked or reported is then read from messages, which is
// cleared between steps so that exact comparisons hold.
class TSpeciesBrowserTest : public TBrowserTestCase {
    Q_OBJECT
    TClassDescriptor* classNamed(const char* name) { return species->classes.atKey(name); }

private slots:
    void startsWithTheKernelAndEverythingClosed() {
        QVERIFY(species);
        QCOMPARE(browser->windowTitle(), QString("Task Browser"));
        QCOMPARE(browser->size(), QSize(800, 524));
        QCOMPARE(control<QPlainTextEdit>("SpeciesNameBox")->toPlainText(), QString("Kernel"));
        const QStringList classes = entries(control<QListWidget>("ClassListBox"));
        QVERIFY(classes.contains("Food (read-only)"));
        // Italic marks a read-only class. With only the kernel loaded that must hold for every
        // entry, not just for Food.
        for (int i = 0; i < control<QListWidget>("ClassListBox")->count(); ++i) {
            QVERIFY(control<QListWidget>("ClassListBox")->item(i)->font().italic());
        }
        // The element type is spelled out because the widgets have different classes. Inside the
        // loop body the variable hides the control helper; the list itself is built outside its
        // scope and still calls the helper.
        for (QWidget* control : std::initializer_list<QWidget*>{
                 control<QListWidget>("VarListBox"), control<QPushButton>("NewVarBtn"), control<QPushButton>("RmVarBtn"), control<QListWidget>("StimListBox"), control<QPushButton>("NewStimBtn"),
                 control<QPushButton>("RmStimBtn"), control<QListWidget>("TaskListBox"), control<QPushButton>("NewTaskBtn"), control<QPushButton>("RmTaskBtn"),
                 control<QToolButton>("AcceptVarBtn"), control<QToolButton>("AcceptStimBtn"), control<QToolButton>("AcceptTaskBtn")}) {
            // The object name is passed as the message, since otherwise a failure in the loop
            // would not tell which widget was enabled.
            QVERIFY2(!control->isEnabled(), qPrintable(control->objectName()));
        }
        for (QWidget* group : std::initializer_list<QWidget*>{
                 control<QGroupBox>("VarFacetsGroup"), control<QGroupBox>("FixedStimGroup"), control<QGroupBox>("NormalStimGroup"), control<QGroupBox>("IncStimGroup"),
                 control<QGroupBox>("ThresholdStimGroup"), control<QGroupBox>("TaskPropertiesGroup"), control<QGroupBox>("TaskPrimitivesGroup")}) {
            QVERIFY2(!group->isVisible(), qPrintable(group->objectName()));
        }
        // The class dialog exists before it is first used, and still has its neutral title.
        QVERIFY(browser->classDialog());
        QCOMPARE(browser->classDialog()->windowTitle(), QString("Dialogue"));
    }

    void opensASpeciesFromTheSpeciesFolder() {
        QString startFolder;
        // The handler is installed before the click because the file dialog blocks inside it. A
        // failing check in the lambda returns only from the lambda, so the test itself goes on
        // after the click.
        onNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QString("Open Species..."));
            QCOMPARE(dialog->nameFilters(), QStringList({"Orlix species (*.spc)", "All files (*.*)"}));
            // Read before a file is chosen, while the dialog still shows the folder the browser
            // gave it. The comparison is made after the click, with both paths in absolute form.
            startFolder = dialog->directory().absolutePath();
            chooseFile(dialog, folder->path("SPECIES/colony.spc"));
        });
        QTest::mouseClick(control<QPushButton>("OpenSpeciesBtn"), Qt::LeftButton);
        QCOMPARE(startFolder, QDir(folder->path("SPECIES")).absolutePath());
        QCOMPARE(control<QPlainTextEdit>("SpeciesNameBox")->toPlainText(), QString("Colony"));
        const QStringList classes = entries(control<QListWidget>("ClassListBox"));
        // Checks only that these names are present, because the list also holds the other kernel
        // classes. Kernel classes stay in the list beside those of the opened species.
        for (const char* name : {"Egg", "Larva", "Queen", "Stone", "Worker", "Food (read-only)"}) {
            QVERIFY2(classes.contains(name), name);
        }
        // Calling first needs a match, which the loop above has established. Bold without italic
        // marks a class that belongs to the species and can be edited.
        const QListWidgetItem* worker = control<QListWidget>("ClassListBox")->findItems("Worker", Qt::MatchExactly).first();
        QVERIFY(worker->font().bold() && !worker->font().italic());
        // Opening selects no class and does not count as a change, so opening another file
        // straight away would not offer to save.
        QVERIFY(!browser->selectedClass());
        QVERIFY(!browser->speciesModified());
        QVERIFY(messages.errors.empty());
    }

    // The file holds a complete class, Ant, followed by Bad, whose task uses the unknown primitive
    // fly. The read fails in Bad, gives one error, and leaves Ant and the kernel classes in the
    // list.
    void aFailedOpenKeepsTheKernelAndWhatWasRead() {
        QFile broken(folder->path("SPECIES/broken.spc"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("species Broken {polygyny false}\r\ngraphics kernel.bmp {size 20}\r\n{obstacle 16\r\n}\r\n"
                     "class Ant {system TMovingAgent type ant }\r\nendClass Ant\r\n"
                     "class Bad {system TMovingAgent type bad }\r\ntask t {weight 1}\r\n{do fly()\r\n}\r\nendClass Bad\r\n");
        // Closing flushes the text to disk; without it the browser could read an empty or partial
        // file.
        broken.close();
        openSpecies("broken.spc");
        QCOMPARE(messages.errors.size(), std::size_t(1));
        const QStringList classes = entries(control<QListWidget>("ClassListBox"));
        QVERIFY(classes.contains("Ant"));
        QVERIFY(classes.contains("Food (read-only)"));
    }

    // An agent points at the class descriptor it was made from. Opening a species replaces the
    // descriptors, so the old ones have to outlive the replacement for as long as a colony uses
    // them.
    void openingWhileAColonyLivesKeepsItsClasses() {
        openSpecies("colony.spc");
        // The nest is made 6 by 6 before the simulation is created, and the worker is later placed
        // at 3, 3, well inside it.
        displayManager.nestWidth = 6;
        displayManager.nestHeight = 6;
        simulation = std::make_unique<TSimulation>(species->classes.atKey("Simulation"), nestCodes);
        simulation->buildNeighbourhoods();
        TAgent* worker = simulation->placeAgent(species->createAgent("Worker", 0), 3, 3);
        QVERIFY(worker);
        // Kept so that the class after the second open can be told from this one, which has the
        // same name.
        TClassDescriptor* workerClass = species->classes.atKey("Worker");
        QCOMPARE(worker->classDescriptor, workerClass);
        openSpecies("colony.spc");
        // Comparing addresses is meaningful here because the old descriptor is still alive; freed
        // memory could be handed out again for the new one.
        QVERIFY(species->classes.atKey("Worker") != workerClass);
        // The agent's class is still the one it was made from, alive until the colony is gone.
        QCOMPARE(worker->classDescriptor->name, std::string("Worker"));
        QCOMPARE(worker->classDescriptor->type, std::string("worker"));
        // Ends the colony, and with it the last use of the old classes. The open that follows must
        // also work once they are no longer needed.
        simulation.reset();
        openSpecies("colony.spc");
        QVERIFY(messages.errors.empty());
    }

    // In read-only mode the boxes still take text, but typing never makes an edit pending and
    // never enables Accept. The variable and the stimulus panel are both tried, and then the class
    // is left.
    void kernelClassesAreReadOnly() {
        QVERIFY(pick(control<QListWidget>("ClassListBox"), "Food (read-only)"));
        QCOMPARE(browser->selectedClass(), classNamed("Food"));
        QVERIFY(browser->readOnlyMode());
        QVERIFY(!control<QPushButton>("ModifyClassBtn")->isEnabled());
        QCOMPARE(entries(control<QListWidget>("VarListBox")), QStringList({"cureLevel", "foodLevel", "lifeTime"}));
        // Selecting a kernel class does enable the lists and the New button; read-only mode blocks
        // Accept and Modify, not these.
        QVERIFY(control<QListWidget>("VarListBox")->isEnabled() && control<QPushButton>("NewVarBtn")->isEnabled());
        QVERIFY(pick(control<QListWidget>("VarListBox"), "foodLevel"));
        type(control<QLineEdit>("VarMaxBox"), "55");
        QVERIFY(!control<QToolButton>("AcceptVarBtn")->isEnabled());
        QVERIFY(!browser->variablePending());
        QVERIFY(pick(control<QListWidget>("StimListBox"), "food"));
        type(control<QLineEdit>("FixedValueBox"), "3");
        QVERIFY(!control<QToolButton>("AcceptStimBtn")->isEnabled());
        // Leaving asks nothing, whatever was typed.
        QVERIFY(pick(control<QListWidget>("ClassListBox"), "Light (read-only)"));
        QVERIFY(messages.questions.empty());
        // New and Remove still act on a kernel class.
        answerName("glow");
        // Light is the selected class by now, so the new variable goes there and not to Food,
        // where the test began.
        QTest::mouseClick(control<QPushButton>("NewVarBtn"), Qt::LeftButton);
        QVERIFY(classNamed("Light")->variables.atKey("glow"));
        QVERIFY(browser->speciesModified());
    }

    void variableFacetsShowAndAcceptAsTyped() {
        openSpecies("colony.spc");
        QVERIFY(pick(control<QListWidget>("ClassListBox"), "Larva"));
        QVERIFY(!browser->readOnlyMode());
        QVERIFY(control<QPushButton>("ModifyClassBtn")->isEnabled());
        QVERIFY(pick(control<QListWidget>("VarListBox"), "foodLevel"));
        QVERIFY(control<QGroupBox>("VarFacetsGroup")->isVisible());
        // Whole numbers appear bare and fractions with four decimals in eight characters, so -0.01
        // is shown as " -0.0100".
        QCOMPARE(control<QLineEdit>("VarValueBox")->text(), QString("-1"));
        QCOMPARE(control<QLineEdit>("VarMinBox")->text(), QString("0"));
        QCOMPARE(control<QLineEdit>("VarMaxBox")->text(), QString("10"));
        QCOMPARE(control<QLineEdit>("VarInitBox")->text(), QString("5"));
        QCOMPARE(control<QLineEdit>("VarIncrementBox")->text(), QString(" -0.0100"));
        QCOMPARE(control<QLineEdit>("VarDeltaBox")->text(), QString("3"));
        QVERIFY(!control<QToolButton>("AcceptVarBtn")->isEnabled());

        // The maximum, 2.5, is deliberately put below the minimum, 4, to show that Accept stores
        // both just as typed.
        type(control<QLineEdit>("VarMaxBox"), "2.5");
        type(control<QLineEdit>("VarMinBox"), "4");
        type(control<QLineEdit>("VarValueBox"), "abc");  // letters do not get into a number box
        QCOMPARE(control<QLineEdit>("VarValueBox")->text(), QString("-1"));
        QVERIFY(browser->variablePending());
        QVERIFY(control<QToolButton>("AcceptVarBtn")->isEnabled());
        QTest::mouseClick(control<QToolButton>("AcceptVarBtn"), Qt::LeftButton);
        TVarDescriptor* food = classNamed("Larva")->variables.atKey("foodLevel");
        QCOMPARE(food->max, 2.5f);
        QCOMPARE(food->min, 4.0f);  // no rule of the declaration record applies here
        // The value and the initial value were not changed, so Accept must write back what was
        // there, -1 and 5.
        QCOMPARE(food->value, -1.0f);
        QCOMPARE(food->init, 5.0f);
        // Accept fills the boxes again from the stored variable, which turns the typed "2.5" into
        // "  2.5000".
        QCOMPARE(control<QLineEdit>("VarMaxBox")->text(), QString("  2.5000"));
        QVERIFY(!browser->variablePending());
        QVERIFY(!control<QToolButton>("AcceptVarBtn")->isEnabled());
        QVERIFY(browser->speciesModified());
    }

    // Adds one valid variable and then tries names that must be refused. The new variable becomes
    // the selected one, and its facets are shown with a minimum of -1.
    void newVariableNames() {
        openSpecies("colony.spc");
        QVERIFY(pick(control<QListWidget>("ClassListBox"), "Larva"));
        answerName("hunger");
        QTest::mouseClick(control<QPushButton>("NewVarBtn"), Qt::LeftButton);
        QVERIFY(classNamed("Larva")->variables.atKey("hunger"));
        QCOMPARE(control<QListWidget>("VarListBox")->currentItem()->text(), QString("hunger"));
        QCOMPARE(control<QLineEdit>("VarMinBox")->text(), QString("-1"));
        QVERIFY(browser->speciesModified());
        // "Hunger" clashes with the variable just added and "FOODLEVEL" with one that Larva
        // already had, since case is ignored. Blanks alone count as no name.
        for (const char* refused : {"Hunger", "FOODLEVEL", "", "   "}) {
            messages.clear();
            answerName(refused);
            QTest::mouseClick(control<QPushButton>("NewVarBtn"), Qt::LeftButton);
            QCOMPARE(messages.warnings, std::vector<std::string>({"Invalid variable name !"}));
        }
        // hunger makes four; a refused name that was added all the same would raise the count.
        QCOMPARE(classNamed("Larva")->variables.count(), 4);
        QCOMPARE(browser->nameDialog()->windowTitle(), QString("New variable"));
        QCOMPARE(browser->nameDialog()->labelText(), QString("Enter its name :"));
    }

    // Whether a variable can be removed depends on the class as well as on the name: foodLevel is
    // refused outright for Larva, but for Stone it is only asked about.
    void builtInVariablesCannotBeRemoved() {
        openSpecies("colony.spc");
        QVERIFY(pick(control<QListWidget>("ClassListBox"), "Larva"));
        QVERIFY(pick(control<QListWidget>("VarListBox"), "foodLevel"));
        QTest::mouseClick(control<QPushButton>("RmVarBtn"), Qt::LeftButton);
        QCOMPARE(messages.warnings, std::vector<std::string>({"This variable cannot be removed !"}));
        // The refusal comes before any question, so no answer needs to be arranged for it.
        QVERIFY(messages.questions.empty());
        QVERIFY(classNamed("Larva")->variables.atKey("foodLevel"));

        messages.clear();
        QVERIFY(pick(control<QListWidget>("ClassListBox"), "Stone"));
        QVERIFY(pick(control<QListWidget>("VarListBox"), "foodLevel"));
        messages.answers = {false};
        QTest::mouseClick(control<QPushButton>("RmVarBtn"), Qt::LeftButton);
        QCOMPARE(messages.questions,
                 std::vector<std::string>({"Stimuli based upon this variable can become inconsistent. Proceed anyway ?"}));
        QVERIFY(classNamed("Stone")->variables.atKey("foodLevel"));
        // Answering No must leave the species unmodified as well as keep the variable.
        QVERIFY(!browser->speciesModified());
        messages.answers = {true};
        QTest::mouseClick(control<QPushButton>("RmVarBtn"), Qt::LeftButton);
        QVERIFY(!classNamed("Stone")->variables.atKey("foodLevel"));
        // foodLevel was the only variable of Stone, so the list is empty and nothing is left to
        // select.
        QCOMPARE(control<QListWidget>("VarListBox")->count(), 0);
        QVERIFY(!control<QGroupBox>("VarFacetsGroup")->isVisible());
        QVERIFY(!browser->selectedVariable());
        QVERIFY(browser->speciesModified());
    }

    void pendingChecksAskAndRefuse() {
        openSpecies("colony.spc");
        QVERIFY(pick(control<QListWidget>("ClassListBox"), "Worker"));
        QVERIFY(pick(control<QListWidget>("VarListBox"), "foodLevel"));
        // The stored initial value is 5. The typed 7 is never accepted, and the last check of this
        // test expects 5 again.
        type(control<QLineEdit>("VarInitBox"), "7");
        const std::string question = "The variable foodLevel has been modified. Proceed anyway ?";

        // On No the selection goes back to foodLevel and the typed 7 stays in its box, still
        // pending.
        messages.answers = {false};
        QVERIFY(pick(control<QListWidget>("VarListBox"), "lifeTime"));
        QCOMPARE(messages.questions, std::vector<std::string>({question}));
        QCOMPARE(control<QListWidget>("VarListBox")->currentItem()->text(), QString("foodLevel"));
        QCOMPARE(control<QLineEdit>("VarInitBox")->text(), QString("7"));
        QVERIFY(browser->variablePending());

        // Changing the class would drop the variable as well, so the same question is asked there.
        // No puts the class list back on Worker.
        messages.clear();
        messages.answers = {false};
        QVERIFY(pick(control<QListWidget>("ClassListBox"), "Queen"));
        QCOMPARE(messages.questions, std::vector<std::string>({question}));
        QCOMPARE(control<QListWidget>("ClassListBox")->currentItem()->text(), QString("Worker"));
        QCOMPARE(browser->selectedClass(), classNamed("Worker"));

        messages.clear();
        // Choosing a stimulus or a task does not leave the variable, so these picks and edits ask
        // nothing even though the variable is pending. Afterwards all three panels have a pending
        // edit.
        QVERIFY(pick(control<QListWidget>("StimListBox"), "call"));
        QVERIFY(pick(control<QListWidget>("TaskListBox"), "hunger"));
        type(control<QLineEdit>("IncMaxBox"), "9");
        type(control<QLineEdit>("WeightBox"), "3");
        QVERIFY(messages.questions.empty());
        // Opening checks the variable, the stimulus and the task in turn and stops at the first No.
        messages.answers = {true, true, false};
        QTest::mouseClick(control<QPushButton>("OpenSpeciesBtn"), Qt::LeftButton);
        QCOMPARE(messages.questions, std::vector<std::string>({question,
                                                                "The stimulus call has been modified. Proceed anyway ?",
                                                                "The task hunger has been modified. Proceed anyway ?"}));
        // The No to the third question must stop the open before the file dialog appears, which is
        // why no modal handler is installed for this click.
        QVERIFY(!QApplication::activeModalWidget());

        messages.clear();
        messages.answers = {true};
        // The stimulus and the task are still pending too, but leaving a variable asks about the
        // variable alone. Yes drops the typed value.
        QVERIFY(pick(control<QListWidget>("VarListBox"), "lifeTime"));
        QCOMPARE(messages.questions, std::vector<std::string>({question}));
        QCOMPARE(control<QLineEdit>("VarInitBox")->text(), QString("0"));
        QVERIFY(!browser->variablePending());
        QCOMPARE(classNamed("Worker")->variables.atKey("foodLevel")->init, 5.0f);
    }

    // Adds a variable to Stone and opens the same file again. The reloaded Stone lacks it, which
    // shows that the class was read afresh from disk and that the change did not reach colony.spc.
    void openingAModifiedSpeciesOffersToSaveIt() {
        openSpecies("colony.spc");
        QVERIFY(pick(control<QListWidget>("ClassListBox"), "Stone"));
        answerName("weight");
        QTest::mouseClick(control<QPushButton>("NewVarBtn"), Qt::LeftButton);
        QVERIFY(browser->speciesModified());
        messages.clear();
        openSpecies("colony.spc");
        QCOMPARE(messages.questions,
                 std::vector<std::string>({"The species has been modified. Would you like to save it ?"}));
        QVERIFY(!classNamed("Stone")->variables.atKey("weight"));
        QVERIFY(!browser->speciesModified());
    }

    void savingWritesHidesAndLeaves() {
        openSpecies("colony.spc");
        QVERIFY(pick(control<QListWidget>("ClassListBox"), "Stone"));
        answerName("weight");
        QTest::mouseClick(control<QPushButton>("NewVarBtn"), Qt::LeftButton);
        // The spy has to exist before the click, because the signal is sent while the save is
        // handled.
        QSignalSpy leaving(browser.get(), &TSpeciesBrowser::leaving);
        QString startFolder;
        onNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QString("Save Species..."));
            QCOMPARE(dialog->nameFilters(), QStringList({"Orlix species (*.spc)"}));
            // The default suffix makes the dialog add "spc" to a name typed without an extension.
            QCOMPARE(dialog->defaultSuffix(), QString("spc"));
            startFolder = dialog->directory().absolutePath();
            chooseFile(dialog, folder->path("SPECIES/saved.spc"));
        });
        QTest::mouseClick(control<QPushButton>("SaveSpeciesBtn"), Qt::LeftButton);
        QCOMPARE(startFolder, QDir(folder->path("SPECIES")).absolutePath());
        QVERIFY(!browser->isVisible());
        // Saving also closes the browser: it hides the window and sends leaving once, as closing
        // it does.
        QCOMPARE(leaving.count(), 1);
        QVERIFY(!browser->speciesModified());
        QFile saved(folder->path("SPECIES/saved.spc"));
        // Opened without text mode, so the bytes come back unchanged and the "\r\n" at the end of
        // the class line can be checked.
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray text = saved.readAll();
        QVERIFY(text.contains("class Stone {system TPassiveAgent type stone }\r\n"));
        QVERIFY(text.contains("var weight {"));
        // Kernel classes are not written, although the class list shows them beside those of the
        // species.
        QVERIFY(!text.contains("class Food"));
    }

    // Closing with nothing pending asks nothing. The signal must be sent exactly once, so a
    // listener does not react twice to one close.
    void closingLeaves() {
        QSignalSpy leaving(browser.get(), &TSpeciesBrowser::leaving);
        browser->close();
        QVERIFY(!browser->isVisible());
        QCOMPARE(leaving.count(), 1);
    }

    // Works on the kernel alone, without opening a species, and shows that a new class may extend
    // a read-only one.
    void newClassExtendingAKernelClass() {
        runClassDialog(
            [](TClassDefinitionDlg* dialog) {
                named<QLineEdit>(dialog, "ClassNameBox")->setText("Crumb");
                QVERIFY(choose(named<QComboBox>(dialog, "InheritsFromBox"), "TFood"));
                named<QLineEdit>(dialog, "ClassTypeBox")->setText("crumb");
                QVERIFY(choose(named<QComboBox>(dialog, "ExtendsBox"), "Food (read-only)"));
            },
            control<QPushButton>("NewClassBtn"));
        TClassDescriptor* crumb = classNamed("Crumb");
        QVERIFY(crumb);
        QCOMPARE(crumb->parent, classNamed("Food"));
        QCOMPARE(crumb->system, std::string("TFood"));
        QCOMPARE(crumb->type, std::string("crumb"));
        // Pointers are compared: Crumb finds the very stimulus that belongs to Food, not a copy,
        // so a change to that descriptor would show in both classes.
        QCOMPARE(crumb->stimuli.atKey("food"), classNamed("Food")->stimuli.atKey("food"));
        QVERIFY(entries(control<QListWidget>("ClassListBox")).contains("Crumb"));
        QVERIFY(browser->speciesModified());
    }

    // Rejecting the dialog must neither add a class nor mark the species as modified, so both are
    // checked.
    void newClassCancelledChangesNothing() {
        const int before = species->classes.count();
        onNextModal([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
        QTest::mouseClick(control<QPushButton>("NewClassBtn"), Qt::LeftButton);
        QCOMPARE(species->classes.count(), before);
        QVERIFY(!browser->speciesModified());
    }

    // Classes refer to each other by name, in next and gives, so a rename has to update those
    // names in the other classes as well. Both references are covered: next through Larva and
    // gives through Egg.
    void renamingAClassRenamesItsNextAndGivesValues() {
        openSpecies("colony.spc");
        QVERIFY(pick(control<QListWidget>("ClassListBox"), "Larva"));
        TClassDescriptor* larva = browser->selectedClass();
        runClassDialog([](TClassDefinitionDlg* dialog) { named<QLineEdit>(dialog, "ClassNameBox")->setText("Pupa"); },
                       control<QPushButton>("ModifyClassBtn"));
        QVERIFY(messages.questions.empty());
        // The same descriptor is now found under the new name, so pointers to it stay valid and
        // its tasks are kept. No question was asked because neither the parent nor the system
        // class changed.
        QCOMPARE(classNamed("Pupa"), larva);
        QVERIFY(!classNamed("Larva"));
        QCOMPARE(larva->name, std::string("Pupa"));
        QCOMPARE(classNamed("Egg")->next, std::string("Pupa"));
        // The class's own next is not touched by its rename; only references to the renamed class
        // are.
        QCOMPARE(larva->next, std::string("Worker"));
        QVERIFY(larva->tasks.atKey("eat"));
        QVERIFY(entries(control<QListWidget>("ClassListBox")).contains("Pupa"));
        QCOMPARE(control<QListWidget>("ClassListBox")->currentItem()->text(), QString("Pupa"));
        QVERIFY(browser->speciesModified());

        QVERIFY(pick(control<QListWidget>("ClassListBox"), "Egg"));
        runClassDialog(
            [](TClassDefinitionDlg* dialog) {
                named<QLineEdit>(dialog, "ClassNameBox")->setText("Ovum");
                named<QLineEdit>(dialog, "ClassTypeBox")->setText("ovum");
                // No class is called Larva any more, since it became Pupa above. The dialog's text
                // is stored as typed, without requiring that such a class exists.
                named<QLineEdit>(dialog, "NextClassBox")->setText("Larva");
            },
            control<QPushButton>("ModifyClassBtn"));
        QCOMPARE(classNamed("Queen")->gives, std::string("Ovum"));
        QCOMPARE(classNamed("Ovum")->type, std::string("ovum"));
        QCOMPARE(classNamed("Ovum")->next, std::string("Larva"));
    }

    void renamingOntoAnotherClassIsRefused() {
        openSpecies("colony.spc");
        QVERIFY(pick(control<QListWidget>("ClassListBox"), "Larva"));
        TClassDescriptor* egg = classNamed("Egg");
        // "egg" differs from Egg only in case and still counts as the same name. Larva must keep
        // its name and Egg its descriptor.
        runClassDialog([](TClassDefinitionDlg* dialog) { named<QLineEdit>(dialog, "ClassNameBox")->setText("egg"); },
                       control<QPushButton>("ModifyClassBtn"));
        QCOMPARE(messages.warnings, std::vector<std::string>({"Class name already exists !"}));
        QCOMPARE(classNamed("Egg"), egg);
        QCOMPARE(classNamed("Larva")->name, std::string("Larva"));
    }

    // A new parent or system class may not fit the existing contents, so the browser asks first.
    // The test answers No and then Yes on the same class, and the two answers lead to different
    // objects: the old one edited, or a new one in its place.
    void changingTheParentOrSystemAsksToErase() {
        openSpecies("colony.spc");
        QVERIFY(pick(control<QListWidget>("ClassListBox"), "Larva"));
        TClassDescriptor* larva = browser->selectedClass();
        // A variable is selected so that the test can see the selection survive No and vanish on
        // Yes.
        QVERIFY(pick(control<QListWidget>("VarListBox"), "foodLevel"));
        // No: the class keeps its contents, its parent and its system class; name and type change.
        messages.answers = {false};
        runClassDialog(
            [](TClassDefinitionDlg* dialog) {
                QVERIFY(choose(named<QComboBox>(dialog, "InheritsFromBox"), "TMovingAgent"));
                named<QLineEdit>(dialog, "ClassTypeBox")->setText("grub");
            },
            control<QPushButton>("ModifyClassBtn"));
        QCOMPARE(messages.questions,
                 std::vector<std::string>({"Erase the variables, stimuli and tasks attached to this class ?"}));
        // Still the same object with its brood system class and its tasks; only the type from the
        // dialog was taken over.
        QCOMPARE(classNamed("Larva"), larva);
        QCOMPARE(larva->system, std::string("TBroodAgent"));
        QCOMPARE(larva->type, std::string("grub"));
        QVERIFY(larva->tasks.atKey("eat"));
        QCOMPARE(browser->selectedVariable(), larva->variables.atKey("foodLevel"));

        // Yes: a new class from the dialog's values, without the old contents.
        messages.clear();
        messages.answers = {true};
        runClassDialog(
            [](TClassDefinitionDlg* dialog) {
                named<QLineEdit>(dialog, "ClassNameBox")->setText("Grub");
                QVERIFY(choose(named<QComboBox>(dialog, "InheritsFromBox"), "TMovingAgent"));
                QVERIFY(choose(named<QComboBox>(dialog, "ExtendsBox"), "Food (read-only)"));
            },
            control<QPushButton>("ModifyClassBtn"));
        TClassDescriptor* grub = classNamed("Grub");
        QVERIFY(grub);
        // Only the address of the old class is compared. It must not be read through any more,
        // since it has been replaced.
        QVERIFY(grub != larva);
        QVERIFY(!classNamed("Larva"));
        QCOMPARE(grub->system, std::string("TMovingAgent"));
        // The type was not typed this time. The dialog starts from the values of the class, so
        // "grub" carries over from the first round.
        QCOMPARE(grub->type, std::string("grub"));
        QCOMPARE(grub->parent, classNamed("Food"));
        QVERIFY(!grub->tasks.atKey("eat"));
        // carryingCapacity is not among the three variables of Food, so it comes with the new
        // system class and not from the parent.
        QVERIFY(grub->variables.atKey("carryingCapacity"));
        // The replacement also counts as a rename, so Egg now points to Grub instead of Larva.
        QCOMPARE(classNamed("Egg")->next, std::string("Grub"));
        QCOMPARE(browser->selectedClass(), grub);
        QVERIFY(!browser->selectedVariable());
        QVERIFY(entries(control<QListWidget>("VarListBox")).contains("carryingCapacity"));
    }

    // A reset takes away the classes that the browser's selection refers to. Showing the window
    // again must therefore drop the selected class and task and fill the lists from the species as
    // it now is.
    void aSpeciesResetWhileHiddenIsNotShownStale() {
        openSpecies("colony.spc");
        QVERIFY(pick(control<QListWidget>("ClassListBox"), "Worker"));
        QVERIFY(pick(control<QListWidget>("TaskListBox"), "forage"));
        browser->hide();
        species->reset();  // as creating an experiment does
        browser->show();
        QVERIFY(!browser->selectedClass());
        QVERIFY(!browser->selectedTask());
        QVERIFY(!entries(control<QListWidget>("ClassListBox")).contains("Worker"));
        QCOMPARE(control<QListWidget>("TaskListBox")->count(), 0);
        QVERIFY(!control<QGroupBox>("TaskPrimitivesGroup")->isVisible());
        // After the reset only the kernel is left, so the name box is back to its start state.
        QCOMPARE(control<QPlainTextEdit>("SpeciesNameBox")->toPlainText(), QString("Kernel"));
    }
};

// Supplies main for this test program; the moc include that follows is needed because the Q_OBJECT
// class is defined in a source file.
QTEST_MAIN(TSpeciesBrowserTest)
#include "speciesbrowser_test.moc"
