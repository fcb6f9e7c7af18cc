// Takes the screenshots of the desktop program: the launcher's pages, the nest editor, and the simulation
// window running the bundled demo (its nest picture, population table, inspector and plot). It works on a
// copy of the program folder, so the demo's files stay as they are.
//
//   orlix_screenshots PROGRAM_FOLDER OUTPUT_FOLDER [CYCLES]
//
// Run it under a display (scripts/screenshots.sh uses xvfb-run).

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QListWidget>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "kernel/scheduler.h"
#include "kernel/species.h"
#include "text/strutils.h"
#include "ui/application.h"
#include "ui/classdialog.h"
#include "ui/launcher.h"
#include "ui/simulationwindow.h"
#include "ui/speciesbrowser.h"

namespace {

QString output;
int failures = 0;

void settle(int milliseconds = 300) {
    QTimer pause;
    pause.setSingleShot(true);
    pause.start(milliseconds);
    while (pause.isActive()) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

void shoot(QWidget* window, const char* name) {
    settle();
    QString path = output + "/" + name;
    if (window->grab().save(path, "PNG")) {
        std::printf("%s\n", qPrintable(path));
    } else {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        ++failures;
    }
}

// A control of the launcher by its object name.
template <class T>
T* launcherControl(const char* name) {
    return Launcher->findChild<T*>(QString::fromLatin1(name));
}

bool choose(QComboBox* combo, const QString& text) {
    int index = combo->findText(text);
    if (index < 0) {
        std::fprintf(stderr, "no entry %s in %s\n", qPrintable(text), qPrintable(combo->objectName()));
        ++failures;
        return false;
    }
    combo->setCurrentIndex(index);
    emit combo->activated(index);
    return true;
}

// A control of the simulation window by its object name.
template <class T>
T* control(const char* name) {
    return SimulationWindow->findChild<T*>(QString::fromLatin1(name));
}

// Runs the colony until it has reached the cycle.
void runUntil(int32_t cycle) {
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [cycle] {
        if (cycleCount >= cycle) control<QToolButton>("PauseBtn")->click();
    });
    watch.start(5);
    control<QToolButton>("StartBtn")->click();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: orlix_screenshots PROGRAM_FOLDER OUTPUT_FOLDER [CYCLES]\n");
        return 2;
    }
    QApplication application(argc, argv);
    // The windows as a first start shows them: nothing remembered from the user's sessions.
    QStandardPaths::setTestModeEnabled(true);
    QSettings().clear();
    QTemporaryDir folder;
    for (const char* part : {"PRIVATE", "SPECIES", "NESTS", "IMAGES", "EXP"}) {
        // A part the program folder lacks is left empty.
        const std::filesystem::path copy = QFile::encodeName(folder.path() + "/" + part).toStdString();
        std::error_code failure;
        std::filesystem::create_directories(copy, failure);
        std::filesystem::copy(std::filesystem::path(argv[1]) / part, copy, std::filesystem::copy_options::recursive,
                              failure);
    }
    output = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(output);
    const int32_t cycles = argc > 3 ? std::atoi(argv[3]) : 120000;

    TOrlixApplication orlix(folder.path().toStdString() + "/");
    Launcher->show();
    shoot(Launcher, "launcher.png");

    Launcher->showPage(2);
    launcherControl<QLineEdit>("Create_ExpNameBox")->setText(QStringLiteral("mine"));
    choose(launcherControl<QComboBox>("Create_SpeciesList"), QStringLiteral("harvesters.spc"));
    choose(launcherControl<QComboBox>("Create_NestList"), QStringLiteral("colony.nst"));
    shoot(Launcher, "launcher-create.png");

    // The species browser on the demo species, its worker's threshold stimulus and task shown, and the
    // class dialog on the queen.
    Launcher->BitBtn1Click();
    TSpeciesBrowser* browser = orlix.speciesBrowser.get();
    QTimer::singleShot(300, [&folder] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(folder.path() + "/SPECIES/harvesters.spc");
        static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
    });
    browser->OpenSpeciesBtnClick();
    for (auto [name, entry] : {std::pair{"ClassListBox", "Worker"}, std::pair{"VarListBox", "foodLevel"},
                               std::pair{"StimListBox", "hungry"}, std::pair{"TaskListBox", "feedme"}}) {
        auto* list = browser->findChild<QListWidget*>(QString::fromLatin1(name));
        const QList<QListWidgetItem*> found = list->findItems(QString::fromLatin1(entry), Qt::MatchExactly);
        if (found.isEmpty()) continue;
        list->setCurrentItem(found.first());
        list->scrollToItem(found.first());
    }
    shoot(browser, "species-browser.png");
    browser->classDialog()->fillAllWithClass(*species->classes.atKey("Queen"));
    browser->classDialog()->show();
    shoot(browser->classDialog(), "class-dialog.png");
    browser->classDialog()->hide();
    browser->close();

    Launcher->BitBtn2Click();
    SimulationWindow->resize(1280, 800);
    choose(control<QComboBox>("Create_NestList"), QStringLiteral("colony.nst"));
    settle();
    shoot(SimulationWindow, "nest-editor.png");
    SimulationWindow->ExitNestBtnClick();

    Launcher->showPage(1);
    choose(launcherControl<QComboBox>("Load_ExpList"), QStringLiteral("demo"));
    choose(launcherControl<QComboBox>("Load_FileList"), QStringLiteral("seed.exp"));
    shoot(Launcher, "launcher-open.png");

    Launcher->closeAndRunLoading();
    if (!SimulationWindow->isVisible()) {
        std::fprintf(stderr, "the demo did not start\n");
        return 1;
    }
    // Without a window manager the window is not maximised: it gets the size of a small laptop screen.
    SimulationWindow->resize(1280, 800);
    settle(500);
    runUntil(cycles);
    shoot(SimulationWindow, "simulation-window.png");

    // The Simulation menu open over the window: a menu is a window of its own, so the screen is taken.
    QMenu* menu = SimulationWindow->findChild<QMenu*>(QStringLiteral("SimulationMenu"));
    if (menu != nullptr) {
        SimulationWindow->menuBar()->setActiveAction(menu->menuAction());
        settle(500);
        const QRect frame = SimulationWindow->frameGeometry();
        QPixmap screen = SimulationWindow->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
        const QString path = output + "/simulation-menu.png";
        if (screen.save(path, "PNG")) {
            std::printf("%s\n", qPrintable(path));
        } else {
            ++failures;
        }
        menu->hide();
        SimulationWindow->menuBar()->setActiveAction(nullptr);
    }

    SimulationWindow->TasksViewEnter();
    auto* agents = control<QTableWidget>("CurrentTasksMatrix");
    for (int row = 1; row < agents->rowCount(); ++row) {
        if (agents->item(row, 0)->text().endsWith(QStringLiteral("worker"))) {
            agents->setCurrentCell(row, 0);
            break;
        }
    }
    SimulationWindow->refreshInspector();
    shoot(SimulationWindow, "inspector.png");
    SimulationWindow->DemographyViewEnter();
    shoot(SimulationWindow, "population.png");
    SimulationWindow->PlotViewEnter();
    shoot(SimulationWindow, "plot.png");
    SimulationWindow->SimulationTabEnter();
    return failures == 0 ? 0 : 1;
}
