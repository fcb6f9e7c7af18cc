// The stimuli panel of the species browser: showing each kind, switching the type, the insert lists
// and the facet menu, accepting each kind, new and removed stimuli, and the line under each
// expression box that shows how the parser groups it.

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "kernel/species.h"
#include "ui/classdialog.h"
#include "ui/speciesbrowser.h"
#include "ui/support/browsertest.h"

using namespace browsertest;

// Each test selects a stimulus by way of showStimulus, works the panel's widgets by their object
// names, and then compares the widgets, the recorded messages and the descriptor in the species.
// An edit stays pending in the panel until Accept writes it to the descriptor, and leaving a
// pending stimulus asks a question. The reply to such a question must therefore be put in
// messages.answers before the step that raises it. A slot whose name ends in _data supplies the
// rows for the slot of the same name without that ending.
class TStimuliPanelTest : public TBrowserTestCase {
    Q_OBJECT
public:
    // The tests count on Worker, Larva and Queen being there from the start; none of them opens a
    // species itself.
    TStimuliPanelTest() : TBrowserTestCase(true) {}

private:
    // Selects the class first, since the stimulus list holds the stimuli of the selected class,
    // and gives the stimulus's descriptor, or null when one of the two cannot be picked. The list
    // shows kernel classes with a read-only mark that is no part of their key, so "Food
    // (read-only)" is looked up as "Food". If another stimulus is pending, the caller must have
    // set an answer that lets the selection move on.
    TStimDescriptor* showStimulus(const char* className, const char* stimulus) {
        if (!pick(control<QListWidget>("ClassListBox"), className) || !pick(control<QListWidget>("StimListBox"), stimulus)) return nullptr;
        QApplication::processEvents();  // lays out the groups just shown
        return species->classes.atKey(withoutReadOnlyMark(className))->stimuli.atKey(stimulus);
    }

private slots:
    // Four stimuli stand for the four kinds: alarm is a threshold, call incremental, hunger normal
    // and queen fixed. Looking at them one after another leaves nothing pending, so no question
    // may have been asked by the end.
    void eachKindShowsItsDefinitionGroup() {
        QVERIFY(showStimulus("Worker", "alarm"));
        QVERIFY(control<QRadioButton>("ExternalStimBtn")->isChecked());
        QVERIFY(control<QRadioButton>("ThresholdStimBtn")->isChecked());
        QVERIFY(control<QGroupBox>("ThresholdStimGroup")->isVisible());
        QVERIFY(!control<QGroupBox>("NormalStimGroup")->isVisible());
        // The boxes show a whole number bare, as 1 or 10, and other numbers with four decimals in
        // a width of eight: 0.5 becomes "  0.5000". That padding and the blank after the sign make
        // the three blanks here.
        QCOMPARE(control<QLineEdit>("IfBox")->text(), QString("(stim[danger] >   0.5000)"));
        QCOMPARE(control<QLineEdit>("ThenBox")->text(), QString("1"));
        QCOMPARE(control<QLineEdit>("ElseBox")->text(), QString("0"));
        // Filling the boxes from the descriptor must not count as an edit, or Accept would be
        // enabled here.
        QVERIFY(!control<QToolButton>("AcceptStimBtn")->isEnabled());

        QVERIFY(showStimulus("Worker", "call"));
        QVERIFY(control<QRadioButton>("InternalStimBtn")->isChecked());
        QVERIFY(control<QRadioButton>("IncrementalStimBtn")->isChecked());
        QVERIFY(control<QGroupBox>("IncStimGroup")->isVisible() && !control<QGroupBox>("ThresholdStimGroup")->isVisible());
        QCOMPARE(control<QLineEdit>("IncStepBox")->text(), QString("(value[foodLevel] - 2)"));
        QCOMPARE(control<QLineEdit>("IncMinBox")->text(), QString("0"));
        QCOMPARE(control<QLineEdit>("IncMaxBox")->text(), QString("  0.5000"));

        QVERIFY(showStimulus("Larva", "hunger"));
        QVERIFY(control<QRadioButton>("NormalStimBtn")->isChecked());
        QCOMPARE(control<QLineEdit>("NormalValueBox")->text(), QString("(value[foodLevel] * 2)"));

        QVERIFY(showStimulus("Queen", "queen"));
        QVERIFY(control<QRadioButton>("FixedStimBtn")->isChecked());
        QVERIFY(control<QGroupBox>("FixedStimGroup")->isVisible());
        QCOMPARE(control<QLineEdit>("FixedValueBox")->text(), QString("10"));
        QVERIFY(messages.questions.empty());
    }

