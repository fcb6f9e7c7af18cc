// The desktop program when its experiment's files are at risk: a snapshot that cannot be written pauses the
// run with one box naming it, an experiment in use by another process is refused before anything is written,
// and a series that could not run is refused at Start.

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "experiments/expmanager.h"
#include "kernel/scheduler.h"
#include "kernel/simulation.h"
#include "ui/launcher.h"
#include "ui/simulationwindow.h"
#include "support/textfiles.h"
#include "ui/support/uitest.h"

namespace {

namespace fs = std::filesystem;

// A process of its own that holds the lock of an experiment's folder, as another orlix would, until it is let
// go. The child makes system calls only.
class TOtherHolder {
public:
    explicit TOtherHolder(const std::string& lockPath) {
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT, 0644);
            char c = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
            char digits[16];
            int n = 0;
            for (pid_t self = ::getpid(); self > 0; self /= 10) digits[n++] = static_cast<char>('0' + self % 10);
            for (int i = n - 1; i >= 0; --i) (void)::write(fd, &digits[i], 1);
            (void)::write(ready[1], &c, 1);
            (void)::read(release[0], &c, 1);
            ::_exit(0);
        }
        char c = 0;
        held = ::read(ready[0], &c, 1) == 1 && c == 'y';
        ::close(ready[0]);
        ::close(ready[1]);
    }
    ~TOtherHolder() {
        if (pid <= 0) return;
        (void)::write(release[1], "x", 1);
        ::waitpid(pid, nullptr, 0);
    }
    TOtherHolder(const TOtherHolder&) = delete;
    TOtherHolder& operator=(const TOtherHolder&) = delete;

    pid_t pid = -1;
    bool held = false;

private:
    int release[2] = {-1, -1};
};

}  // namespace

class TSafetyTest : public QObject {
    Q_OBJECT
private slots:
    void aSnapshotThatCannotBeWrittenPausesTheRunWithOneBox();
    void anExperimentInUseElsewhereIsRefusedAndNothingIsWritten();
    void aSeriesWithoutAReproductiveAgentIsRefusedAtStart();
};

void TSafetyTest::aSnapshotThatCannotBeWrittenPausesTheRunWithOneBox() {
    TOrlixFixture orlix;
    dataBox("Create_", saveSnapshot)->setText(QStringLiteral("10"));
    QVERIFY(startColony("broken"));
    SimulationWindow->show();
    fs::remove_all(orlix.path("EXP/broken"));
    // Should the run not pause by itself, the test pauses it after a while and fails.
    QTimer::singleShot(10000, SimulationWindow, [] { SimulationWindow->PauseBtnClick(); });
    simControl<QToolButton>("StartBtn")->click();
    QCOMPARE(cycleCount, 10);
    QCOMPARE(orlix.boxes.errors.size(), std::size_t(1));
    QVERIFY2(orlix.boxes.errors[0].find("EXP/broken/simul001.exp: ") == 0, orlix.boxes.errors[0].c_str());
    QVERIFY(!SimulationWindow->isRunning());
    QVERIFY(simControl<QToolButton>("StartBtn")->isEnabled());
    QVERIFY(simulation->paused);
}

void TSafetyTest::anExperimentInUseElsewhereIsRefusedAndNothingIsWritten() {
    TOrlixFixture orlix;
    const std::string folder = orlix.path("EXP/held/");
    fs::create_directories(folder);
    fs::copy_file(orlix.path("EXP/demo/seed.exp"), folder + "seed.exp");
    fs::copy_file(orlix.path("EXP/demo/seed.exp"), folder + "simul001.exp");
    const std::string seed = contentOf(folder + "seed.exp");
    TOtherHolder other(folder + lockFileName);
    QVERIFY(other.held);
    const std::string refusal = "EXP/held: the experiment held is in use by process " + std::to_string(other.pid);

    // Loading it: one box, and the run does not start.
    Launcher->fillExperimentList();
    QVERIFY(choose(named<QComboBox>(Launcher, "Load_ExpList"), QStringLiteral("held")));
    QVERIFY(choose(named<QComboBox>(Launcher, "Load_FileList"), QStringLiteral("seed.exp")));
    named<QLineEdit>(Launcher, "Load_ExpNameBox")->setText(QStringLiteral("held"));
    orlix.boxes.clear();
    Launcher->closeAndRunLoading();
    QCOMPARE(orlix.boxes.errors.size(), std::size_t(1));
    QVERIFY2(orlix.boxes.errors[0].rfind(refusal, 0) == 0, orlix.boxes.errors[0].c_str());
    QVERIFY(!SimulationWindow->isVisible());

    // Creating it again: the former files are not deleted.
    orlix.boxes.clear();
    orlix.boxes.answers = {true, true};
    QVERIFY(!createThroughLauncher("harvesters.spc", "colony.nst", "held"));
    QCOMPARE(orlix.boxes.errors.size(), std::size_t(1));
    QVERIFY2(orlix.boxes.errors[0].rfind(refusal, 0) == 0, orlix.boxes.errors[0].c_str());
    QVERIFY(orlix.boxes.answers.empty());  // it was refused after both questions, at the deletion
    QCOMPARE(contentOf(folder + "seed.exp"), seed);
    QCOMPARE(contentOf(folder + "simul001.exp"), seed);
}

void TSafetyTest::aSeriesWithoutAReproductiveAgentIsRefusedAtStart() {
    TOrlixFixture orlix;
    QVERIFY(createThroughLauncher("harvesters.spc", "colony.nst", "queenless"));
    dropAgents(workerEntry, 20, 14, 2);
    orlix.boxes.clear();
    SimulationWindow->ExpCreationBtnClick();
    QCOMPARE(orlix.boxes.errors.size(), std::size_t(1));
    QVERIFY2(orlix.boxes.errors[0].find("holds no reproductive agent") != std::string::npos, orlix.boxes.errors[0].c_str());
    QVERIFY(SimulationWindow->creating);
    QVERIFY(!fs::exists(orlix.path("EXP/queenless/seed.exp")));
    // With a queen the same Start goes on.
    dropAgents(queenEntry, 20, 14);
    SimulationWindow->ExpCreationBtnClick();
    QVERIFY(!SimulationWindow->creating);
    QVERIFY(fs::exists(orlix.path("EXP/queenless/seed.exp")));
}

QTEST_MAIN(TSafetyTest)
#include "simulationwindow_safety_test.moc"
