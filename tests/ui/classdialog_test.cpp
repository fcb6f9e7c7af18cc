// The class definition dialog: its lists, cleanAll and fillAllWithClass, the name check on Accept
// while creating, the enabling of "Gives Birth To", and the checks on Accept with their warnings and focus.

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "experiments/startup.h"
#include "kernel/species.h"
#include "ui/classdialog.h"
#include "ui/support/browsertest.h"

using namespace browsertest;

// Drives one TClassDefinitionDlg through its named controls and checks what it shows, returns and
// warns about. QtTest calls init before and cleanup after each test function and each data row, so
// a case begins with a new species and a dialog built from it, and nothing carries over to the
// next case. The usual path is fill, a click on OkBtn, then a look at the texts gathered in
// messages, the dialog's visibility, its result and the control that has the focus.
class TClassDialogTest : public TBrowserTestCase {
    Q_OBJECT
    std::unique_ptr<TClassDefinitionDlg> dialog;

    // A control of the dialog by its object name.
    template <class T>
    T* control(const char* name) const {
        // The control is looked up at each call and never kept, because init replaces the dialog
        // and a stored pointer would dangle.
        return named<T>(dialog.get(), name);
    }

    // Sets four fields without key events; ExtendsBox and NextClassBox stay as they were.
    // setEditText changes the text without choosing an entry, so a name the list does not hold,
    // such as TWalker, reaches the checks on Accept.
    void fill(const QString& name, const QString& system, const QString& type, const QString& gives = {}) {
        control<QLineEdit>("ClassNameBox")->setText(name);
        control<QComboBox>("InheritsFromBox")->setEditText(system);
        control<QLineEdit>("ClassTypeBox")->setText(type);
        control<QComboBox>("GivesBirthToBox")->setEditText(gives);
    }

private slots:
    void init() {
        resetWorld();
        // The species has to exist before the dialog, which takes its lists from it while it is
        // being constructed.
        species = std::make_unique<TSpecies>();
        dialog = std::make_unique<TClassDefinitionDlg>();
        // Only messages that come after the setup count in a case.
        messages.clear();
        dialog->show();
    }
    void cleanup() {
        // The dialog goes before the world it was built from is reset, the reverse of the order in
        // init.
        dialog.reset();
        resetWorld();
    }

    void listsComeFromTheSpeciesAtCreation() {
        QCOMPARE(dialog->windowTitle(), QString("Dialogue"));
        // The whole list is compared, so the order of the entries counts as well as their names.
        QCOMPARE(entries(control<QComboBox>("InheritsFromBox")),
                 QStringList({"TMovingAgent", "TReproductiveAgent", "TBroodAgent", "TPassiveAgent", "TFood"}));
        // Read before Ant is added, this list is the reference for the later comparison: cleanAll
        // empties the texts but does not fill the lists again.
        const QStringList kernel = entries(control<QComboBox>("ExtendsBox"));
        QVERIFY(kernel.contains("Food (read-only)"));
        QVERIFY(kernel.contains("Light (read-only)"));
        QCOMPARE(entries(control<QComboBox>("GivesBirthToBox")), kernel);
        // A class created later is not listed, but its name can be typed.
        species->addClass("Ant", "TMovingAgent", "ant", "", "", nullptr);
        dialog->cleanAll();
        QCOMPARE(entries(control<QComboBox>("ExtendsBox")), kernel);
        control<QComboBox>("ExtendsBox")->setEditText("Ant");
        QCOMPARE(dialog->extendsName(), std::string("Ant"));
    }

    // The mark goes from a chosen entry and from typed text alike: "Food (read-only)" gives Food.
    // Worker has no mark and comes back unchanged.
    void readOnlyMarkIsDroppedFromClassNames() {
        QVERIFY(choose(control<QComboBox>("ExtendsBox"), "Food (read-only)"));
        QCOMPARE(dialog->extendsName(), std::string("Food"));
        control<QComboBox>("GivesBirthToBox")->setEditText("Light (read-only)");
        QCOMPARE(dialog->givesBirthTo(), std::string("Light"));
        control<QComboBox>("ExtendsBox")->setEditText("Worker");
        QCOMPARE(dialog->extendsName(), std::string("Worker"));
    }

