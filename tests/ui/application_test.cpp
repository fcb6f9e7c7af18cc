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
    // The run goes on until Pause, which comes through the events the run loop processes. Pause is pressed
    // once the run has cycled, however long the loading took: a pause pressed before the run starts is
    // undone by Start.
    QTimer pauser;
    QObject::connect(&pauser, &QTimer::timeout, [] {
        if (cycleCount > 0) SimulationWindow->PauseBtnClick();
    });
    pauser.start(50);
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
