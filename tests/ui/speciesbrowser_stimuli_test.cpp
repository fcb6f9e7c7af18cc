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

class TStimuliPanelTest : public TBrowserTestCase {
    Q_OBJECT
public:
    TStimuliPanelTest() : TBrowserTestCase(true) {}

private:
    TStimDescriptor* showStimulus(const char* className, const char* stimulus) {
        if (!pick(browser->ClassListBox, className) || !pick(browser->StimListBox, stimulus)) return nullptr;
        QApplication::processEvents();  // lays out the groups just shown
        return species->classes.atKey(withoutReadOnlyMark(className))->stimuli.atKey(stimulus);
    }

private slots:
    void eachKindShowsItsDefinitionGroup() {
        QVERIFY(showStimulus("Worker", "alarm"));
        QVERIFY(browser->ExternalStimBtn->isChecked());
        QVERIFY(browser->ThresholdStimBtn->isChecked());
        QVERIFY(browser->ThresholdStimGroup->isVisible());
        QVERIFY(!browser->NormalStimGroup->isVisible());
        QCOMPARE(browser->IfBox->text(), QString("(stim[danger] >   0.5000)"));
        QCOMPARE(browser->ThenBox->text(), QString("1"));
        QCOMPARE(browser->ElseBox->text(), QString("0"));
        QVERIFY(!browser->AcceptStimBtn->isEnabled());

        QVERIFY(showStimulus("Worker", "call"));
        QVERIFY(browser->InternalStimBtn->isChecked());
        QVERIFY(browser->IncrementalStimBtn->isChecked());
        QVERIFY(browser->IncStimGroup->isVisible() && !browser->ThresholdStimGroup->isVisible());
        QCOMPARE(browser->IncStepBox->text(), QString("(value[foodLevel] - 2)"));
        QCOMPARE(browser->IncMinBox->text(), QString("0"));
        QCOMPARE(browser->IncMaxBox->text(), QString("  0.5000"));

        QVERIFY(showStimulus("Larva", "hunger"));
        QVERIFY(browser->NormalStimBtn->isChecked());
        QCOMPARE(browser->NormalValueBox->text(), QString("(value[foodLevel] * 2)"));

        QVERIFY(showStimulus("Queen", "queen"));
        QVERIFY(browser->FixedStimBtn->isChecked());
        QVERIFY(browser->FixedStimGroup->isVisible());
        QCOMPARE(browser->FixedValueBox->text(), QString("10"));
        QVERIFY(messages.questions.empty());
    }

    void insertListsHoldVariablesAndStimuli() {
        QVERIFY(showStimulus("Larva", "hunger"));
        QCOMPARE(entries(browser->NormalVarList), QStringList({"cureLevel", "foodLevel", "lifeTime"}));
        QStringList expected;
        for (const std::string& name : species->externalStimulusNames()) expected << QString::fromStdString(name);
        expected << "default" << "hunger";
        QCOMPARE(entries(browser->NormalStimList), expected);
        QVERIFY(expected.contains("queen") && expected.contains("light"));
        // A variable added while the stimulus shows joins the list.
        answerName("thirst");
        browser->NewVarBtn->click();
        QCOMPARE(entries(browser->NormalVarList), QStringList({"cureLevel", "foodLevel", "lifeTime", "thirst"}));
    }

