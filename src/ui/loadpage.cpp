/*
 * Builds the page for opening an experiment and turns the choices made on it into the launcher's
 * state. Choosing an experiment sets the launcher's experiment name and lists its files; choosing
 * a file reads it through the launcher's manager and shows its settings, nest, demography and
 * time. The two steps must come in that order, because the files are looked up under the
 * experiment name. Start is passed on as a signal, and the launcher then reads the chosen
 * experiment and the name to run it under back from the page.
 */
#include "ui/loadpage.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSettings>
#include <QStringList>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "experiments/expmanager.h"
#include "text/system.h"
#include "text/textfile.h"
#include "ui/controls.h"
#include "ui/launcher.h"
#include "ui/launcherparts.h"
#include "ui/qtsinks.h"
#include "ui/settingsgroup.h"

namespace {

// Where the experiment chosen last is remembered.
const char* const experimentKey = "launcher/experiment";

}  // namespace

// Stores the launcher without using it: the pages are built inside the launcher's constructor,
// before its manager exists.
TLoadPage::TLoadPage(TLauncher& launcher, QWidget* parent) : QWidget(parent), launcher(launcher) {
    setObjectName(QStringLiteral("LoadTab"));

    Load_ExpList = choiceList(QStringLiteral("Load_ExpList"), QStringLiteral("Choose an experiment"));
    // activated comes from the user's choice and not from setCurrentIndex. Filling a list
    // therefore loads nothing, and code that chooses an entry has to call the change handler
    // itself.
    connect(Load_ExpList, &QComboBox::activated, this, &TLoadPage::Load_ExpListChange);
    Load_FileList = choiceList(QStringLiteral("Load_FileList"), QStringLiteral("Choose an experiment file"));
    connect(Load_FileList, &QComboBox::activated, this, &TLoadPage::Load_FileListChange);

    QPlainTextEdit* speciesNameBox =
        memo(QStringLiteral("Load_SpeciesNameBox"), QStringLiteral("(Species name and comment)"), 46);
    Load_ExpTimeElapsed =
        memo(QStringLiteral("Load_ExpTimeElapsed"), QStringLiteral("(Time elapsed in \nthe experiment)"), 110);
    Load_ExpDemography = memo(QStringLiteral("Load_ExpDemography"), QStringLiteral("(Demography of \nagents)"), 110);

    Launch_NestBitmap = new QLabel;
    Launch_NestBitmap->setObjectName(QStringLiteral("Launch_NestBitmap"));
    QScrollArea* preview = previewArea(QStringLiteral("Launch_NestScroll"), Launch_NestBitmap, 230);

    Load_RunBtn = launcherButton(QStringLiteral("Load_RunBtn"), QStringLiteral("Start"), QStringLiteral(":/orlix/images/start.png"));
    Load_RunBtn->setToolTip(QStringLiteral("Open the experiment at the chosen file, with these settings"));
    connect(Load_RunBtn, &QToolButton::clicked, this, &TLoadPage::start);

    auto* choice = new QGroupBox(QStringLiteral("Experiment"));
    auto* choiceLayout = new QGridLayout(choice);
    choiceLayout->addWidget(Load_ExpList, 0, 0, 1, 2);
    choiceLayout->addWidget(Load_FileList, 1, 0, 1, 2);
    choiceLayout->addWidget(speciesNameBox, 2, 0, 1, 2);
    choiceLayout->addWidget(Load_ExpTimeElapsed, 3, 0);
    choiceLayout->addWidget(Load_ExpDemography, 3, 1);
    choiceLayout->setRowStretch(4, 1);
    auto* nest = new QGroupBox(QStringLiteral("Nest"));
    auto* nestLayout = new QVBoxLayout(nest);
    nestLayout->addWidget(preview);

    auto* top = new QHBoxLayout;
    top->addWidget(choice, 1);
    top->addWidget(nest, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(Load_RunBtn);

    group = new TSettingsGroup(QStringLiteral("Load_"), nullptr);
    pageLayout(this, top, group, bottom);
}

// Skips the "." and ".." that listFiles puts first: ".", "..", "colony" leaves "colony". The min
// covers a missing EXP folder, where the list is empty and skipping two would run past its end.
void TLoadPage::fillExperimentList() {
    TStringList names = TLauncher::listFiles("EXP\\*.*", true);
    fillSorted(Load_ExpList, TStringList(names.begin() + std::min<size_t>(2, names.size()), names.end()));
}

// Lists the folder of launcher.expName, not of the entry shown, so the two must agree before the
// call.
void TLoadPage::fillFileList() { fillSorted(Load_FileList, TLauncher::listFiles("EXP\\" + launcher.expName + "\\*.EXP")); }

void TLoadPage::refillLists() {
    refillKeeping({Load_ExpList}, [this] { fillExperimentList(); });
    // expName can differ from the entry shown, for instance after a Start under a new name.
    // Refilling then would put another experiment's files under this entry, so the file list is
    // left as it is.
    if (Load_ExpList->currentIndex() >= 0 && TLauncher::comboText(Load_ExpList) == launcher.expName &&
        launcher.experimentExists()) {
        refillKeeping({Load_FileList}, [this] { fillFileList(); });
    }
}

void TLoadPage::chooseExperiment(const std::string& name, const std::string& fileName) {
    auto choose = [](QComboBox* list, const std::string& entry) {
        // MatchFixedString ignores case, so "Colony" finds "colony". A name not found gives -1,
        // which leaves no entry chosen.
        int index = list->findText(qText(entry), Qt::MatchFixedString);
        list->setCurrentIndex(index);
        if (index < 0) list->setEditText(qText(entry));
    };
    choose(Load_ExpList, name);
    // Has to run before the file is chosen: it clears the file list and fills it for the new
    // experiment.
    Load_ExpListChange();
    choose(Load_FileList, fileName);
    Load_FileListChange();
}

// An experiment whose folder has gone since is not found, and nothing is chosen. The file is left
// for the user to choose.
void TLoadPage::chooseRememberedExperiment() {
    const int remembered = Load_ExpList->findText(QSettings().value(experimentKey).toString());
    if (remembered >= 0) {
        Load_ExpList->setCurrentIndex(remembered);
        Load_ExpListChange();
    }
}

std::string TLoadPage::chosenExperiment() const { return TLauncher::comboText(Load_ExpList); }

std::string TLoadPage::nameToRunUnder() const { return stdText(group->experimentName()); }

void TLoadPage::Load_ExpListChange() {
    // currentText and not comboText, so that the prompt of an empty choice is not taken for a
    // name. It is set first because experimentExists and fillFileList below both read it.
    launcher.expName = stdText(Load_ExpList->currentText());
    QSettings().setValue(experimentKey, Load_ExpList->currentText());
    // Nothing of the experiment chosen before stays: its files, its file, the name it would run under.
    Load_FileList->clear();
    launcher.expFileName.clear();
    // With the box holding the chosen name, Start runs the experiment in its own folder; it
    // becomes a copy when the user types another name.
    group->setExperimentName(Load_ExpList->currentText());
    if (launcher.experimentExists()) fillFileList();
}

void TLoadPage::Load_FileListChange() {
    launcher.expFileName = stdText(Load_FileList->currentText());
    // Nothing is read from disk until the name has the right extension, passes the name checks and
    // belongs to an existing file.
    if (!launcher.expFileChosen()) return;
    TExpManager& manager = *launcher.manager;
    // Errors are shown here because Qt calls this handler from its event loop, which exceptions
    // must not cross.
    try {
        TTextReader file =
            TTextReader::open(launcher.fullPath(launcher.expFileName), "EXP/" + launcher.expName + "/" + launcher.expFileName);
        // The file's settings go into the manager first, and settingsToPages then copies them from
        // there to the pages.
        manager.fileInManager(file);
        launcher.settingsToPages();
        // An experiment opened from a folder runs in that folder, whatever name its file was saved under.
        group->setExperimentName(Load_ExpList->currentText());
        // The reader has moved on while the manager read its settings, so it goes back to the
        // start for the nest.
        file.rewind();
        manager.reloadNest(file);
        // Draws the nest in force, so it has to follow reloadNest; earlier it would show the nest
        // from before.
        drawNestPreview(Launch_NestBitmap);
        TStringList demography = manager.peekDemography(file);
        QStringList lines;
        for (const std::string& token : demography) lines << qText(token);
        Load_ExpDemography->setPlainText(lines.join(QLatin1Char('\n')));
        // A day is 12000 cycles and an hour 500, as 24 * 500 = 12000. For 31000 cycles, 31000 /
        // 12000 gives 2 days, and 31000 / 500 = 62, with 62 % 24 = 14 hours; part hours are
        // dropped.
        int32_t time = manager.peekTime(file);
        Load_ExpTimeElapsed->setPlainText(QString::number(time) + QStringLiteral(" cycles \n(") +
                                          QString::number(time / 12000) + QStringLiteral(" days\n") +
                                          QString::number((time / 500) % 24) + QStringLiteral(" hours)"));
    } catch (const std::exception& error) {
        showErrorBox(error);
    }
}
