// The tasks panel of the species browser: a task's properties and primitive rows, the name and
// argument lists, rows back to primitives on Accept, new and removed tasks.

#include <QComboBox>
#include <QGroupBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "kernel/species.h"
#include "kernel/task.h"
#include "ui/primitiverow.h"
#include "ui/speciesbrowser.h"
#include "ui/support/browsertest.h"

using namespace browsertest;

namespace {

// The task's sequence as the task record writes it.
QStringList sequence(const TTask& task) {
    // Gives one string per primitive in running order, "repeat " or "do " before its text, then a
    // "stop " line if the task has a stop primitive. A task with one repeated primitive and no
    // stop gives just {"repeat follow(hunger)"}.
    QStringList result;
    for (const auto& primitive : task.primitives) {
        result << QString::fromStdString((primitive->isRepeat ? "repeat " : "do ") + primitive->primitiveText());
    }
    // The stop line leaves out the primitive's own isRepeat, so a comparison through this helper
    // does not tell a looping stop from a plain one.
    if (task.stopPrimitive) result << QString::fromStdString("stop " + task.stopPrimitive->primitiveText());
    return result;
}

}  // namespace

// Drives the tasks panel through its widgets and then checks both what the panel shows and what
// the species holds. Most tests start with showTask, which selects a class and a task, then edit
// rows and boxes and click Accept. The pointer it returns is read again after Accept, so the tests
// also rely on Accept changing the task in place. No test opens a species itself, so Worker, Larva
// and Queen must be loaded before a test body runs.
class TTasksPanelTest : public TBrowserTestCase {
    Q_OBJECT
public:
    TTasksPanelTest() : TBrowserTestCase(true) {}

private:
    // The class is picked first because the task list belongs to the selected class. If either
    // pick fails the result is null, which is why callers can wrap the call in QVERIFY.
    TTask* showTask(const char* className, const char* task) {
        if (!pick(control<QListWidget>("ClassListBox"), className) || !pick(control<QListWidget>("TaskListBox"), task)) return nullptr;
        return species->classes.atKey(className)->tasks.atKey(task);
    }

private slots:
    void aTaskShowsItsPropertiesAndRows() {
        QVERIFY(showTask("Worker", "forage"));
        QVERIFY(control<QGroupBox>("TaskPropertiesGroup")->isVisible() && control<QGroupBox>("TaskPrimitivesGroup")->isVisible());
        // Fractions are shown with four decimals, padded on the left to eight characters, while
        // whole numbers stand bare: 0.25 becomes "  0.2500" but 5 stays "5".
        QCOMPARE(control<QLineEdit>("WeightBox")->text(), QString("  0.2500"));
        QCOMPARE(control<QLineEdit>("ThresholdBox")->text(), QString("5"));
        QCOMPARE(control<QLineEdit>("WeightIncBox")->text(), QString("  0.1000"));
        QCOMPARE(control<QLineEdit>("ThresholdIncBox")->text(), QString("1"));
        // These three tables are indexed by row up to rowCount without a check, so they need an
        // entry for each row. forage also has a seventh primitive, which has no row here;
        // rowsBecomeTheSequence relies on it.
        const QStringList names = {"follow", "carryOne", "move", "follow", "putDown", "move"};
        const QStringList arguments = {"loc_food -light", "food", "", "humidity", "", ""};
        const bool repeats[] = {true, false, false, true, false, false};
        for (int row = 0; row < TSpeciesBrowser::rowCount; ++row) {
            QCOMPARE(primitiveBox(row)->currentText(), names[row]);
            QCOMPARE(argumentBox(row)->text(), arguments[row]);
            QVERIFY(loopButton(row)->isEnabled());
            QCOMPARE(loopButton(row)->isChecked(), repeats[row]);
        }
        QCOMPARE(control<QComboBox>("StopPrimitiveBox")->currentText(), QString("putDown"));
        QVERIFY(control<QToolButton>("StopLoopBtn")->isEnabled() && !control<QToolButton>("StopLoopBtn")->isChecked());
        // The comparison is exact, so it fixes the order too: "(none)" first, then the names
        // alphabetically. "reproduce" is absent for Worker.
        QCOMPARE(entries(primitiveBox(0)),
                 QStringList({"(none)", "carry", "carryOne", "cure", "eat", "feed", "follow", "kill", "mature", "move",
                              "putDown"}));
        QStringList externals;
        for (const std::string& name : species->targetsFor("follow")) externals << QString::fromStdString(name);
        QCOMPARE(entries(argumentList(0)), externals);
        // The expected list comes from the species itself, so two empty lists would also match;
        // these two names rule that out.
        QVERIFY(externals.contains("hunger") && externals.contains("light"));
        QCOMPARE(argumentList(2)->count(), 0);  // move takes nothing
        // Filling the boxes from a task must not count as an edit, or each selection would leave a
        // pending change behind.
        QVERIFY(!control<QToolButton>("AcceptTaskBtn")->isEnabled());

        // A shorter task: the remaining rows are "(none)", empty and without loop button.
        QVERIFY(showTask("Worker", "hunger"));
        QCOMPARE(primitiveBox(0)->currentText(), QString("follow"));
        // Starts at 1 because the single primitive of hunger fills row 0. The rows after it must
        // lose what forage left in them.
        for (int row = 1; row < TSpeciesBrowser::rowCount; ++row) {
            QCOMPARE(primitiveBox(row)->currentText(), QString("(none)"));
            QVERIFY(argumentBox(row)->text().isEmpty());
            QVERIFY(!loopButton(row)->isEnabled());
        }
        QCOMPARE(control<QComboBox>("StopPrimitiveBox")->currentText(), QString("(none)"));
        QVERIFY(!control<QToolButton>("StopLoopBtn")->isEnabled());
    }

