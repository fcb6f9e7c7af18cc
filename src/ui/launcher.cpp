/*
 * Builds the launcher window and carries the user's choices from its pages to the simulation
 * window. The header's tab bar and the page stack share one index, which showPage keeps in step.
 * The pages and the launcher work on the same names of experiment, experiment file, species and
 * nest, and the two Start slots check those names before anything is run. A Start then moves the
 * page's settings into the manager, creates or loads the experiment and hands over to
 * SimulationWindow through presentAfter. The manager must exist before settings are exchanged, and
 * the experiment name must be set before an experiment file's path is asked for.
 */
#include "ui/launcher.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <filesystem>

#include "experiments/expmanager.h"
#include "experiments/startup.h"
#include "text/errors.h"
#include "text/system.h"
#include "ui/aboutpage.h"
#include "ui/createpage.h"
#include "ui/editpage.h"
#include "ui/launcherparts.h"
#include "ui/loadpage.h"
#include "ui/qtsinks.h"
#include "ui/settingsgroup.h"
#include "ui/simulationwindow.h"
#include "ui/windowmenus.h"

// closeEvent's callback goes through this pointer, so it has to point at the living launcher while
// a colony is being stopped.
TLauncher* Launcher = nullptr;

namespace {

const char* const positionKey = "launcher/position";

// The extension of a file name, from its last "." on, lower-cased; empty when it has none.
std::string extensionOf(const std::string& fileName) {
    // A dot inside a folder name does not count: in "a.b/c" the dot at 1 lies before the separator
    // at 3, so the result is empty, while "seed.EXP" gives ".exp".
    size_t dot = fileName.find_last_of('.');
    size_t separator = fileName.find_last_of("/\\");
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) return {};
    return lowerCase(fileName.substr(dot));
}

// The busy cursor for the time of a Start; put back however the Start ends.
class TBusyCursor {
public:
    // Qt keeps override cursors on a stack, so each set needs exactly one restore; a copy of this
    // object would restore twice, which is why copying is deleted. When a Start throws, unwinding
    // restores the cursor before presentAfter shows the error.
    TBusyCursor() { QApplication::setOverrideCursor(Qt::BusyCursor); }
    ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

}  // namespace

TLauncher::TLauncher(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Launcher"));
    setWindowTitle(QStringLiteral("Orlix"));
    setWindowIcon(QIcon(QStringLiteral(":/orlix/images/orlix.png")));
    // CustomizeWindowHint drops the default title bar buttons, so the window gets the title and
    // the close button listed here, without minimize or maximize.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    ExitBtn = launcherButton(QStringLiteral("ExitBtn"), QStringLiteral("Exit"), QStringLiteral(":/orlix/images/exit.png"));
    ExitBtn->setToolTip(QStringLiteral("End Orlix (Ctrl+Q)"));
    AboutBtn = launcherButton(QStringLiteral("AboutBtn"), QStringLiteral("Orlix"), QStringLiteral(":/orlix/images/orlix.png"));
    AboutBtn->setToolTip(QStringLiteral("Back to the first page"));
    // Both buttons share one slot, which tells them apart by sender().
    connect(ExitBtn, &QToolButton::clicked, this, &TLauncher::LauncherBtnClick);
    connect(AboutBtn, &QToolButton::clicked, this, &TLauncher::LauncherBtnClick);

    ControleDesTabBar = new QTabBar;
    ControleDesTabBar->setObjectName(QStringLiteral("ControleDesTabBar"));
    ControleDesTabBar->setDrawBase(false);
    ControleDesTabBar->setExpanding(false);
    // The first page has no tab of its own: a hidden tab stands for it, so that no other tab looks chosen.
    ControleDesTabBar->addTab(QString());
    // The tabs must stand in the same order as the pages added to ControleDesTab below, because
    // one index serves both. The doubled "&&" shows as a single ampersand; one alone would mark a
    // shortcut letter.
    ControleDesTabBar->addTab(QIcon(QStringLiteral(":/orlix/images/open.png")), QStringLiteral("Open an Experiment"));
    ControleDesTabBar->addTab(QIcon(QStringLiteral(":/orlix/images/create.png")), QStringLiteral("Create an Experiment"));
    ControleDesTabBar->addTab(QIcon(QStringLiteral(":/orlix/images/species.png")), QStringLiteral("Edit Species && Nest"));
    ControleDesTabBar->setTabVisible(0, false);
    // tabBarClicked comes from the mouse and not from setCurrentIndex, so showPage does not call
    // itself again through it. A click beside the tabs gives -1, which the test drops.
    connect(ControleDesTabBar, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index >= 1) showPage(index);
    });

    ControleDesTab = new QStackedWidget;
    ControleDesTab->setObjectName(QStringLiteral("ControleDesTab"));
    ControleDesTab->setFrameShape(QFrame::StyledPanel);
    // The order of these addWidget calls fixes the page numbers that showPage takes; the stack
    // also becomes the owner of the pages.
    ControleDesTab->addWidget(new TAboutPage);
    loadPage = new TLoadPage(*this);
    ControleDesTab->addWidget(loadPage);
    createPage = new TCreatePage(*this);
    ControleDesTab->addWidget(createPage);
    editPage = new TEditPage;
    ControleDesTab->addWidget(editPage);
    connect(loadPage, &TLoadPage::start, this, &TLauncher::closeAndRunLoading);
    connect(createPage, &TCreatePage::start, this, &TLauncher::closeAndRunCreation);
    connect(editPage, &TEditPage::editSpecies, this, &TLauncher::BitBtn1Click);
    connect(editPage, &TEditPage::editNest, this, &TLauncher::BitBtn2Click);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(AboutBtn);
    header->addSpacing(8);
    header->addWidget(ControleDesTabBar, 0, Qt::AlignBottom);
    header->addStretch(1);
    header->addWidget(ExitBtn);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 10);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addWidget(ControleDesTab, 1);

    CreateProgress = std::make_unique<TProgressWindow>(this);
    // Comes after the pages are built and connected, since it fills their lists and writes
    // settings into them.
    FormCreate();

    // At least 900 by 680, in each direction on its own: a hint of 950 by 600 gives 950 by 680.
    // The size is fixed before the move because the default position below is worked out from
    // rect().
    setFixedSize(sizeHint().expandedTo(QSize(900, 680)));
    if (QScreen* screen = QApplication::primaryScreen()) {
        QRect area = screen->availableGeometry();
        // Without a saved position the window is centred: on a free area of 1920 by 1040 at the
        // origin, a 900 by 680 window goes to (959, 519) - (449, 339) = (510, 180).
        move(QSettings().value(positionKey, area.center() - rect().center()).toPoint());
    }

    // Each shortcut is a child of the launcher and is deleted with it. Ctrl+Q goes through
    // close(), so it gets the same treatment of a running colony as the Exit button.
    auto key = [this](const QKeySequence& keys, auto action) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, action);
    };
    key(QKeySequence::Open, [this] { showPage(1); });
    key(QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { close(); });
    key(QKeySequence::HelpContents, [this] { showAboutBox(this); });
}