    void insertListsHoldVariablesAndStimuli() {
        QVERIFY(showStimulus("Larva", "hunger"));
        QCOMPARE(entries(control<QComboBox>("InsertVarNormal")), QStringList({"cureLevel", "foodLevel", "lifeTime"}));
        // The stimulus list starts with the external stimuli of the whole species, in the order
        // the species gives them, followed by default and hunger. Taking the first part from the
        // species keeps the test in step with it; the check for queen and light makes sure that
        // part is not empty.
        QStringList expected;
        for (const std::string& name : species->externalStimulusNames()) expected << QString::fromStdString(name);
        expected << "default" << "hunger";
        QCOMPARE(entries(control<QComboBox>("InsertStimNormal")), expected);
        QVERIFY(expected.contains("queen") && expected.contains("light"));
        // A variable added while the stimulus shows joins the list.
        answerName("thirst");
        control<QPushButton>("NewVarBtn")->click();
        QCOMPARE(entries(control<QComboBox>("InsertVarNormal")), QStringList({"cureLevel", "foodLevel", "lifeTime", "thirst"}));
    }

    void insertingIntoTheExpressionBox() {
        QVERIFY(showStimulus("Larva", "hunger"));
        control<QLineEdit>("NormalValueBox")->setText("2*");
        control<QLineEdit>("NormalValueBox")->setCursorPosition(2);
        // Choosing a variable inserts nothing yet: it opens the facet menu and returns with the
        // menu still showing. Only the facet triggered there decides the text, so "max" gives
        // "max[foodLevel]" at the cursor.
        QVERIFY(choose(control<QComboBox>("InsertVarNormal"), "foodLevel"));
        QVERIFY(browser->facetMenu()->isVisible());
        browser->facetMenu()->findChild<QAction*>("Facet_max")->trigger();
        QCOMPARE(control<QLineEdit>("NormalValueBox")->text(), QString("2*max[foodLevel]"));
        // A stimulus has no facets and goes in at once. It lands directly behind the previous
        // insertion, at position 16, so the cursor has moved past the 14 characters put in at
        // position 2. No operator is added between the two.
        QVERIFY(choose(control<QComboBox>("InsertStimNormal"), "queen"));
        QCOMPARE(control<QLineEdit>("NormalValueBox")->text(), QString("2*max[foodLevel]stim[queen]"));
        QVERIFY(browser->stimulusPending());
        QVERIFY(control<QToolButton>("AcceptStimBtn")->isEnabled());

        // Threshold: the box whose radio button is checked; clicking a box checks its button.
        messages.answers = {true};
        // The edited hunger is still pending, so leaving it asks a question; the yes set above
        // lets the selection move on.
        QVERIFY(showStimulus("Worker", "alarm"));
        QTest::mouseClick(control<QLineEdit>("ElseBox"), Qt::LeftButton);
        QVERIFY(control<QRadioButton>("ElseBtn")->isChecked());
        // The click above also moved the cursor, so its position is set after it; at 0 the
        // insertion goes before the existing "0".
        control<QLineEdit>("ElseBox")->setCursorPosition(0);
        QVERIFY(choose(control<QComboBox>("InsertStimThreshold"), "light"));
        QCOMPARE(control<QLineEdit>("ElseBox")->text(), QString("stim[light]0"));
        // Here only the button is checked and the box is not clicked: the insertion follows the
        // button. The last comparison shows that the Else box, used before, stays as it was.
        control<QRadioButton>("IfBtn")->setChecked(true);
        control<QLineEdit>("IfBox")->setCursorPosition(control<QLineEdit>("IfBox")->text().size());
        QVERIFY(choose(control<QComboBox>("InsertVarThreshold"), "lifeTime"));
        browser->facetMenu()->findChild<QAction*>("Facet_increment")->trigger();
        QCOMPARE(control<QLineEdit>("IfBox")->text(), QString("(stim[danger] >   0.5000)increment[lifeTime]"));
        QCOMPARE(control<QLineEdit>("ElseBox")->text(), QString("stim[light]0"));
    }

