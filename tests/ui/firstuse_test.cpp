// The desktop program as a new user meets it, step by step as the user went: what runs and where it is
// written after a refused overwrite, the tool bars and the state of each mode, an edited nest at the
// window's close, saved files offered by the launcher, files that give no class, and a live picture.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <fstream>
#include <sstream>

#include "experiments/expmanager.h"
#include "experiments/startup.h"
#include "kernel/scheduler.h"
#include "kernel/simulation.h"
#include "ui/application.h"
#include "ui/launcher.h"
#include "ui/simulationwindow.h"
#include "ui/speciesbrowser.h"
#include "ui/support/browsertest.h"
#include "ui/support/uitest.h"

namespace {

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

bool exists(const TOrlixFixture& orlix, const std::string& relative) {
    return QFile::exists(QString::fromStdString(orlix.path(relative)));
}

// The captions of the tool bars that the tool bar menu offers.
QStringList offeredBars() {
    QStringList offered;
    std::unique_ptr<QMenu> menu(SimulationWindow->createPopupMenu());
    for (QAction* action : menu->actions()) {
        if (action->isVisible() && !action->isSeparator()) offered << action->text();
    }
    return offered;
}

// Answers the nest editor's save dialog, once it is open, with a file.
void answerSaveDialog(const QString& path) {
    QTimer::singleShot(0, SimulationWindow, [path] {
        simControl<QFileDialog>("SaveNestDlg")->selectFile(path);
        static_cast<QDialog*>(simControl<QFileDialog>("SaveNestDlg"))->accept();
    });
}

}  // namespace

class TFirstUseTest : public QObject {
    Q_OBJECT
private slots:
    void aRefusedOverwriteLeavesTheShownExperimentInForce();
    void eachModeHasOnlyItsOwnToolBarsAndState();
    void closingTheEditorWithChangesAsksFirst();
    void savedFilesAreOfferedWhenTheLauncherComesBack();
    void filesWithoutClassesOfTheirOwnSaySo();
    void theGraphicsPageShowsALivePicture();
};

void TFirstUseTest::aRefusedOverwriteLeavesTheShownExperimentInForce() {
    TOrlixFixture orlix(false);
    // A copied folder: its file says "demo"; its world is at cycle 4000, the demo's at 0.
    std::string seed = readFile(orlix.path("EXP/demo/seed.exp"));
    const std::string time0 = "global simulation {time 0 ";
    QVERIFY(seed.find(time0) != std::string::npos);
    seed.replace(seed.find(time0), time0.size(), "global simulation {time 4000 ");
    orlix.writeFile("EXP/copy/seed.exp", seed);
    orlix.start();

    Launcher->showPage(1);
    QVERIFY(choose(named<QComboBox>(Launcher, "Load_ExpList"), QStringLiteral("copy")));
    QVERIFY(choose(named<QComboBox>(Launcher, "Load_FileList"), QStringLiteral("seed.exp")));
    // The folder's name is shown, not the one in the file; the file's name typed in asks first.
    QCOMPARE(named<QLineEdit>(Launcher, "Load_ExpNameBox")->text(), QStringLiteral("copy"));
    named<QLineEdit>(Launcher, "Load_ExpNameBox")->setText(QStringLiteral("demo"));
    orlix.boxes.answers = {true, false};  // save under "demo": Yes; overwrite it: No
    named<QToolButton>(Launcher, "Load_RunBtn")->click();
    QCOMPARE(orlix.boxes.questions, (std::vector<std::string>{"Save this experiment under the name \"demo\" ?",
                                                              "This experiment already exists. Do you want to overwrite it?"}));
    QVERIFY(!SimulationWindow->isVisible());

    // The folder's own name typed back: its own world runs, written into its own folder.
    orlix.boxes.clear();
    named<QLineEdit>(Launcher, "Load_ExpNameBox")->selectAll();
    QTest::keyClicks(named<QLineEdit>(Launcher, "Load_ExpNameBox"), QStringLiteral("copy"));
    named<QToolButton>(Launcher, "Load_RunBtn")->click();
    QVERIFY(orlix.boxes.questions.empty());
    QVERIFY(orlix.boxes.errors.empty());
    QVERIFY(SimulationWindow->isVisible());
    QCOMPARE(cycleCount, 4000);
    QCOMPARE(QString::fromStdString(expManager->expDir), QDir(QString::fromStdString(orlix.path("EXP/copy"))).absolutePath());
    QVERIFY(exists(orlix, "EXP/copy/simul001.exp"));
    QVERIFY(!exists(orlix, "EXP/demo/simul001.exp"));
    // The loaded snapshot shows its own time at once.
    QCOMPARE(simControl<QLabel>("cyclesTime")->text(), QStringLiteral("4000"));
}

