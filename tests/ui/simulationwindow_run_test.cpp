// The run loop of the simulation window: Start, Pause and Step with their refresh points (the picture,
// the events box, the inspector, the time and the Start button's frames), the page switches, and closing
// the window while the colony runs.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "kernel/agent.h"
#include "kernel/scheduler.h"
#include "kernel/simulation.h"
#include "text/strutils.h"
#include "ui/launcher.h"
#include "ui/simulationwindow.h"
#include "ui/support/uitest.h"

namespace {

// Counts the refreshes of the nest picture: each one raises the picture's own change notification once.
struct TRefreshCounter {
    int count = 0;
    TRefreshCounter() {
        SimulationWindow->pictureChangeHandler = [this] { ++count; };
    }
};

void steps(int n) {
    for (int i = 0; i < n; ++i) SimulationWindow->StepBtnClick();
}

// Runs n cycles with Start, pausing after the last: the refresh points are those of a run. (A hook
// registered again keeps its first action, which reads the cycle to pause at here.)
int32_t pauseAt = 0;
void run(int n) {
    pauseAt = cycleCount + n;
    scheduler->registerHook(1, "pause for the test", [] {
        if (cycleCount >= pauseAt) SimulationWindow->PauseBtnClick();
    });
    SimulationWindow->StartSimulationBtnClick();
}

}  // namespace

class TRunTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void stepRunsOneCycleWithEveryRefresh();
    void graphicsRefreshInterval_data();
    void graphicsRefreshInterval();
    void inspectorRefreshInterval();
    void timeAndActivityFrames();
    void startRunsUntilPause();
    void pauseInsideAnIterationKeepsEveryCycle();
    void pagesAndTheirUpdateBoxes();
    void closingWhileRunningStopsTheLoopFirst();

private:
    std::unique_ptr<TOrlixFixture> orlix;
};

void TRunTest::init() {
    orlix = std::make_unique<TOrlixFixture>();
    QVERIFY(startColony("running"));
    SimulationWindow->show();
}

void TRunTest::cleanup() { orlix.reset(); }

void TRunTest::stepRunsOneCycleWithEveryRefresh() {
    QCOMPARE(cycleCount, 0);
    TRefreshCounter refreshes;
    simControl<QLabel>("cyclesTime")->setText(QStringLiteral("?"));
    simControl<QCheckBox>("ShowGraphicsBtn")->setChecked(true);
    simControl<QCheckBox>("ShowTasksBtn")->setChecked(true);
    QVERIFY(simControl<QPlainTextEdit>("EventsBox")->toPlainText().contains(QStringLiteral("Birth of one queen")));
    simControl<QToolButton>("StepBtn")->click();
    QCOMPARE(cycleCount, 1);
    // At cycle 0 the events box is emptied, the picture refreshed before the cycle runs; after it the
    // picture is refreshed again and the time shows the cycle that ran.
    QCOMPARE(refreshes.count, 2);
    QVERIFY(!simControl<QPlainTextEdit>("EventsBox")->toPlainText().contains(QStringLiteral("Birth of one queen")));
    QCOMPARE(simControl<QTableWidget>("CurrentTasksMatrix")->item(1, 1)->text(),
             QString::fromStdString(SimulationWindow->agentOfRow(1)->currentTaskName()));
    QCOMPARE(simControl<QLabel>("cyclesTime")->text(), QStringLiteral("1"));
    QCOMPARE(simControl<QLabel>("hoursTime")->text(), QStringLiteral("0"));
    QCOMPARE(simControl<QLabel>("daysTime")->text(), QStringLiteral("0"));
    QVERIFY(!SimulationWindow->isRunning());
    QVERIFY(simControl<QToolButton>("StartBtn")->isEnabled());
    QVERIFY(simulation->paused);
}

void TRunTest::graphicsRefreshInterval_data() {
    QTest::addColumn<QString>("interval");
    QTest::addColumn<bool>("updating");
    QTest::addColumn<int>("refreshes");
    // Cycles 0, 3, 6 of 0..6, and the pause at 7, which shows the colony as it stopped.
    QTest::newRow("every 3") << QStringLiteral("3") << true << 4;
    QTest::newRow("every 9") << QStringLiteral("9") << true << 2;
    QTest::newRow("0 is every cycle") << QStringLiteral("0") << true << 8;
    QTest::newRow("negative is every cycle") << QStringLiteral("-4") << true << 8;
    QTest::newRow("not a number is every cycle") << QStringLiteral("x") << true << 8;
    QTest::newRow("off") << QStringLiteral("3") << false << 0;
}