    void insertingIntoTheExpressionBox() {
        QVERIFY(showStimulus("Larva", "hunger"));
        browser->NormalValueBox->setText("2*");
        browser->NormalValueBox->setCursorPosition(2);
        QVERIFY(choose(browser->NormalVarList, "foodLevel"));
        QVERIFY(browser->facetMenu()->isVisible());
        browser->facetMenu()->findChild<QAction*>("Facet_max")->trigger();
        QCOMPARE(browser->NormalValueBox->text(), QString("2*max[foodLevel]"));
        QVERIFY(choose(browser->NormalStimList, "queen"));
        QCOMPARE(browser->NormalValueBox->text(), QString("2*max[foodLevel]stim[queen]"));
        QVERIFY(browser->stimulusPending);
        QVERIFY(browser->AcceptStimBtn->isEnabled());

        // Threshold: the box whose radio button is checked; clicking a box checks its button.
        messages.answers = {true};
        QVERIFY(showStimulus("Worker", "alarm"));
        QTest::mouseClick(browser->ElseBox, Qt::LeftButton);
        QVERIFY(browser->ElseBtn->isChecked());
        browser->ElseBox->setCursorPosition(0);
        QVERIFY(choose(browser->ThresholdStimList, "light"));
        QCOMPARE(browser->ElseBox->text(), QString("stim[light]0"));
        browser->IfBtn->setChecked(true);
        browser->IfBox->setCursorPosition(browser->IfBox->text().size());
        QVERIFY(choose(browser->ThresholdVarList, "lifeTime"));
        browser->facetMenu()->findChild<QAction*>("Facet_increment")->trigger();
        QCOMPARE(browser->IfBox->text(), QString("(stim[danger] >   0.5000)increment[lifeTime]"));
        QCOMPARE(browser->ElseBox->text(), QString("stim[light]0"));
    }

    void acceptingEachKind_data() {
        QTest::addColumn<QString>("kindButton");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("fixed") << "FixedStimBtn" << QStringList({"FixedValueBox"}) << QStringList({"2.5"})
                               << QStringList({"  2.5000"});
        QTest::newRow("normal, grouped to the right")
            << "NormalStimBtn" << QStringList({"NormalValueBox"}) << QStringList({"value[foodLevel]*2+1"})
            << QStringList({"(value[foodLevel] * (2 + 1))"});
        QTest::newRow("incremental") << "IncrementalStimBtn" << QStringList({"IncStepBox", "IncMinBox", "IncMaxBox"})
                                     << QStringList({"stim[queen] / 4", "-1", "0.25"})
                                     << QStringList({"(stim[queen] / 4)", "-1", "  0.2500"});
        QTest::newRow("threshold") << "ThresholdStimBtn" << QStringList({"IfBox", "ThenBox", "ElseBox"})
                                   << QStringList({"(stim[queen]>1)&(value[lifeTime]<100)", "3", "stim[queen]"})
                                   << QStringList({"((stim[queen] > 1) & (value[lifeTime] < 100))", "3", "stim[queen]"});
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
        browser->findChild<QRadioButton*>(kindButton)->click();
        browser->InternalStimBtn->click();
        for (int i = 0; i < boxes.size(); ++i) type(browser->findChild<QLineEdit*>(boxes[i]), texts[i]);
        QVERIFY(browser->AcceptStimBtn->isEnabled());
        browser->AcceptStimBtn->click();
        QVERIFY(hunger->internal);
        QCOMPARE(stimKindName(hunger->kind), kindButton == "FixedStimBtn"         ? "fixed"
                                             : kindButton == "NormalStimBtn"      ? "normal"
                                             : kindButton == "IncrementalStimBtn" ? "increment"
                                                                                  : "threshold");
        for (int i = 0; i < boxes.size(); ++i) QCOMPARE(browser->findChild<QLineEdit*>(boxes[i])->text(), shown[i]);
        QVERIFY(!browser->stimulusPending);
        QVERIFY(!browser->AcceptStimBtn->isEnabled());
        QVERIFY(browser->speciesModified);
        QVERIFY(messages.questions.empty() && messages.warnings.empty());
    }

    void acceptedValuesReachTheDescriptor() {
        TStimDescriptor* call = showStimulus("Worker", "call");
        type(browser->IncMinBox, "0.5");
        type(browser->IncMaxBox, "2");
        browser->AcceptStimBtn->click();
        QCOMPARE(call->stepMin, 0.5f);
        QCOMPARE(call->stepMax, 2.0f);
        QCOMPARE(QString::fromStdString(call->valueTree->fileText()), QString("(value[foodLevel] - 2.000)"));
        QVERIFY(call->internal);

        TStimDescriptor* queen = showStimulus("Queen", "queen");
        type(browser->FixedValueBox, "7.25");
        browser->AcceptStimBtn->click();
        QCOMPARE(queen->fixedValue, 7.25f);
    }

