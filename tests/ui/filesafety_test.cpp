// What the desktop program writes, and where: a loaded experiment brings its own species, the launcher's
// destructive questions default to the safe answer and run an experiment in its own folder, the nest editor
// saves only nest files in NESTS, and a cut experiment file is refused with its name.

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <fstream>
#include <sstream>

#include "display/images.h"
#include "experiments/expmanager.h"
#include "experiments/startup.h"
#include "kernel/simulation.h"
#include "kernel/species.h"
#include "text/system.h"
#include "ui/launcher.h"
#include "ui/qtsinks.h"
#include "ui/simulationwindow.h"
#include "ui/support/uitest.h"

namespace {

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

template <class T>
T* launcherControl(const char* name) {
    return named<T>(Launcher, QString::fromLatin1(name));
}

// Opens an experiment file on the launcher's Open page as the user does, and starts it.
void openThroughLauncher(const std::string& experiment, const std::string& file) {
    Launcher->fillExperimentList();
    Launcher->chooseExperiment(experiment, file);
    Launcher->closeAndRunLoading();
}

// The names of the species' own classes.
TStringList ownClasses() {
    TStringList names;
    for (const auto& [key, classDescriptor] : species->classes) {
        if (!classDescriptor->readOnly) names.push_back(classDescriptor->name);
    }
    return names;
}

// The nest editor's Save with a path typed into its save dialog and Return.
void saveNestAs(const QString& typed) {
    QTimer::singleShot(0, SimulationWindow, [typed] {
        auto* dialog = simControl<QFileDialog>("SaveNestDlg");
        auto* fileName = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(fileName != nullptr);
        fileName->setText(typed);
        QTest::keyClick(fileName, Qt::Key_Return);
    });
    SimulationWindow->SaveNestBtnClick();
}

}  // namespace

class TFileSafetyTest : public QObject {
    Q_OBJECT
private slots:
    void aLoadedExperimentBringsItsOwnSpecies();
    void confirmationsDefaultToTheSafeAnswer();
    void anExperimentRunsInTheFolderItWasOpenedFrom();
    void aChangedListOrNoNameAsksNothing();
    void nestsAreSavedOnlyAsNestFilesInNests();
    void aCutExperimentFileIsRefusedByName();
};

void TFileSafetyTest::aLoadedExperimentBringsItsOwnSpecies() {
    TOrlixFixture orlix;
    openThroughLauncher("demo", "seed.exp");
    QVERIFY(orlix.boxes.errors.empty());
    for (int i = 0; i < 5; ++i) SimulationWindow->StepBtnClick();
    QCOMPARE(ownClasses(), (TStringList{"Egg", "Larva", "Pupa", "Queen", "Worker"}));

    openThroughLauncher("broodcare", "seed.exp");
    QVERIFY(orlix.boxes.errors.empty());
    for (int i = 0; i < 5; ++i) SimulationWindow->StepBtnClick();
    QCOMPARE(species->name, std::string("Broodcare"));
    QCOMPARE(ownClasses(), (TStringList{"Larva", "Worker"}));
    QCOMPARE(species->images->imageFile, std::string("broodcare.bmp"));
    QCOMPARE(species->userTypes(), (TStringList{"larva", "worker"}));

    // The snapshot of the run holds the loaded species only.
    expManager->fileOutExperiment();
    const std::string snapshot = readFile(orlix.path("EXP/broodcare/simul001.exp"));
    QVERIFY(contains(snapshot, "class Larva"));
    for (const char* stale : {"class Egg", "class Pupa", "class Queen", "harvesters.bmp", "agent Queen"}) {
        QVERIFY2(!contains(snapshot, stale), stale);
    }
}

void TFileSafetyTest::confirmationsDefaultToTheSafeAnswer() {
    TOrlixFixture orlix;
    installQtMessageBoxes();
    // Space, the window's Start key, presses the box's focused button: the default, which must be No.
    const auto defaultText = std::make_shared<QString>();
    QTimer::singleShot(0, [defaultText] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box != nullptr);
        *defaultText = box->defaultButton()->text().remove(QLatin1Char('&'));
        QApplication::setActiveWindow(box);
        QWidget* focused = box->focusWidget();
        QVERIFY(focused != nullptr);
        QTest::keyClick(focused, Qt::Key_Space);
    });
    QVERIFY(!askConfirmation("Delete all the former experiment files ?"));
    QCOMPARE(*defaultText, QStringLiteral("No"));
    orlix.boxes.install();
}

void TFileSafetyTest::anExperimentRunsInTheFolderItWasOpenedFrom() {
    TOrlixFixture orlix(false);
    // A copy of the demo's seed under another folder: its manager record still says "demo".
    orlix.writeFile("EXP/trunc5/seed.exp", readFile(orlix.path("EXP/demo/seed.exp")));
    orlix.writeFile("EXP/demo/simul001.exp", "a run of the demo");
    orlix.start();
    const std::string demoSeed = readFile(orlix.path("EXP/demo/seed.exp"));
    orlix.boxes.answers = {true, true, true};
    openThroughLauncher("trunc5", "seed.exp");
    QVERIFY(orlix.boxes.questions.empty());
    QVERIFY(orlix.boxes.errors.empty());
    QCOMPARE(launcherControl<QLineEdit>("Load_ExpNameBox")->text(), QStringLiteral("trunc5"));
    QCOMPARE(expManager->name, std::string("trunc5"));
    QVERIFY(QFile::exists(QString::fromStdString(orlix.path("EXP/trunc5/simul001.exp"))));
    QCOMPARE(readFile(orlix.path("EXP/demo/seed.exp")), demoSeed);
    QCOMPARE(readFile(orlix.path("EXP/demo/simul001.exp")), std::string("a run of the demo"));
}