void TRunTest::graphicsRefreshInterval() {
    QFETCH(QString, interval);
    QFETCH(bool, updating);
    QFETCH(int, refreshes);
    simControl<QLineEdit>("graphicsInterval")->setText(interval);
    QCOMPARE(SimulationWindow->graphicsPeriod(), textToInt(interval.toStdString()));
    simControl<QCheckBox>("ShowGraphicsBtn")->setChecked(updating);
    TRefreshCounter counter;
    run(7);
    QCOMPARE(cycleCount, 7);
    QCOMPARE(counter.count, refreshes);
}

void TRunTest::inspectorRefreshInterval() {
    simControl<QLineEdit>("tasksInterval")->setText(QStringLiteral("5"));
    simControl<QCheckBox>("ShowTasksBtn")->setChecked(true);
    run(1);
    static QTableWidgetItem* task = nullptr;
    static QString seen;
    task = simControl<QTableWidget>("CurrentTasksMatrix")->item(2, 1);
    // What the row shows during the last cycle of a run, before the pause shows the colony as it stopped.
    scheduler->registerHook(1, "what the inspector shows", [] {
        if (cycleCount == pauseAt) seen = task->text();
    });
    task->setText(QStringLiteral("stale"));
    run(4);  // cycles 1 to 4: no refresh while running
    QCOMPARE(seen, QStringLiteral("stale"));
    QCOMPARE(task->text(), QString::fromStdString(SimulationWindow->agentOfRow(2)->currentTaskName()));
    // At cycle 5 the refresh shows the task before the next cycle runs.
    task->setText(QStringLiteral("stale"));
    const QString atFive = QString::fromStdString(SimulationWindow->agentOfRow(2)->currentTaskName());
    run(1);
    QCOMPARE(seen, atFive);
    simControl<QCheckBox>("ShowTasksBtn")->setChecked(false);
    task->setText(QStringLiteral("stale"));
    run(10);
    QCOMPARE(seen, QStringLiteral("stale"));
}

void TRunTest::timeAndActivityFrames() {
    // While running, only multiples of 200 show the time; paused, the exact cycle: 24601 is 2 days and 1 hour.
    cycleCount = 24600;
    run(1);
    QCOMPARE(simControl<QLabel>("daysTime")->text(), QStringLiteral("2"));
    QCOMPARE(simControl<QLabel>("hoursTime")->text(), QStringLiteral("1"));
    QCOMPARE(simControl<QLabel>("cyclesTime")->text(), QStringLiteral("24601"));
    cycleCount = 11999;
    run(1);
    QCOMPARE(simControl<QLabel>("cyclesTime")->text(), QStringLiteral("12000"));
    QCOMPARE(simControl<QLabel>("daysTime")->text(), QStringLiteral("1"));
    QCOMPARE(simControl<QLabel>("hoursTime")->text(), QStringLiteral("0"));

    // Without the time, the Start button's picture turns instead, a frame every 200 cycles.
    simControl<QCheckBox>("showTimeBtn")->setChecked(false);
    QCOMPARE(SimulationWindow->startFrame(), 0);
    std::vector<int> frames;
    for (int32_t c : {12200, 12400, 12401, 12600, 12800}) {
        cycleCount = c;
        run(1);
        frames.push_back(SimulationWindow->startFrame());
    }
    QCOMPARE(frames, (std::vector<int>{1, 2, 2, 3, 0}));
    QCOMPARE(simControl<QToolButton>("StartBtn")->icon().cacheKey(), SimulationWindow->startImage(0).cacheKey());
    QCOMPARE(simControl<QLabel>("cyclesTime")->text(), QStringLiteral("12000"));
}

void TRunTest::startRunsUntilPause() {
    bool runningSeen = false;
    QTimer::singleShot(150, SimulationWindow, [&runningSeen] {
        runningSeen = SimulationWindow->isRunning() && !simControl<QToolButton>("StartBtn")->isEnabled() &&
                      !simControl<QToolButton>("StepBtn")->isEnabled() &&
                      simControl<QToolButton>("PauseBtn")->isEnabled();
        simControl<QToolButton>("PauseBtn")->click();
    });
    simControl<QToolButton>("StartBtn")->click();
    QVERIFY(runningSeen);
    const int32_t reached = cycleCount;
    QVERIFY(reached > 0);
    QVERIFY(!SimulationWindow->isRunning());
    QVERIFY(!simControl<QToolButton>("PauseBtn")->isEnabled());

    // Start again: on from the same cycle.
    QTimer::singleShot(50, SimulationWindow, [] { simControl<QToolButton>("PauseBtn")->click(); });
    simControl<QToolButton>("StartBtn")->click();
    QVERIFY(cycleCount > reached);
}