    // The choices depend on the selected class: Larva gets a shorter list than Worker, and only
    // Queen is checked for "reproduce". For "eat" the argument choices are the agent types, where
    // "follow" offers stimuli.
    void nameListsFollowTheSystemClass() {
        QVERIFY(showTask("Larva", "eat"));
        QCOMPARE(entries(primitiveBox(0)), QStringList({"(none)", "cure", "eat", "feed", "kill", "mature"}));
        QStringList types;
        for (const std::string& type : species->allTypes()) types << QString::fromStdString(type);
        QCOMPARE(entries(argumentList(0)), types);
        QVERIFY(showTask("Queen", "default"));
        QVERIFY(entries(primitiveBox(0)).contains("reproduce"));
    }

    void primitiveIcons() {
        // carry and carryOne share icon 0, "(none)" has an icon of its own, and a name that is no
        // primitive, such as "fly", gives -1.
        const std::pair<const char*, int> icons[] = {{"carry", 0},   {"carryOne", 0}, {"cure", 1},    {"eat", 2},
                                                     {"feed", 3},    {"follow", 4},   {"kill", 5},    {"mature", 6},
                                                     {"move", 7},    {"putDown", 8},  {"reproduce", 9}, {"(none)", 10},
                                                     {"fly", -1}};
        for (const auto& [name, index] : icons) QCOMPARE(TPrimitiveRow::primitiveIconIndex(name), index);
        QVERIFY(showTask("Worker", "forage"));
        // Item 0 is "(none)", so this checks that even the empty choice carries its icon in the
        // list.
        QVERIFY(!primitiveBox(0)->itemIcon(0).isNull());
    }