    void anEmptyNormalValueChangesNothing_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("(empty)") << "(empty)";
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << "   ";
    }
    void anEmptyNormalValueChangesNothing() {
        QFETCH(QString, text);
        TStimDescriptor* hunger = showStimulus("Larva", "hunger");
        browser->InternalStimBtn->click();
        type(browser->NormalValueBox, text);
        browser->AcceptStimBtn->click();
        QCOMPARE(QString::fromStdString(hunger->valueTree->fileText()), QString("(value[foodLevel] * 2.000)"));
        QVERIFY(hunger->internal);  // the range is stored all the same
        QVERIFY(browser->stimulusPending);
        QVERIFY(browser->AcceptStimBtn->isEnabled());
        QVERIFY(!browser->speciesModified);
    }

    void switchingTheType() {
        TStimDescriptor* hunger = showStimulus("Larva", "hunger");
        browser->ThresholdStimBtn->click();
        QVERIFY(messages.questions.empty());
        QVERIFY(browser->ThresholdStimGroup->isVisible() && !browser->NormalStimGroup->isVisible());
        QCOMPARE(browser->IfBox->text(), QString("(empty)"));
        QVERIFY(browser->stimulusPending);
        // Refused: the type goes back to the group that is showing.
        messages.answers = {false};
        browser->FixedStimBtn->click();
        QCOMPARE(messages.questions,
                 std::vector<std::string>({"The stimulus hunger has been modified. Proceed anyway ?"}));
        QVERIFY(browser->ThresholdStimBtn->isChecked());
        QVERIFY(browser->ThresholdStimGroup->isVisible());
        // Accepted: the group of the new type, filled from the descriptor.
        messages.answers = {true};
        browser->NormalStimBtn->click();
        QVERIFY(browser->NormalStimGroup->isVisible());
        QCOMPARE(browser->NormalValueBox->text(), QString("(value[foodLevel] * 2)"));
        QVERIFY(browser->stimulusPending);
        QCOMPARE(hunger->kind, TStimKind::normal);
    }

    void aPendingStimulusIsCheckedBeforeLeavingIt() {
        QVERIFY(showStimulus("Worker", "alarm"));
        type(browser->ThenBox, "2");
        messages.answers = {false};
        QVERIFY(pick(browser->StimListBox, "call"));
        QCOMPARE(messages.questions, std::vector<std::string>({"The stimulus alarm has been modified. Proceed anyway ?"}));
        QCOMPARE(browser->StimListBox->currentItem()->text(), QString("alarm"));
        QCOMPARE(browser->ThenBox->text(), QString("2"));
    }

    void kernelStimuliAreReadOnly() {
        TStimDescriptor* food = showStimulus("Food (read-only)", "food");
        QVERIFY(food);
        type(browser->FixedValueBox, "99");
        browser->NormalStimBtn->click();
        type(browser->NormalValueBox, "stim[light]");
        QVERIFY(!browser->AcceptStimBtn->isEnabled());
        QVERIFY(!browser->stimulusPending);
        QVERIFY(pick(browser->StimListBox, "default"));
        QVERIFY(messages.questions.empty());
    }

    void newAndRemovedStimuli() {
        QVERIFY(pick(browser->ClassListBox, "Worker"));
        for (const char* refused : {"ALARM", "Default", ""}) {
            messages.clear();
            answerName(refused);
            browser->NewStimBtn->click();
            QCOMPARE(messages.warnings, std::vector<std::string>({"Invalid stimulus name !"}));
        }
        QVERIFY(!browser->speciesModified);
        QCOMPARE(browser->nameDialog()->windowTitle(), QString("New Stimulus"));
        answerName("smell");
        browser->NewStimBtn->click();
        TStimDescriptor* smell = species->classes.atKey("Worker")->stimuli.atKey("smell");
        QVERIFY(smell);
        QCOMPARE(browser->StimListBox->currentItem()->text(), QString("smell"));
        QVERIFY(browser->TypeGroup->isVisible());
        QVERIFY(browser->speciesModified);

        messages.clear();
        QVERIFY(pick(browser->StimListBox, "default"));
        browser->RmStimBtn->click();
        QCOMPARE(messages.warnings, std::vector<std::string>({"The default stimulus cannot be removed !"}));
        QVERIFY(species->classes.atKey("Worker")->stimuli.atKey("default"));

        messages.clear();
        QVERIFY(pick(browser->StimListBox, "alarm"));
        browser->RmStimBtn->click();
        QVERIFY(messages.questions.empty());
        QVERIFY(!species->classes.atKey("Worker")->stimuli.atKey("alarm"));
        QVERIFY(!entries(browser->StimListBox).contains("alarm"));
        QVERIFY(!browser->ThresholdStimGroup->isVisible() && !browser->TypeGroup->isVisible());
    }

    // A number box takes numbers only and is marked while its text is none yet; Accept then refuses. An
    // expression with a piece the parser cannot read is marked, and Accept asks first.
    void numberBoxesAndUnreadableExpressions() {
        TStimDescriptor* call = showStimulus("Worker", "call");
        QLineEdit* min = browser->IncMinBox;
        const QString before = min->text();
        type(min, "abc");
        QCOMPARE(min->text(), before);
        type(min, "-");
        QVERIFY(min->property("wrong").toBool());
        browser->AcceptStimBtn->click();
        QCOMPARE(messages.warnings, std::vector<std::string>{"A number is expected here !"});
        QVERIFY(browser->stimulusPending);
        type(min, "-2.5e1");
        QVERIFY(!min->property("wrong").toBool());
        browser->AcceptStimBtn->click();
        QCOMPARE(call->stepMin, -25.0f);

        type(browser->IncStepBox, "stim[queen]/");
        QVERIFY(browser->IncStepBox->property("wrong").toBool());
        messages.clear();
        browser->AcceptStimBtn->click();  // answered No
        QCOMPARE(messages.questions, std::vector<std::string>{
            "The expression stim[queen]/ holds pieces that cannot be read. Accept it anyway ?"});
        QCOMPARE(QString::fromStdString(call->valueTree->fileText()), QString("(value[foodLevel] - 2.000)"));
        QVERIFY(browser->stimulusPending);
        messages.answers = {true};
        browser->AcceptStimBtn->click();
        QCOMPARE(QString::fromStdString(call->valueTree->fileText()), QString("(stim[queen] / #error)"));
        type(browser->IncStepBox, "stim[queen]/2");
        QVERIFY(!browser->IncStepBox->property("wrong").toBool());
    }

    void theParseLineShowsTheGrouping() {
        QVERIFY(showStimulus("Larva", "hunger"));
        QCOMPARE(browser->NormalValueParse->text(), QString("reads as (value[foodLevel] * 2)"));
        type(browser->NormalValueBox, "value[a]*value[b]+1");
        QCOMPARE(browser->NormalValueParse->text(), QString("reads as (value[a] * (value[b] + 1))"));
        type(browser->NormalValueBox, "8-4-2");
        QCOMPARE(browser->NormalValueParse->text(), QString("reads as (8 - (4 - 2))"));
        type(browser->NormalValueBox, "");
        QCOMPARE(browser->NormalValueParse->text(), QString("reads as (empty)"));

        messages.answers = {true};
        QVERIFY(showStimulus("Worker", "alarm"));
        type(browser->IfBox, "(stim[a]>1)&(stim[b]<2)");
        QCOMPARE(browser->IfParse->text(), QString("reads as ((stim[a] > 1) & (stim[b] < 2))"));
        // Without parentheses the comparison takes everything after it, which is no number.
        type(browser->IfBox, "stim[a]>1&stim[b]<2");
        QCOMPARE(browser->IfParse->text(), QString("reads as (stim[a] > (empty))"));
    }
};

QTEST_MAIN(TStimuliPanelTest)
#include "speciesbrowser_stimuli_test.moc"