// Defined here and not in the header, where TExpManager and TProgressWindow are only declared: the
// unique_ptr members need the complete types to delete them.
TLauncher::~TLauncher() = default;

void TLauncher::showPage(int page) {
    ControleDesTab->setCurrentIndex(page);
    ControleDesTabBar->setCurrentIndex(page);
}

int TLauncher::currentPage() const { return ControleDesTab->currentIndex(); }

// The prompt comes back looking like any entry, so a caller has to check the result before using
// it as a name.
std::string TLauncher::comboText(const QComboBox* combo) {
    if (combo->currentIndex() < 0) return stdText(combo->placeholderText());
    return stdText(combo->currentText());
}

// The order matters: the experiment list is filled before the remembered experiment is looked up
// in it, and the manager is made before settingsToPages reads from it.
void TLauncher::FormCreate() {
    showPage(0);
    loadPage->fillExperimentList();
    createPage->fillSpeciesAndNestLists();
    manager = std::make_unique<TExpManager>();
    // The pointer is tested when the manager calls back, not now, so the launcher can be built
    // before the simulation window.
    manager->preparePicture = [] {
        if (SimulationWindow != nullptr) SimulationWindow->attachPicture();
    };
    settingsToPages();
    // The experiment chosen last time is chosen again, as the user chooses it, and its files are listed.
    loadPage->chooseRememberedExperiment();
    QString species = qText(programPath("SPECIES"));
    editPage->browseFolder(QDir(species).exists() ? species : qText(programDir));
}

void TLauncher::LauncherBtnClick() {
    if (sender() == ExitBtn) {
        close();
    } else {
        showPage(0);
    }
}

void TLauncher::Button1Click() { close(); }

// Covers closing as well as handing over to another window, since both hide the launcher. pos()
// counts the window frame as move() does, so the position comes back without drifting.
void TLauncher::hideEvent(QHideEvent* event) {
    QSettings().setValue(positionKey, pos());
    QWidget::hideEvent(event);
}

void TLauncher::closeEvent(QCloseEvent* event) {
    // Closing the launcher ends the program; a colony still running is paused first.
    if (SimulationWindow != nullptr && SimulationWindow->isRunning()) {
        // The close in progress is refused, and the callback asks for a new one once the colony
        // has stopped; that one comes through this handler again and reaches quit().
        SimulationWindow->stopAndThen([] { Launcher->close(); });
        event->ignore();
        return;
    }
    event->accept();
    QCoreApplication::quit();
}