    void rowsBecomeTheSequence() {
        TTask* forage = showTask("Worker", "forage");
        QVERIFY(forage);
        // Row 2 becomes "follow": its argument is emptied and its choices are the external stimuli.
        QVERIFY(choose(primitiveBox(1), "follow"));
        QVERIFY(loopButton(1)->isEnabled());
        QVERIFY(argumentBox(1)->text().isEmpty());
        QVERIFY(entries(argumentList(1)).contains("light"));
        QVERIFY(browser->taskPending() && control<QToolButton>("AcceptTaskBtn")->isEnabled());
        // A chosen argument is inserted at the cursor with a blank on each side. With the cursor
        // at 0, " queen " goes before " light ", which gives the two blanks in " queen  light ";
        // Accept later reduces them to one.
        QVERIFY(choose(argumentList(1), "light"));
        QCOMPARE(argumentBox(1)->text(), QString(" light "));
        QVERIFY(choose(argumentList(1), "light"));  // already there: nothing added
        QCOMPARE(argumentBox(1)->text(), QString(" light "));
        argumentBox(1)->setCursorPosition(0);
        QVERIFY(choose(argumentList(1), "queen"));
        QCOMPARE(argumentBox(1)->text(), QString(" queen  light "));
        // The row held carryOne, which was not repeated, so one click turns the loop on and the
        // sequence below reads "repeat follow(queen light)".
        loopButton(1)->click();
        // Row 3 becomes "(none)" and is left out.
        QVERIFY(choose(primitiveBox(2), "(none)"));
        QVERIFY(!loopButton(2)->isEnabled());
        QCOMPARE(argumentList(2)->count(), 0);
        type(control<QLineEdit>("WeightBox"), "2");
        type(control<QLineEdit>("ThresholdIncBox"), "0.5");
        control<QToolButton>("AcceptTaskBtn")->click();

        // The threshold was not typed into, so it must come through Accept unchanged at 5.
        QCOMPARE(forage->weight, 2.0f);
        QCOMPARE(forage->threshold, 5.0f);
        QCOMPARE(forage->thresholdIncrement, 0.5f);
        // The seventh primitive, beyond the rows, is kept after them.
        QCOMPARE(sequence(*forage), QStringList({"repeat follow(loc_food -light)", "repeat follow(queen light)",
                                                 "repeat follow(humidity)", "do putDown()", "do move()",
                                                 "repeat eat(food)", "stop putDown()"}));
        // After Accept the rows are filled again from the stored sequence. Leaving out row 3 moves
        // the later primitives up by one, so the seventh, eat, now appears in the last row, index
        // 5.
        QCOMPARE(primitiveBox(1)->currentText(), QString("follow"));
        QCOMPARE(argumentBox(1)->text(), QString("queen light"));
        QCOMPARE(primitiveBox(5)->currentText(), QString("eat"));
        QVERIFY(!browser->taskPending() && !control<QToolButton>("AcceptTaskBtn")->isEnabled());
        QVERIFY(browser->speciesModified());
    }

    // Sets a stop primitive and takes it away again, with an Accept after each step, so that
    // "(none)" is shown to remove a stored stop and not just to skip writing one.
    void theStopRow() {
        TTask* hunger = showTask("Worker", "hunger");
        QVERIFY(choose(control<QComboBox>("StopPrimitiveBox"), "putDown"));
        QVERIFY(control<QToolButton>("StopLoopBtn")->isEnabled());
        control<QToolButton>("AcceptTaskBtn")->click();
        QCOMPARE(sequence(*hunger), QStringList({"repeat follow(hunger)", "stop putDown()"}));
        QVERIFY(choose(control<QComboBox>("StopPrimitiveBox"), "(none)"));
        control<QToolButton>("AcceptTaskBtn")->click();
        QCOMPARE(sequence(*hunger), QStringList({"repeat follow(hunger)"}));
    }