    // The name is checked on Accept, so that a name that begins with an existing one can be typed.
    void anExistingNameIsRefusedOnAcceptOnlyWhileCreating() {
        // cleanAll puts the dialog into creating mode. The keys arrive one by one, so the text
        // passes through "Food", an existing class, before it becomes "Foods"; a check at each
        // change would warn here.
        dialog->cleanAll();
        QTest::keyClicks(control<QLineEdit>("ClassNameBox"), "Foods");
        QCOMPARE(control<QLineEdit>("ClassNameBox")->text(), QString("Foods"));
        QVERIFY(messages.warnings.empty());

        // "food" differs from the class Food in case only and is still refused, so the comparison
        // ignores case. The system class and the type are valid, which leaves the name as the one
        // reason for a refusal.
        fill("food", "TMovingAgent", "ant");
        QTest::mouseClick(control<QPushButton>("OkBtn"), Qt::LeftButton);
        QCOMPARE(messages.warnings, std::vector<std::string>({"Class name already exists !"}));
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->focusWidget(), control<QLineEdit>("ClassNameBox"));
        QCOMPARE(control<QLineEdit>("ClassNameBox")->text(), QString("food"));
        control<QLineEdit>("ClassNameBox")->setText("Foods");
        QTest::mouseClick(control<QPushButton>("OkBtn"), Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Accepted));

        messages.clear();
        // Accept has hidden the dialog, so it is shown again for the second half.
        dialog->show();
        // Filling from a class switches to modify mode, where a class may keep its own name: Food
        // exists, yet Accept raises no warning.
        dialog->fillAllWithClass(*species->classes.atKey("Food"));
        QVERIFY(dialog->modifyMode());
        QCOMPARE(control<QLineEdit>("ClassNameBox")->text(), QString("Food"));
        QTest::mouseClick(control<QPushButton>("OkBtn"), Qt::LeftButton);
        QVERIFY(messages.warnings.empty());
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        dialog->cleanAll();
        QVERIFY(!dialog->modifyMode());
    }

    void fillAllWithClassShowsTheHeader() {
        TClassDescriptor* food = species->classes.atKey("Food");
        // After the name, system class and type come the next class, the offspring and the
        // extended class; the boxes below show them as Old, Egg and Food.
        TClassDescriptor* queen = species->addClass("Queen", "TReproductiveAgent", "queen", "Old", "Egg", food);
        dialog->fillAllWithClass(*queen);
        QCOMPARE(control<QLineEdit>("ClassNameBox")->text(), QString("Queen"));
        QCOMPARE(control<QComboBox>("InheritsFromBox")->currentText(), QString("TReproductiveAgent"));
        QCOMPARE(control<QLineEdit>("ClassTypeBox")->text(), QString("queen"));
        QCOMPARE(control<QComboBox>("ExtendsBox")->currentText(), QString("Food"));
        QCOMPARE(control<QLineEdit>("NextClassBox")->text(), QString("Old"));
        QCOMPARE(control<QComboBox>("GivesBirthToBox")->currentText(), QString("Egg"));
        QVERIFY(control<QComboBox>("GivesBirthToBox")->isEnabled());

        // Filled over the queen's data, the dialog must also remove what Food lacks: the extended
        // class becomes empty and the offspring box is disabled again.
        dialog->fillAllWithClass(*food);
        QCOMPARE(control<QComboBox>("ExtendsBox")->currentText(), QString());
        QVERIFY(!control<QComboBox>("GivesBirthToBox")->isEnabled());
        dialog->cleanAll();
        for (QLineEdit* box : {control<QLineEdit>("ClassNameBox"), control<QLineEdit>("ClassTypeBox"), control<QLineEdit>("NextClassBox")}) {
            QVERIFY(box->text().isEmpty());
        }
        for (QComboBox* box : {control<QComboBox>("InheritsFromBox"), control<QComboBox>("ExtendsBox"), control<QComboBox>("GivesBirthToBox")}) {
            QVERIFY(box->currentText().isEmpty());
        }
    }

    void givesBirthToFollowsTheSystemClass() {
        QVERIFY(choose(control<QComboBox>("InheritsFromBox"), "TReproductiveAgent"));
        QVERIFY(control<QComboBox>("GivesBirthToBox")->isEnabled());
        QVERIFY(choose(control<QComboBox>("InheritsFromBox"), "TMovingAgent"));
        QVERIFY(!control<QComboBox>("GivesBirthToBox")->isEnabled());
        // While the text is being edited the system class must match exactly, so the lower case
        // spelling leaves the box disabled. Accept is what corrects the case.
        control<QComboBox>("InheritsFromBox")->setEditText("treproductiveagent");
        QVERIFY(!control<QComboBox>("GivesBirthToBox")->isEnabled());
    }

    void acceptChecksInOrder_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("gives");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("focus");
        // With every field empty, only the name is complained of, which makes it the first check.
        QTest::newRow("no name") << "" << "" << "" << "" << "You must specify a class name !" << "ClassNameBox";
        QTest::newRow("no type") << "Ant" << "TMovingAgent" << "" << "" << "You must specify a type name !"
                                 << "ClassTypeBox";
        QTest::newRow("unknown system") << "Ant" << "TWalker" << "ant" << "" << "Invalid system class name !"
                                        << "InheritsFromBox";
        QTest::newRow("queen without offspring") << "Queen" << "TReproductiveAgent" << "queen" << ""
                                                 << "You must specify a descendant !" << "GivesBirthToBox";
    }
    void acceptChecksInOrder() {
        QFETCH(QString, name);
        QFETCH(QString, system);
        QFETCH(QString, type);
        QFETCH(QString, gives);
        QFETCH(QString, warning);
        QFETCH(QString, focus);
        fill(name, system, type, gives);
        QTest::mouseClick(control<QPushButton>("OkBtn"), Qt::LeftButton);
        // Comparing the whole vector shows that Accept stops at its first failed check instead of
        // collecting warnings.
        QCOMPARE(messages.warnings, std::vector<std::string>({warning.toStdString()}));
        QVERIFY(dialog->isVisible());
        // QVERIFY leaves the function on a null focus widget, before the next line would
        // dereference it.
        QVERIFY(dialog->focusWidget());
        QCOMPARE(dialog->focusWidget()->objectName(), focus);
    }

    void acceptCloses_data() {
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("gives");
        QTest::addColumn<QString>("stored");
        // An empty offspring box passes here because the system class is not the reproductive one.
        QTest::newRow("moving, offspring box ignored") << "TMovingAgent" << "" << "TMovingAgent";
        QTest::newRow("queen with offspring") << "TReproductiveAgent" << "Egg" << "TReproductiveAgent";
        QTest::newRow("another case keeps the list's spelling") << "tpassiveagent" << "" << "TPassiveAgent";
    }
    void acceptCloses() {
        QFETCH(QString, system);
        QFETCH(QString, gives);
        QFETCH(QString, stored);
        fill("Ant", system, "ant", gives);
        QTest::mouseClick(control<QPushButton>("OkBtn"), Qt::LeftButton);
        QVERIFY(messages.warnings.empty());
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        // The result has the list's spelling: tpassiveagent typed in the box is returned as
        // TPassiveAgent.
        QCOMPARE(dialog->inheritsFrom(), stored.toStdString());
    }

    // Accept first replaces the typed spelling with the list's, which enables the offspring box,
    // and then asks for the descendant. In another order the warning would be missed, or the focus
    // could not go to a box still disabled.
    void aLowerCaseReproductiveClassNeedsItsDescendant() {
        fill("Queen", "treproductiveagent", "queen");
        QTest::mouseClick(control<QPushButton>("OkBtn"), Qt::LeftButton);
        QCOMPARE(messages.warnings, std::vector<std::string>({"You must specify a descendant !"}));
        QCOMPARE(control<QComboBox>("InheritsFromBox")->currentText(), QString("TReproductiveAgent"));
        QVERIFY(control<QComboBox>("GivesBirthToBox")->isEnabled());
        QCOMPARE(dialog->focusWidget(), static_cast<QWidget*>(control<QComboBox>("GivesBirthToBox")));
    }

    // The boxes are empty, a state Accept would refuse, so the missing warnings show that Cancel
    // runs no checks. Closing the window is tried as a second way out.
    void cancelAlwaysCloses() {
        dialog->cleanAll();
        QTest::mouseClick(control<QPushButton>("BitBtn1"), Qt::LeftButton);
        QVERIFY(messages.warnings.empty());
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        dialog->show();
        dialog->close();
        QVERIFY(!dialog->isVisible());
        QVERIFY(messages.warnings.empty());
    }
};

// The macro supplies main with a QApplication, which must exist before a widget is built.
QTEST_MAIN(TClassDialogTest)
#include "classdialog_test.moc"