    // The last three columns run in parallel: boxes[i] is typed with texts[i] and must read
    // shown[i] after Accept, so the lists of a row need the same length. Boxes a row does not name
    // keep what the panel put there.
    void acceptingEachKind_data() {
        QTest::addColumn<QString>("kindButton");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("fixed") << "FixedStimBtn" << QStringList({"FixedValueBox"}) << QStringList({"2.5"})
                               << QStringList({"  2.5000"});
        // The parser gives * no precedence over +; an operator takes all that follows as its right
        // side. With a foodLevel of 3 this expression is 3 * (2 + 1) = 9, not 7.
        QTest::newRow("normal, grouped to the right")
            << "NormalStimBtn" << QStringList({"NormalValueBox"}) << QStringList({"value[foodLevel]*2+1"})
            << QStringList({"(value[foodLevel] * (2 + 1))"});
        QTest::newRow("incremental") << "IncrementalStimBtn" << QStringList({"IncStepBox", "IncMinBox", "IncMaxBox"})
                                     << QStringList({"stim[queen] / 4", "-1", "0.25"})
                                     << QStringList({"(stim[queen] / 4)", "-1", "  0.2500"});
        // The parentheses around both comparisons are needed: without them the first > would take
        // the & and what follows as its right side.
        QTest::newRow("threshold") << "ThresholdStimBtn" << QStringList({"IfBox", "ThenBox", "ElseBox"})
                                   << QStringList({"(stim[queen]>1)&(value[lifeTime]<100)", "3", "stim[queen]"})
                                   << QStringList({"((stim[queen] > 1) & (value[lifeTime] < 100))", "3", "stim[queen]"});
        // An incremental step may be "(empty)" and is still accepted, unlike the value of a normal
        // stimulus, which anEmptyNormalValueChangesNothing covers.
        QTest::newRow("a malformed step shows what was understood")
            << "IncrementalStimBtn" << QStringList({"IncStepBox"}) << QStringList({"(empty)"})
            << QStringList({"(empty)"});
    }
    void acceptingEachKind() {
        QFETCH(QString, kindButton);
        QFETCH(QStringList, boxes);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, shown);
        TStimDescriptor* hunger = showStimulus("Larva", "hunger");
        QVERIFY(hunger);
        // The kind is chosen before typing because it decides which group of boxes shows. Nothing
        // is pending yet, so the switch asks no question, as the last check confirms.
        browser->findChild<QRadioButton*>(kindButton)->click();
        control<QRadioButton>("InternalStimBtn")->click();
        for (int i = 0; i < boxes.size(); ++i) type(browser->findChild<QLineEdit*>(boxes[i]), texts[i]);
        QVERIFY(control<QToolButton>("AcceptStimBtn")->isEnabled());
        control<QToolButton>("AcceptStimBtn")->click();
        QVERIFY(hunger->internal);
        // The descriptor's name for the incremental kind is "increment", which differs from the
        // button's name; a button not listed counts as the threshold.
        QCOMPARE(stimKindName(hunger->kind), kindButton == "FixedStimBtn"         ? "fixed"
                                             : kindButton == "NormalStimBtn"      ? "normal"
                                             : kindButton == "IncrementalStimBtn" ? "increment"
                                                                                  : "threshold");
        // Accept fills the boxes again from what was parsed, so they now hold the grouped and
        // formatted text instead of the typed one.
        for (int i = 0; i < boxes.size(); ++i) QCOMPARE(browser->findChild<QLineEdit*>(boxes[i])->text(), shown[i]);
        QVERIFY(!browser->stimulusPending());
        QVERIFY(!control<QToolButton>("AcceptStimBtn")->isEnabled());
        QVERIFY(browser->speciesModified());
        QVERIFY(messages.questions.empty() && messages.warnings.empty());
    }

    // Checks the stored numbers themselves rather than the text in the boxes. 0.5, 2 and 7.25 have
    // exact float values, so rounding plays no part.
    void acceptedValuesReachTheDescriptor() {
        TStimDescriptor* call = showStimulus("Worker", "call");
        type(control<QLineEdit>("IncMinBox"), "0.5");
        type(control<QLineEdit>("IncMaxBox"), "2");
        control<QToolButton>("AcceptStimBtn")->click();
        QCOMPARE(call->stepMin, 0.5f);
        QCOMPARE(call->stepMax, 2.0f);
        // The step was not touched, but Accept stores it along with the limits and must keep its
        // meaning. The file text writes the constant as 2.000 where the box shows 2.
        QCOMPARE(QString::fromStdString(call->valueTree->fileText()), QString("(value[foodLevel] - 2.000)"));
        QVERIFY(call->internal);

        // Accept has cleared the pending state of call, so moving on to another class needs no
        // answer.
        TStimDescriptor* queen = showStimulus("Queen", "queen");
        type(control<QLineEdit>("FixedValueBox"), "7.25");
        control<QToolButton>("AcceptStimBtn")->click();
        QCOMPARE(queen->fixedValue, 7.25f);
    }

    void anEmptyNormalValueChangesNothing_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("(empty)") << "(empty)";
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << "   ";
    }
    // Accept gives up at the empty value: the descriptor keeps its former expression, the edit
    // stays pending, Accept stays enabled and the species does not count as modified. Blanks alone
    // are treated like no text at all.
    void anEmptyNormalValueChangesNothing() {
        QFETCH(QString, text);
        TStimDescriptor* hunger = showStimulus("Larva", "hunger");
        control<QRadioButton>("InternalStimBtn")->click();
        type(control<QLineEdit>("NormalValueBox"), text);
        control<QToolButton>("AcceptStimBtn")->click();
        QCOMPARE(QString::fromStdString(hunger->valueTree->fileText()), QString("(value[foodLevel] * 2.000)"));
        QVERIFY(hunger->internal);  // the range is stored all the same
        QVERIFY(browser->stimulusPending());
        QVERIFY(control<QToolButton>("AcceptStimBtn")->isEnabled());
        QVERIFY(!browser->speciesModified());
    }

    void switchingTheType() {
        TStimDescriptor* hunger = showStimulus("Larva", "hunger");
        control<QRadioButton>("ThresholdStimBtn")->click();
        // The first switch asks nothing, since hunger was not edited yet. The switch itself then
        // makes it pending, which is why the next one asks.
        QVERIFY(messages.questions.empty());
        QVERIFY(control<QGroupBox>("ThresholdStimGroup")->isVisible() && !control<QGroupBox>("NormalStimGroup")->isVisible());
        // A normal stimulus has no condition to show, so the If box starts out as "(empty)".
        QCOMPARE(control<QLineEdit>("IfBox")->text(), QString("(empty)"));
        QVERIFY(browser->stimulusPending());
        // Refused: the type goes back to the group that is showing.
        messages.answers = {false};
        control<QRadioButton>("FixedStimBtn")->click();
        QCOMPARE(messages.questions,
                 std::vector<std::string>({"The stimulus hunger has been modified. Proceed anyway ?"}));
        QVERIFY(control<QRadioButton>("ThresholdStimBtn")->isChecked());
        QVERIFY(control<QGroupBox>("ThresholdStimGroup")->isVisible());
        // Accepted: the group of the new type, filled from the descriptor.
        messages.answers = {true};
        control<QRadioButton>("NormalStimBtn")->click();
        QVERIFY(control<QGroupBox>("NormalStimGroup")->isVisible());
        QCOMPARE(control<QLineEdit>("NormalValueBox")->text(), QString("(value[foodLevel] * 2)"));
        // The panel again shows the type and text of the descriptor, yet the stimulus stays
        // pending: going back by hand does not undo the mark. The descriptor was normal all along,
        // because Accept was never clicked.
        QVERIFY(browser->stimulusPending());
        QCOMPARE(hunger->kind, TStimKind::normal);
    }

    void aPendingStimulusIsCheckedBeforeLeavingIt() {
        QVERIFY(showStimulus("Worker", "alarm"));
        type(control<QLineEdit>("ThenBox"), "2");
        messages.answers = {false};
        // pick succeeds although the move is refused, so its result does not tell whether the
        // selection stood. The list goes back to alarm and the typed 2 survives, which the lines
        // below check.
        QVERIFY(pick(control<QListWidget>("StimListBox"), "call"));
        QCOMPARE(messages.questions, std::vector<std::string>({"The stimulus alarm has been modified. Proceed anyway ?"}));
        QCOMPARE(control<QListWidget>("StimListBox")->currentItem()->text(), QString("alarm"));
        QCOMPARE(control<QLineEdit>("ThenBox")->text(), QString("2"));
    }

    // Editing a kernel stimulus never makes it pending, whether by typing or by switching its
    // type. Accept therefore stays disabled, and selecting another stimulus afterwards asks
    // nothing.
    void kernelStimuliAreReadOnly() {
        TStimDescriptor* food = showStimulus("Food (read-only)", "food");
        QVERIFY(food);
        type(control<QLineEdit>("FixedValueBox"), "99");
        control<QRadioButton>("NormalStimBtn")->click();
        type(control<QLineEdit>("NormalValueBox"), "stim[light]");
        QVERIFY(!control<QToolButton>("AcceptStimBtn")->isEnabled());
        QVERIFY(!browser->stimulusPending());
        QVERIFY(pick(control<QListWidget>("StimListBox"), "default"));
        QVERIFY(messages.questions.empty());
    }

    void newAndRemovedStimuli() {
        QVERIFY(pick(control<QListWidget>("ClassListBox"), "Worker"));
        // Names are compared without regard to case: "ALARM" clashes with the class's alarm and
        // "Default" with default. An empty name is refused with the same warning.
        for (const char* refused : {"ALARM", "Default", ""}) {
            // Cleared in each round, so that the comparison sees the warning of this name alone.
            messages.clear();
            answerName(refused);
            control<QPushButton>("NewStimBtn")->click();
            QCOMPARE(messages.warnings, std::vector<std::string>({"Invalid stimulus name !"}));
        }
        QVERIFY(!browser->speciesModified());
        QCOMPARE(browser->nameDialog()->windowTitle(), QString("New Stimulus"));
        answerName("smell");
        control<QPushButton>("NewStimBtn")->click();
        // A new stimulus enters the class as soon as it is named, without Accept, and becomes the
        // selected one.
        TStimDescriptor* smell = species->classes.atKey("Worker")->stimuli.atKey("smell");
        QVERIFY(smell);
        QCOMPARE(control<QListWidget>("StimListBox")->currentItem()->text(), QString("smell"));
        QVERIFY(control<QGroupBox>("TypeGroup")->isVisible());
        QVERIFY(browser->speciesModified());

        messages.clear();
        QVERIFY(pick(control<QListWidget>("StimListBox"), "default"));
        control<QPushButton>("RmStimBtn")->click();
        QCOMPARE(messages.warnings, std::vector<std::string>({"The default stimulus cannot be removed !"}));
        QVERIFY(species->classes.atKey("Worker")->stimuli.atKey("default"));

        messages.clear();
        QVERIFY(pick(control<QListWidget>("StimListBox"), "alarm"));
        // Removing takes effect at once and without a question. No stimulus is shown afterwards,
        // so the type group and the definition group both disappear.
        control<QPushButton>("RmStimBtn")->click();
        QVERIFY(messages.questions.empty());
        QVERIFY(!species->classes.atKey("Worker")->stimuli.atKey("alarm"));
        QVERIFY(!entries(control<QListWidget>("StimListBox")).contains("alarm"));
        QVERIFY(!control<QGroupBox>("ThresholdStimGroup")->isVisible() && !control<QGroupBox>("TypeGroup")->isVisible());
    }

    // A number box takes numbers only and is marked while its text is none yet; Accept then refuses. An
    // expression with a piece the parser cannot read is marked, and Accept asks first.
    void numberBoxesAndUnreadableExpressions() {
        TStimDescriptor* call = showStimulus("Worker", "call");
        QLineEdit* min = control<QLineEdit>("IncMinBox");
        const QString before = min->text();
        // Letters cannot begin a number, so the box does not take them and its former text
        // remains. A lone minus sign can begin one: it is let in, but marked until digits follow.
        type(min, "abc");
        QCOMPARE(min->text(), before);
        type(min, "-");
        QVERIFY(min->property("wrong").toBool());
        control<QToolButton>("AcceptStimBtn")->click();
        QCOMPARE(messages.warnings, std::vector<std::string>{"A number is expected here !"});
        QVERIFY(browser->stimulusPending());
        // Exponents are allowed: -2.5e1 is -2.5 * 10 = -25.
        type(min, "-2.5e1");
        QVERIFY(!min->property("wrong").toBool());
        control<QToolButton>("AcceptStimBtn")->click();
        QCOMPARE(call->stepMin, -25.0f);

        // The division lacks its right side. Typing it only marks the box; the descriptor keeps
        // its old step until the question is answered with yes.
        type(control<QLineEdit>("IncStepBox"), "stim[queen]/");
        QVERIFY(control<QLineEdit>("IncStepBox")->property("wrong").toBool());
        messages.clear();
        control<QToolButton>("AcceptStimBtn")->click();  // answered No
        QCOMPARE(messages.questions, std::vector<std::string>{
            "The expression stim[queen]/ holds pieces that cannot be read. Accept it anyway ?"});
        QCOMPARE(QString::fromStdString(call->valueTree->fileText()), QString("(value[foodLevel] - 2.000)"));
        QVERIFY(browser->stimulusPending());
        messages.answers = {true};
        control<QToolButton>("AcceptStimBtn")->click();
        // With a yes the expression is stored as it was understood, with #error in the place of
        // the operand that could not be read.
        QCOMPARE(QString::fromStdString(call->valueTree->fileText()), QString("(stim[queen] / #error)"));
        type(control<QLineEdit>("IncStepBox"), "stim[queen]/2");
        QVERIFY(!control<QLineEdit>("IncStepBox")->property("wrong").toBool());
    }

    // The line follows the text while it is typed, with no Accept in between. It shows grouping
    // only: a and b are no variables of Larva, and still they are read.
    void theParseLineShowsTheGrouping() {
        QVERIFY(showStimulus("Larva", "hunger"));
        QCOMPARE(control<QLabel>("NormalValueParse")->text(), QString("reads as (value[foodLevel] * 2)"));
        type(control<QLineEdit>("NormalValueBox"), "value[a]*value[b]+1");
        QCOMPARE(control<QLabel>("NormalValueParse")->text(), QString("reads as (value[a] * (value[b] + 1))"));
        // Repeated operators of the same kind also group to the right: 8-4-2 is read as 8 - (4 -
        // 2) = 6, not 2.
        type(control<QLineEdit>("NormalValueBox"), "8-4-2");
        QCOMPARE(control<QLabel>("NormalValueParse")->text(), QString("reads as (8 - (4 - 2))"));
        type(control<QLineEdit>("NormalValueBox"), "");
        QCOMPARE(control<QLabel>("NormalValueParse")->text(), QString("reads as (empty)"));

        // The text typed for hunger is still pending, so the move to Worker needs a yes.
        messages.answers = {true};
        QVERIFY(showStimulus("Worker", "alarm"));
        type(control<QLineEdit>("IfBox"), "(stim[a]>1)&(stim[b]<2)");
        QCOMPARE(control<QLabel>("IfParse")->text(), QString("reads as ((stim[a] > 1) & (stim[b] < 2))"));
        // Without parentheses the comparison takes everything after it, which is no number.
        type(control<QLineEdit>("IfBox"), "stim[a]>1&stim[b]<2");
        QCOMPARE(control<QLabel>("IfParse")->text(), QString("reads as (stim[a] > (empty))"));
    }
};

// Makes this a test program of its own; a slot's name on its command line runs that slot alone,
// and slot:row a single row of its data.
QTEST_MAIN(TStimuliPanelTest)
#include "speciesbrowser_stimuli_test.moc"