void TFileSafetyTest::aChangedListOrNoNameAsksNothing() {
    TOrlixFixture orlix;
    Launcher->chooseExperiment("demo", "seed.exp");
    // Another experiment chosen, no file yet: the box follows the list, and Start asks nothing.
    QVERIFY(choose(launcherControl<QComboBox>("Load_ExpList"), QStringLiteral("broodcare")));
    QCOMPARE(launcherControl<QLineEdit>("Load_ExpNameBox")->text(), QStringLiteral("broodcare"));
    orlix.boxes.answers = {true, true, true};
    Launcher->closeAndRunLoading();
    QVERIFY(orlix.boxes.questions.empty());
    QCOMPARE(orlix.boxes.warnings, std::vector<std::string>{"The name of the experiment file is not correct !"});

    // An emptied name box runs the experiment under its own name; the prompt is no name to save under.
    QVERIFY(choose(launcherControl<QComboBox>("Load_FileList"), QStringLiteral("seed.exp")));
    launcherControl<QLineEdit>("Load_ExpNameBox")->clear();
    QVERIFY(!launcherControl<QLineEdit>("Load_ExpNameBox")->placeholderText().isEmpty());
    Launcher->closeAndRunLoading();
    QVERIFY(orlix.boxes.questions.empty());
    QCOMPARE(expManager->name, std::string("broodcare"));
    QVERIFY(!QDir(QString::fromStdString(orlix.path("EXP/(Name)"))).exists());
}

void TFileSafetyTest::nestsAreSavedOnlyAsNestFilesInNests() {
    TOrlixFixture orlix;
    openThroughLauncher("demo", "seed.exp");
    expManager->fileOutExperiment();
    const std::string snapshot = readFile(orlix.path("EXP/demo/simul001.exp"));
    QVERIFY(snapshot.size() > 10000);
    SimulationWindow->hide();
    Launcher->BitBtn2Click();
    QVERIFY(choose(simControl<QComboBox>("Create_NestList"), QStringLiteral("colony.nst")));

    struct TCase {
        QString typed;
        std::string written;  // the file the nest goes to, or empty when nothing may be written
    };
    const std::vector<TCase> cases{
        {QString::fromStdString(orlix.path("EXP/demo/simul001.exp")), ""},
        {QString::fromStdString(orlix.path("EXP/demo/mynest")), ""},
        {QString::fromStdString(orlix.path("NESTS/mynest")), "NESTS/mynest.nst"},
        {QString::fromStdString(orlix.path("NESTS/copy.nst")), "NESTS/copy.nst"},
    };
    for (const TCase& c : cases) {
        orlix.boxes.clear();
        orlix.boxes.answers = {true, true};
        saveNestAs(c.typed);
        if (c.written.empty()) {
            QVERIFY2(!orlix.boxes.warnings.empty(), qPrintable(c.typed));
        } else {
            QCOMPARE(orlix.boxes.warnings, std::vector<std::string>{});
            QCOMPARE(orlix.boxes.errors, std::vector<std::string>{});
            QVERIFY(contains(readFile(orlix.path(c.written)), "nest "));
        }
    }
    QCOMPARE(readFile(orlix.path("EXP/demo/simul001.exp")), snapshot);
    QVERIFY(!QFile::exists(QString::fromStdString(orlix.path("EXP/demo/mynest.nst"))));

    // A file in NESTS that is no nest is not replaced.
    orlix.writeFile("NESTS/notes.nst", "my notes\n");
    orlix.boxes.clear();
    orlix.boxes.answers = {true, true};
    saveNestAs(QString::fromStdString(orlix.path("NESTS/notes.nst")));
    QCOMPARE(readFile(orlix.path("NESTS/notes.nst")), std::string("my notes\n"));
    QCOMPARE(orlix.boxes.warnings.size(), std::size_t(1));
    QVERIFY(contains(orlix.boxes.warnings.front(), "notes.nst"));
}

void TFileSafetyTest::aCutExperimentFileIsRefusedByName() {
    TOrlixFixture orlix(false);
    const std::string whole = readFile(orlix.path("EXP/demo/seed.exp"));
    const std::vector<std::size_t> cuts{5000, 12000, whole.size() - 20};
    for (std::size_t cut : cuts) {
        orlix.writeFile("EXP/trunc" + std::to_string(cut) + "/seed.exp", whole.substr(0, cut));
    }
    orlix.start();
    for (std::size_t cut : cuts) {
        const std::string folder = "trunc" + std::to_string(cut);
        orlix.boxes.clear();
        openThroughLauncher(folder, "seed.exp");
        QCOMPARE(orlix.boxes.errors.size(), std::size_t(1));
        QVERIFY2(contains(orlix.boxes.errors.front(), "EXP/" + folder + "/seed.exp"), orlix.boxes.errors.front().c_str());
        QVERIFY2(contains(orlix.boxes.errors.front(), "cut short"), orlix.boxes.errors.front().c_str());
        QVERIFY(!SimulationWindow->isVisible());
    }
    // The whole file still opens.
    orlix.boxes.clear();
    openThroughLauncher("demo", "seed.exp");
    QVERIFY(orlix.boxes.errors.empty());
    QVERIFY(simControl<QToolBar>("RunControls")->isVisible());
}

QTEST_MAIN(TFileSafetyTest)
#include "filesafety_test.moc"