    void anUnreadableSequenceLeavesTheTask() {
        TTask* hunger = showTask("Worker", "hunger");
        type(argumentBox(0), "a b c d e f g h i j k");
        // The weight is valid by itself. It is typed to show that Accept applies nothing when the
        // sequence is refused: the stored weight must stay 1, not become 9.
        type(control<QLineEdit>("WeightBox"), "9");
        control<QToolButton>("AcceptTaskBtn")->click();
        QCOMPARE(messages.errors.size(), std::size_t(1));
        QCOMPARE(sequence(*hunger), QStringList({"repeat follow(hunger)"}));
        QCOMPARE(hunger->weight, 1.0f);
        // The edit stays pending after the error, so the typed text can still be corrected and
        // accepted.
        QVERIFY(browser->taskPending() && control<QToolButton>("AcceptTaskBtn")->isEnabled());
    }

    void aPendingTaskIsCheckedBeforeLeavingIt() {
        QVERIFY(showTask("Worker", "forage"));
        type(control<QLineEdit>("ThresholdBox"), "1");
        messages.answers = {false};
        // pick succeeds even though the browser refuses the move: after the No, the list goes back
        // to forage, as the check of the current item shows.
        QVERIFY(pick(control<QListWidget>("TaskListBox"), "hunger"));
        QCOMPARE(messages.questions, std::vector<std::string>({"The task forage has been modified. Proceed anyway ?"}));
        QCOMPARE(control<QListWidget>("TaskListBox")->currentItem()->text(), QString("forage"));
        messages.answers = {true};
        QVERIFY(pick(control<QListWidget>("TaskListBox"), "hunger"));
        // 3 is the threshold of hunger. Seeing it instead of the typed 1 shows that the boxes were
        // filled again for the new task.
        QCOMPARE(control<QLineEdit>("ThresholdBox")->text(), QString("3"));
        QVERIFY(!browser->taskPending());
    }

    void newAndRemovedTasks() {
        QVERIFY(pick(control<QListWidget>("ClassListBox"), "Worker"));
        // "FORAGE" is refused because Worker already has forage and names are compared without
        // regard to case.
        for (const char* refused : {"FORAGE", ""}) {
            messages.clear();
            // The answer has to be arranged before the click, since the name dialog runs and ends
            // within it.
            answerName(refused);
            control<QPushButton>("NewTaskBtn")->click();
            QCOMPARE(messages.warnings, std::vector<std::string>({"Invalid task name !"}));
        }
        QCOMPARE(browser->nameDialog()->windowTitle(), QString("New Task"));
        answerName("nurse");
        control<QPushButton>("NewTaskBtn")->click();
        TTask* nurse = species->classes.atKey("Worker")->tasks.atKey("nurse");
        QVERIFY(nurse);
        QCOMPARE(control<QListWidget>("TaskListBox")->currentItem()->text(), QString("nurse"));
        QCOMPARE(primitiveBox(0)->currentText(), QString("(none)"));
        QVERIFY(browser->speciesModified());

        messages.clear();
        // No comes first and must keep the task; the same button is then clicked again with Yes.
        // The task is looked up by name each time, because the old pointer says nothing about
        // whether it is still in the list.
        messages.answers = {false};
        control<QPushButton>("RmTaskBtn")->click();
        QCOMPARE(messages.questions, std::vector<std::string>({"The task nurse will be removed. Proceed anyway ?"}));
        QVERIFY(species->classes.atKey("Worker")->tasks.atKey("nurse"));
        messages.answers = {true};
        control<QPushButton>("RmTaskBtn")->click();
        QVERIFY(!species->classes.atKey("Worker")->tasks.atKey("nurse"));
        QVERIFY(!entries(control<QListWidget>("TaskListBox")).contains("nurse"));
        // Removing the selected task selects no other one, so the primitives group closes and
        // selectedTask is null.
        QVERIFY(!control<QGroupBox>("TaskPrimitivesGroup")->isVisible());
        QVERIFY(!browser->selectedTask());
    }
};

// Supplies main for this test program. The moc include after it is needed because the Q_OBJECT
// class is defined in a source file and not in a header.
QTEST_MAIN(TTasksPanelTest)
#include "speciesbrowser_tasks_test.moc"
