// What confused a newcomer: a frozen picture after moving to another experiment, an inspector that kept
// a dead agent or old values, the Create page's prompts taken for text, and a series that ran on past
// its end without a word and showed a time that lagged behind the colony.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSettings>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <fstream>
#include <sstream>

#include "experiments/expmanager.h"
#include "experiments/startup.h"
#include "kernel/agent.h"
#include "kernel/scheduler.h"
#include "kernel/simulation.h"
#include "text/strutils.h"
#include "ui/launcher.h"
#include "ui/refreshsetting.h"
#include "ui/simulationwindow.h"
#include "ui/support/uitest.h"

namespace {

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Runs with Start until the colony pauses by itself, or at the latest at cycle `limit`.
int32_t limitAt = 0;
void runUntilPausedOr(int32_t limit) {
    limitAt = limit;
    scheduler->registerHook(1, "limit of the test", [] {
        if (cycleCount >= limitAt) SimulationWindow->PauseBtnClick();
    });
    SimulationWindow->StartSimulationBtnClick();
}

// A colony of a queen and two workers whose series is one run of `duration` cycles.
bool startShortSeries(const std::string& name, int duration) {
    named<QCheckBox>(Launcher, "Create_ExpDurationBtn")->setChecked(false);
    named<QLineEdit>(Launcher, "Create_ExpDurationBox")->setText(QString::number(duration));
    named<QCheckBox>(Launcher, "Create_ExpLoopBtn")->setChecked(false);
    named<QLineEdit>(Launcher, "Create_ExpNumberBox")->setText(QStringLiteral("1"));
    return startColony(name);
}

}  // namespace

class TNewcomerTest : public QObject {
    Q_OBJECT
private slots:
    void anotherExperimentStartsOnItsLivePicture();
    void theInspectorFollowsTheRowAndTheCycle();
    void promptsAreNoText();
    void numbersAreMarkedAsTheyAreTyped();
    void theSeriesEndIsToldAndPausesThere();
    void aSettingKeepsTheColonyRunning();
};

void TNewcomerTest::anotherExperimentStartsOnItsLivePicture() {
    TOrlixFixture orlix;
    Launcher->chooseExperiment("demo", "seed.exp");
    Launcher->closeAndRunLoading();
    SimulationWindow->DemographyViewEnter();
    QVERIFY(!simControl<QCheckBox>("ShowGraphicsBtn")->isChecked());

    SimulationWindow->openExperimentPage();
    Launcher->chooseExperiment("broodcare", "seed.exp");
    Launcher->closeAndRunLoading();
    QVERIFY(orlix.boxes.errors.empty());
    QCOMPARE(simControl<QStackedWidget>("GeneralView")->currentIndex(), int(graphicsPage));
    QVERIFY(simControl<QCheckBox>("ShowGraphicsBtn")->isChecked());
}

void TNewcomerTest::theInspectorFollowsTheRowAndTheCycle() {
    TOrlixFixture orlix;
    QVERIFY(startShortSeries("watched", 5000));
    SimulationWindow->show();
    SimulationWindow->TasksViewEnter();
    simControl<QCheckBox>("ShowTasksBtn")->setChecked(false);
    auto* rows = simControl<QTableWidget>("CurrentTasksMatrix");
    auto* variables = simControl<QTableWidget>("VariablesMatrix");
    QCOMPARE(rows->rowCount(), 4);  // the title, the queen and two workers

    // A step shows the chosen agent's values of the new cycle, and what it is doing now.
    rows->setCurrentCell(2, 0);
    TAgent* chosen = SimulationWindow->selectedAgent();
    QVERIFY(chosen != nullptr);
    for (int i = 0; i < 30; ++i) SimulationWindow->StepBtnClick();
    QCOMPARE(simControl<QLabel>("CurrentTaskLabel")->text(),
             QStringLiteral("Doing now: ") + QString::fromStdString(chosen->currentTaskName()));
    for (int row = 1; row < variables->rowCount(); ++row) {
        const std::string name = cell(variables, row, 0).toStdString();
        QCOMPARE(cell(variables, row, 1).toStdString(), realToText(8, chosen->variables.atKey(name)->value));
    }

    // The agent of the highlighted row dies: the details are those of the agent that row shows now.
    TAgent* last = SimulationWindow->agentOfRow(3);
    SimulationWindow->notifyPopulation(*chosen, false);
    QCOMPARE(SimulationWindow->selectedAgent(), last);
    QCOMPARE(variables->rowCount(), last->variables.count() + 1);
    QCOMPARE(simControl<QLabel>("CurrentTaskLabel")->text(),
             QStringLiteral("Doing now: ") + QString::fromStdString(last->currentTaskName()));
    // The last row chosen dies: the row highlighted after it is the one whose details show.
    rows->setCurrentCell(2, 0);
    SimulationWindow->notifyPopulation(*last, false);
    TAgent* shown = SimulationWindow->selectedAgent();
    QVERIFY(shown != last);
    QCOMPARE(variables->rowCount(), shown != nullptr ? shown->variables.count() + 1 : 1);
    QCOMPARE(simControl<QLabel>("CurrentTaskLabel")->text().isEmpty(), shown == nullptr);
}

