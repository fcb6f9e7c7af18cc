// The desktop program opened on an experiment from its command line: the experiment is loaded as the
// launcher's page "Open an Experiment" loads it, and it runs.

#include <QTest>
#include <QTimer>

#include "kernel/scheduler.h"
#include "kernel/simulation.h"
#include "ui/application.h"
#include "ui/launcher.h"
#include "ui/simulationwindow.h"
#include "ui/support/uitest.h"

class TApplicationTest : public QObject {
    Q_OBJECT
private slots:
    void openingTheDemoRunsIt();
    void anUnknownExperimentLeavesTheLauncherOpen();
};

void TApplicationTest::openingTheDemoRunsIt() {
    TOrlixFixture orlix;
    // The run goes on until Pause, which comes through the events the run loop processes.
    QTimer::singleShot(300, [] { SimulationWindow->PauseBtnClick(); });
    orlix.application->openExperiment("demo", "seed.exp");
    QVERIFY(SimulationWindow->isVisible());
    QVERIFY(!Launcher->isVisible());
    QVERIFY(simulation != nullptr);
    QVERIFY(simulation->paused);
    QVERIFY(cycleCount > 0);
    QVERIFY(orlix.boxes.warnings.empty());
    QVERIFY(orlix.boxes.errors.empty());
}

void TApplicationTest::anUnknownExperimentLeavesTheLauncherOpen() {
    TOrlixFixture orlix;
    Launcher->show();
    orlix.application->openExperiment("nosuch", "seed.exp");
    QVERIFY(!SimulationWindow->isVisible());
    QVERIFY(Launcher->isVisible());
    QCOMPARE(orlix.boxes.warnings, (std::vector<std::string>{"The name of the experiment file is not correct !"}));
}

QTEST_MAIN(TApplicationTest)
#include "application_test.moc"