void TRunTest::pauseInsideAnIterationKeepsEveryCycle() {
    steps(3);
    // The Pause arrives with the first iteration's events: that iteration ends with its cycle.
    QTimer::singleShot(0, SimulationWindow, [] { SimulationWindow->PauseBtnClick(); });
    SimulationWindow->StartSimulationBtnClick();
    QCOMPARE(cycleCount, 4);
    QTimer::singleShot(0, SimulationWindow, [] { SimulationWindow->PauseBtnClick(); });
    SimulationWindow->StartSimulationBtnClick();
    QCOMPARE(cycleCount, 5);
}

void TRunTest::pagesAndTheirUpdateBoxes() {
    QStackedWidget* pages = simControl<QStackedWidget>("GeneralView");
    // A colony starts on its picture: the picture is updated, the inspector not.
    QCOMPARE(pages->currentWidget(), simControl<QWidget>("SimulationTab"));
    QVERIFY(!simControl<QCheckBox>("ShowTasksBtn")->isChecked());
    QVERIFY(simControl<QCheckBox>("ShowGraphicsBtn")->isChecked());
    simControl<QCheckBox>("ShowTasksBtn")->click();  // ticking it shows the inspector and unticks the graphics
    QCOMPARE(pages->currentWidget(), simControl<QWidget>("TasksView"));
    QVERIFY(!simControl<QCheckBox>("ShowGraphicsBtn")->isChecked());
    simControl<QCheckBox>("ShowGraphicsBtn")->click();
    QCOMPARE(pages->currentWidget(), simControl<QWidget>("SimulationTab"));
    QVERIFY(!simControl<QCheckBox>("ShowTasksBtn")->isChecked());
    simControl<QCheckBox>("ShowTasksBtn")->setChecked(true);
    simControl<QToolButton>("PopulationBtn")->click();
    QCOMPARE(pages->currentWidget(), simControl<QWidget>("DemographyView"));
    QVERIFY(!simControl<QCheckBox>("ShowGraphicsBtn")->isChecked());
    QVERIFY(!simControl<QCheckBox>("ShowTasksBtn")->isChecked());
    simControl<QToolButton>("InspectBtn")->click();
    QCOMPARE(pages->currentWidget(), simControl<QWidget>("TasksView"));
    simControl<QToolButton>("PlotBtn")->click();
    QCOMPARE(pages->currentWidget(), simControl<QWidget>("PlotView"));
    simControl<QToolButton>("GraphicsBtn")->click();
    QCOMPARE(pages->currentWidget(), simControl<QWidget>("SimulationTab"));
    // Unticking changes no page.
    simControl<QCheckBox>("ShowGraphicsBtn")->setChecked(true);
    simControl<QCheckBox>("ShowGraphicsBtn")->click();
    QCOMPARE(pages->currentWidget(), simControl<QWidget>("SimulationTab"));
    // The keyboard moves on a page and runs its enter handler.
    simControl<QCheckBox>("ShowGraphicsBtn")->setChecked(true);
    SimulationWindow->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(SimulationWindow));
    QTest::keyClick(SimulationWindow, Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(pages->currentWidget(), simControl<QWidget>("DemographyView"));
    QVERIFY(!simControl<QCheckBox>("ShowGraphicsBtn")->isChecked());
}

void TRunTest::closingWhileRunningStopsTheLoopFirst() {
    Launcher->show();
    bool closedAtOnce = true;
    QTimer::singleShot(100, SimulationWindow, [&closedAtOnce] {
        SimulationWindow->close();
        closedAtOnce = !SimulationWindow->isVisible();
    });
    simControl<QToolButton>("StartBtn")->click();
    QVERIFY(!closedAtOnce);
    QVERIFY(!SimulationWindow->isRunning());
    QVERIFY(!SimulationWindow->isVisible());
    QVERIFY(!Launcher->isVisible());
    QVERIFY(simulation);
    QVERIFY(simulation->paused);
}

QTEST_MAIN(TRunTest)
#include "simulationwindow_run_test.moc"