void TFirstUseTest::eachModeHasOnlyItsOwnToolBarsAndState() {
    TOrlixFixture orlix;
    QVERIFY(startColony("dbl"));
    SimulationWindow->show();
    for (int i = 0; i < 5; ++i) SimulationWindow->StepBtnClick();
    QCOMPARE(offeredBars(), (QStringList{"Controls", "Events"}));
    const std::string snapshot = readFile(orlix.path("EXP/dbl/simul001.exp"));

    // The way the user went: the Exit of "Nest creation" (which the menu no longer offers), then a new
    // experiment from the launcher.
    SimulationWindow->ExitNestBtnClick();
    QVERIFY(Launcher->isVisible());
    QVERIFY(createThroughLauncher("harvesters.spc", "colony.nst", "again"));
    QVERIFY(simControl<QToolBar>("CreationControls")->isVisible());
    QVERIFY(!simControl<QToolBar>("RunControls")->isVisible());
    QVERIFY(!simControl<QToolBar>("EventsControls")->isVisible());
    QCOMPARE(offeredBars(), QStringList{"Experiment creation"});
    QCOMPARE(simControl<QPlainTextEdit>("EventsBox")->toPlainText(), QStringLiteral("(nothing yet)"));
    QCOMPARE(simControl<QLabel>("cyclesTime")->text(), QStringLiteral("0"));
    QVERIFY(expManager->expDir.empty());
    QVERIFY(expManager->saves[saveSnapshot].fileName.empty());

    // A Start of the run can write nothing: the world of the creation does not run.
    simControl<QToolButton>("StartBtn")->click();
    SimulationWindow->StepBtnClick();
    QCOMPARE(cycleCount, 0);
    QCOMPARE(readFile(orlix.path("EXP/dbl/simul001.exp")), snapshot);

    // The nest editor has its one tool bar.
    simControl<QToolButton>("ExitCreationBtn")->click();
    Launcher->BitBtn2Click();
    QCOMPARE(offeredBars(), QStringList{"Nest creation"});
    QVERIFY(!simControl<QToolBar>("RunControls")->isVisible());
}

void TFirstUseTest::closingTheEditorWithChangesAsksFirst() {
    TOrlixFixture orlix;
    Launcher->BitBtn2Click();
    SimulationWindow->show();
    named<QToolButton>(SimulationWindow, "ObstacleBtn")->click();
    const QPoint at = pixelOf(3, 2);
    SimulationWindow->SimulationImageMouseDown(Qt::LeftButton, at.x(), at.y());
    orlix.boxes.answers = {true};
    const QString saved = QString::fromStdString(orlix.path("NESTS/walled.nst"));
    answerSaveDialog(saved);
    SimulationWindow->close();
    QCOMPARE(orlix.boxes.questions, std::vector<std::string>{"The nest has been modified. Would you like to save it ?"});
    QVERIFY(QFile::exists(saved));
    QVERIFY(!SimulationWindow->isVisible());

    // Unchanged, it closes without a question.
    orlix.boxes.clear();
    Launcher->BitBtn2Click();
    SimulationWindow->show();
    SimulationWindow->close();
    QVERIFY(orlix.boxes.questions.empty());
}

void TFirstUseTest::savedFilesAreOfferedWhenTheLauncherComesBack() {
    TOrlixFixture orlix;
    Launcher->show();
    Launcher->showPage(2);
    QVERIFY(choose(named<QComboBox>(Launcher, "Create_NestList"), QStringLiteral("colony.nst")));

    // A nest saved in the editor.
    Launcher->BitBtn2Click();
    named<QToolButton>(SimulationWindow, "LightBtn")->click();
    const QPoint at = pixelOf(2, 2);
    SimulationWindow->SimulationImageMouseDown(Qt::LeftButton, at.x(), at.y());
    answerSaveDialog(QString::fromStdString(orlix.path("NESTS/Aa.nst")));
    SimulationWindow->SaveNestBtnClick();
    SimulationWindow->ExitNestBtnClick();
    QVERIFY(Launcher->isVisible());
    QStringList nests = entries(named<QComboBox>(Launcher, "Create_NestList"));
    QVERIFY(nests.contains(QStringLiteral("Aa.nst")));
    QCOMPARE(nests.first(), QStringLiteral("Aa.nst"));
    QCOMPARE(named<QComboBox>(Launcher, "Create_NestList")->currentText(), QStringLiteral("colony.nst"));

    // A species saved with "Save as...".
    Launcher->BitBtn1Click();
    browsertest::onNextModal([&orlix](QWidget* modal) {
        browsertest::chooseFile(modal, QString::fromStdString(orlix.path("SPECIES/mine.spc")));
    });
    named<QPushButton>(orlix.application->speciesBrowser.get(), "SaveSpeciesBtn")->click();
    QVERIFY(Launcher->isVisible());
    QVERIFY(entries(named<QComboBox>(Launcher, "Create_SpeciesList")).contains(QStringLiteral("mine.spc")));

    // Experiments and their files are sorted by name too.
    orlix.writeFile("EXP/Zz/seed.exp", "");
    orlix.writeFile("EXP/aa/seed.exp", "");
    orlix.writeFile("EXP/aa/simul002.exp", "");
    orlix.writeFile("EXP/aa/simul001.exp", "");
    Launcher->hide();
    Launcher->show();
    QStringList experiments = entries(named<QComboBox>(Launcher, "Load_ExpList"));
    QCOMPARE(experiments.first(), QStringLiteral("aa"));
    QCOMPARE(experiments.last(), QStringLiteral("Zz"));
    QVERIFY(choose(named<QComboBox>(Launcher, "Load_ExpList"), QStringLiteral("aa")));
    QCOMPARE(entries(named<QComboBox>(Launcher, "Load_FileList")), (QStringList{"seed.exp", "simul001.exp", "simul002.exp"}));
}