void TLauncher::showEvent(QShowEvent* event) {
    // Files saved in the species browser or the nest editor since the lists were filled are offered.
    refillLists();
    QWidget::showEvent(event);
}

// Splits the pattern at its last separator: "NESTS\*.NST" gives the folder "NESTS\" and the mask
// "*.NST". A pattern without a separator searches programDir itself. The names come back without
// their folder.
TStringList TLauncher::listFiles(const std::string& pattern, bool foldersOnly) {
    size_t separator = pattern.find_last_of("\\/");
    std::string folder = separator == std::string::npos ? std::string() : pattern.substr(0, separator + 1);
    std::string mask = separator == std::string::npos ? pattern : pattern.substr(separator + 1);
    QDir dir(qText(folder.empty() ? programDir : programPath(folder)));
    // The masks match as the system's folder search does: "*.*" also takes names without an extension.
    auto expression = [](const std::string& text) {
        // The converted wildcard is anchored, so it has to match the whole name; "*.NST" takes
        // "round.nst" but not "round.nst.bak".
        return QRegularExpression(QRegularExpression::wildcardToRegularExpression(qText(text)),
                                  QRegularExpression::CaseInsensitiveOption);
    };
    QRegularExpression wildcard = expression(mask);
    // For "*.*" the bare mask is "*", which takes "README"; for "seed.*" it is "seed", which takes
    // a file of just that name.
    bool anyExtension = mask.size() >= 2 && mask.compare(mask.size() - 2, 2, ".*") == 0;
    QRegularExpression bare = expression(anyExtension ? mask.substr(0, mask.size() - 2) : mask);
    TStringList names;
    // A missing folder gives an empty list, without even "." and "..", so callers that skip those
    // two must check the size first.
    if (!dir.exists()) return names;
    QDir::Filters filters = foldersOnly ? (QDir::Dirs | QDir::NoDotAndDotDot) : QDir::Files;
    if (foldersOnly) {
        names.push_back(".");
        names.push_back("..");
    }
    // Hidden entries are included and the order is left open; sorting is up to the caller, as
    // fillSorted does.
    for (const QString& entry : dir.entryList(filters | QDir::Hidden, QDir::Unsorted)) {
        if (wildcard.match(entry).hasMatch() || (anyExtension && bare.match(entry).hasMatch())) {
            names.push_back(stdText(entry));
        }
    }
    return names;
}

// The extension alone decides the folder, without regard to case. With expName "colony",
// "seed.exp" becomes EXP\colony\seed.exp under the program folder, so expName has to be right
// before the call. Other extensions stay directly in the program folder.
std::string TLauncher::fullPath(const std::string& fileName) const {
    std::string extension = extensionOf(fileName);
    if (extension == ".spc") return programPath("SPECIES\\" + fileName);
    if (extension == ".nst") return programPath("NESTS\\" + fileName);
    if (extension == ".exp") return programPath("EXP\\" + expName + "\\" + fileName);
    return programPath(fileName);
}

bool TLauncher::speciesChosen() const {
    return extensionOf(speciesFileName) == ".spc" && isSafeName(speciesFileName) && fileExists(fullPath(speciesFileName));
}

bool TLauncher::nestChosen() const {
    return extensionOf(nestFileName) == ".nst" && isSafeName(nestFileName) && fileExists(fullPath(nestFileName));
}

// The experiment name is checked as well as the file name because fullPath builds the folder from
// it.
bool TLauncher::expFileChosen() const {
    return extensionOf(expFileName) == ".exp" && isSafeName(expFileName) && isSafeName(expName) &&
           fileExists(fullPath(expFileName));
}

// What counts is seed.exp, not the folder: a folder without it is no experiment. A name with an
// extension, such as "colony.old", gives false too.
bool TLauncher::experimentExists() const {
    debugLog("Dir: " + programDir + "EXP/" + expName);
    return extensionOf(expName).empty() && isSafeName(expName) &&
           fileExists(programPath("EXP\\" + expName + "\\seed.exp"));
}

void TLauncher::fillExperimentList() { loadPage->fillExperimentList(); }

void TLauncher::refillLists() {
    loadPage->refillLists();
    createPage->refillLists();
}

void TLauncher::chooseExperiment(const std::string& name, const std::string& fileName) {
    showPage(1);
    loadPage->chooseExperiment(name, fileName);
}

void TLauncher::settingsFromCreatePage() { createPage->settings().settingsTo(*manager); }

void TLauncher::settingsFromLoadPage() { loadPage->settings().settingsTo(*manager); }

// Both pages show the one manager's settings, so opening an experiment file changes the creation
// page as well.
void TLauncher::settingsToPages() {
    loadPage->settings().settingsFrom(*manager);
    createPage->settings().settingsFrom(*manager);
    // The name box's change handler runs as when its text is set, even to the same text.
    createPage->Create_ExpNameBoxChange();
}