void TNewcomerTest::promptsAreNoText() {
    TOrlixFixture orlix;
    Launcher->showPage(2);
    auto* name = named<QLineEdit>(Launcher, "Create_ExpNameBox");
    QVERIFY(choose(named<QComboBox>(Launcher, "Create_SpeciesList"), QStringLiteral("harvesters.spc")));
    QVERIFY(choose(named<QComboBox>(Launcher, "Create_NestList"), QStringLiteral("colony.nst")));
    QVERIFY(named<QToolButton>(Launcher, "Create_RunBtn")->isHidden());
    // Typed last, the name gives the Start button, and it is all the box holds.
    QTest::keyClicks(name, QStringLiteral("fi"));
    QCOMPARE(name->text(), QStringLiteral("fi"));
    QVERIFY(!named<QToolButton>(Launcher, "Create_RunBtn")->isHidden());
    QVERIFY(named<QPlainTextEdit>(Launcher, "Create_ExpCommentBox")->toPlainText().isEmpty());

    // No comment typed: the file keeps the default comment.
    Launcher->closeAndRunCreation();
    dropAgents(queenEntry, 20, 14);
    SimulationWindow->ExpCreationBtnClick();
    const std::string seed = readFile(orlix.path("EXP/fi/seed.exp"));
    QVERIFY(seed.find(" name fi comment (Experiment%Comment) ") != std::string::npos);
}

void TNewcomerTest::numbersAreMarkedAsTheyAreTyped() {
    TOrlixFixture orlix;
    QVERIFY(startColony("typed"));
    auto* every = simControl<QLineEdit>("graphicsInterval");
    auto* interval = dataBox(QStringLiteral("Load_"), 1);
    struct TCase {
        QString typed;
        bool wrong;
    };
    for (const TCase& c : std::vector<TCase>{{"abc", true}, {"12x", true}, {"-5", true}, {"0", true}, {"25", false}}) {
        for (QLineEdit* box : {every, interval}) {
            box->clear();
            QTest::keyClicks(box, c.typed);
            QVERIFY2(box->property("wrong").toBool() == c.wrong, qPrintable(box->objectName() + ": " + c.typed));
        }
    }
    // The box of an option not chosen is not marked, whatever it shows.
    interval->setText(QStringLiteral("abc"));
    dataButton(QStringLiteral("Load_"), 1)->setChecked(false);
    QVERIFY(!interval->property("wrong").toBool());
    dataButton(QStringLiteral("Load_"), 1)->setChecked(true);
    QVERIFY(interval->property("wrong").toBool());
}

void TNewcomerTest::theSeriesEndIsToldAndPausesThere() {
    TOrlixFixture orlix;
    QVERIFY(startShortSeries("short", 300));
    SimulationWindow->show();
    runUntilPausedOr(5000);
    QVERIFY(expManager->seriesOver);
    QVERIFY2(cycleCount < 310, std::to_string(cycleCount).c_str());
    QVERIFY(!SimulationWindow->isRunning());
    const QString told = QStringLiteral("The series of runs has ended: the colony is paused");
    QVERIFY(simControl<QPlainTextEdit>("EventsBox")->toPlainText().contains(told));
    QVERIFY(SimulationWindow->statusBar()->currentMessage().contains(told));
    // Paused, the time is that of the colony, not of the last refresh 200 cycles before.
    QCOMPARE(simControl<QLabel>("cyclesTime")->text(), QString::number(cycleCount));

    // Started again, it goes on without pausing again.
    const int32_t ended = cycleCount;
    runUntilPausedOr(ended + 450);
    QCOMPARE(cycleCount, ended + 450);
    QCOMPARE(simControl<QLabel>("cyclesTime")->text(), QString::number(cycleCount));
}

void TNewcomerTest::aSettingKeepsTheColonyRunning() {
    TOrlixFixture orlix;
    QSettings().setValue(QString::fromLatin1(keepRunningKey), true);
    QVERIFY(startShortSeries("onward", 300));
    SimulationWindow->show();
    runUntilPausedOr(800);
    QCOMPARE(cycleCount, 800);
    QVERIFY(expManager->seriesOver);
    QVERIFY(simControl<QPlainTextEdit>("EventsBox")->toPlainText().contains(QStringLiteral("The series of runs has ended: the colony goes on running")));
}

QTEST_MAIN(TNewcomerTest)
#include "newcomer_test.moc"