void TFirstUseTest::filesWithoutClassesOfTheirOwnSaySo() {
    TOrlixFixture orlix(false);
    orlix.writeFile("SPECIES/notes.spc", "species Notes {polygyny false}\nsome notes\nthat are no classes\n");
    // The nest and the records of an experiment, with its species record but without its classes and agents.
    const std::string seed = readFile(orlix.path("EXP/demo/seed.exp"));
    orlix.writeFile("EXP/junk/seed.exp",
                    seed.substr(0, seed.find("\n--- Definition of ")) + "\r\n//Begin agents\r\n//End agents\r\n");
    orlix.start();

    // Opened in the species browser.
    Launcher->BitBtn1Click();
    browsertest::onNextModal([&orlix](QWidget* modal) {
        browsertest::chooseFile(modal, QString::fromStdString(orlix.path("SPECIES/notes.spc")));
    });
    named<QPushButton>(orlix.application->speciesBrowser.get(), "OpenSpeciesBtn")->click();
    QCOMPARE(orlix.boxes.warnings,
             std::vector<std::string>{"notes.spc holds no class of its own: only the kernel's classes were read"});

    // Chosen for a new experiment.
    orlix.boxes.clear();
    QVERIFY(createThroughLauncher("notes.spc", "colony.nst", "notes"));
    QCOMPARE(orlix.boxes.warnings,
             std::vector<std::string>{"SPECIES/notes.spc holds no class of its own: only the kernel's classes were read"});

    // Loaded as an experiment.
    simControl<QToolButton>("ExitCreationBtn")->click();
    orlix.boxes.clear();
    Launcher->showPage(1);
    QVERIFY(choose(named<QComboBox>(Launcher, "Load_ExpList"), QStringLiteral("junk")));
    QVERIFY(choose(named<QComboBox>(Launcher, "Load_FileList"), QStringLiteral("seed.exp")));
    named<QLineEdit>(Launcher, "Load_ExpNameBox")->setText(QStringLiteral("junk"));
    // Runs of a duration: a series until the last reproductive agent's death would be refused without one.
    named<QCheckBox>(Launcher, "Load_ExpDurationBtn")->setChecked(false);
    named<QLineEdit>(Launcher, "Load_ExpDurationBox")->setText(QStringLiteral("1000"));
    Launcher->closeAndRunLoading();
    QVERIFY(orlix.boxes.errors.empty());
    QCOMPARE(orlix.boxes.warnings,
             std::vector<std::string>{"EXP/junk/seed.exp holds no class of its own: only the kernel's classes were read"});
}

void TFirstUseTest::theGraphicsPageShowsALivePicture() {
    TOrlixFixture orlix;
    QVERIFY(startColony("live"));
    SimulationWindow->show();
    for (QToolButton* page : {simControl<QToolButton>("PopulationBtn"), simControl<QToolButton>("InspectBtn")}) {
        page->click();
        QVERIFY(!simControl<QCheckBox>("ShowGraphicsBtn")->isChecked());
        simControl<QToolButton>("GraphicsBtn")->click();
        QVERIFY(simControl<QCheckBox>("ShowGraphicsBtn")->isChecked());
    }
    // A Step shows the picture and the time of the cycle it ran.
    int refreshes = 0;
    SimulationWindow->pictureChangeHandler = [&refreshes] { ++refreshes; };
    cycleCount = 4;
    SimulationWindow->StepBtnClick();
    QCOMPARE(simControl<QLabel>("cyclesTime")->text(), QStringLiteral("5"));
    QCOMPARE(refreshes, 1);
}

QTEST_MAIN(TFirstUseTest)
#include "firstuse_test.moc"