// The question is put only when the experiment exists; otherwise the answer is true at once.
bool TLauncher::confirmOverwrite() { return !experimentExists() || manager->confirmRecreation(expName); }

// The choices are checked before presentAfter, so a missing one costs a warning and changes
// nothing. The untouched name box, holding noExperimentName, counts as empty.
void TLauncher::closeAndRunCreation() {
    if (!speciesChosen()) {
        showWarning("You must select a valid species first");
        return;
    }
    if (!nestChosen()) {
        showWarning("You must select a valid nest first");
        return;
    }
    if (expName.empty() || expName == noExperimentName) {
        showWarning("You must enter an experiment name");
        return;
    }
    presentAfter([this] {
        // Must precede confirmOverwrite: experimentExists is also false for a name that isSafeName
        // refuses, so such a name would pass there without a question. The throw ends in
        // presentAfter's error box.
        checkSafeName(expName, "experiment name");
        if (!confirmOverwrite()) return false;
        TBusyCursor busy;
        // The settings go into the manager before createExperiment, so that the new experiment is
        // made with what the page shows.
        settingsFromCreatePage();
        expManager = manager.get();
        manager->createExperiment(fullPath(speciesFileName), fullPath(nestFileName));
        warnWithoutOwnClasses("SPECIES/" + speciesFileName);
        SimulationWindow->creating = true;
        SimulationWindow->attachPicture();
        SimulationWindow->enterCreation();
        return true;
    });
}

// With "colony" chosen and "colony2" in the name box, colony's seed.exp is copied to EXP/colony2
// and run from there, whichever file was chosen. With equal names nothing is copied and the chosen
// file is loaded.
void TLauncher::closeAndRunLoading() {
    presentAfter([this] {
        const std::string oldName = loadPage->chosenExperiment();
        // An empty name box names no other experiment: the chosen one runs under its own name.
        std::string newName = loadPage->nameToRunUnder();
        if (newName.empty()) newName = oldName;
        // What runs is the experiment the page shows, whatever an earlier Start or the creation page set.
        expName = oldName;
        if (newName != oldName) {
            if (!askConfirmation("Save this experiment under the name \"" + newName + "\" ?")) return false;
            checkSafeName(newName, "experiment name");
            // confirmOverwrite asks about expName, so the new name is put in first and taken back
            // when the user refuses.
            expName = newName;
            if (!confirmOverwrite()) {
                expName = oldName;
                return false;
            }
            checkSafeName(oldName, "experiment name");
            std::string folder = TExpManager::experimentFolder(expName);
            std::error_code failure;
            // A folder that is already there is not a failure here; overwriting an existing
            // experiment was confirmed above.
            std::filesystem::create_directories(folder, failure);
            if (failure) throw EInOutError("EXP/" + expName, "cannot create the folder: " + failure.message());
            manager->holdExperiment(expName);
            std::filesystem::copy_file(programPath("EXP\\" + oldName + "\\seed.exp"), folder + "/seed.exp",
                                       std::filesystem::copy_options::overwrite_existing, failure);
            if (failure) throw EInOutError("EXP/" + oldName + "/seed.exp", "cannot copy: " + failure.message());
            expFileName = "seed.exp";
        }
        // Tested after the renaming, so the check looks at the folder and file that will really be
        // loaded.
        if (!expFileChosen()) {
            showWarning("The name of the experiment file is not correct !");
            return false;
        }
        TBusyCursor busy;
        settingsFromLoadPage();
        // The experiment runs under the name it was given here, or in its own folder when the box is empty.
        manager->name = expName;
        expManager = manager.get();
        manager->loadExperiment(expName, expFileName);
        warnWithoutOwnClasses("EXP/" + expName + "/" + expFileName);
        SimulationWindow->creating = false;
        SimulationWindow->enterRunMode();
        return true;
    });
}

// A preparation that gives false has already dealt with the user, so the launcher just stays open.
// The progress window is closed ahead of the error box so that a failed Start does not leave it
// standing.
void TLauncher::presentAfter(const std::function<bool()>& prepare) {
    try {
        if (!prepare()) return;
        hide();
        SimulationWindow->present();
    } catch (const std::exception& error) {
        CreateProgress->close();
        showErrorBox(error);
    }
}

void TLauncher::BitBtn1Click() {
    hide();
    if (speciesBrowser != nullptr) speciesBrowser->show();
}

void TLauncher::BitBtn2Click() {
    // The flag is set before enterNestEditor and cleared again if that throws. The launcher hides
    // only after success, so after an error the user is still in it.
    SimulationWindow->editingNest = true;
    try {
        SimulationWindow->enterNestEditor();
    } catch (const std::exception& error) {
        SimulationWindow->editingNest = false;
        showErrorBox(error);
        return;
    }
    hide();
    SimulationWindow->present();
}
