/*
 * Lets the user put together a new experiment from a species file, a nest file and a short name.
 * The choices live in the launcher: each change handler stores its own there and then decides
 * afresh whether Start shows, so the three can be made in whichever order. A chosen file is read
 * at once to show what it holds. The length limit of the name is kept at two points, before a
 * typed key reaches the box and after an edit that came by another way. Start only sends a signal;
 * the world is not built here.
 */
#include "ui/createpage.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStringList>
#include <QToolButton>
#include <QVBoxLayout>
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

// The longest name of a new experiment.
constexpr qsizetype longestName = 8;

}  // namespace

TCreatePage::TCreatePage(TLauncher& launcher, QWidget* parent) : QWidget(parent), launcher(launcher) {
    setObjectName(QStringLiteral("CreateTab"));

    Create_SpeciesList = choiceList(QStringLiteral("Create_SpeciesList"), QStringLiteral("Choose a species"));
    // QComboBox sends activated for a choice of the user, not when the program fills the list or
    // sets its entry, so a refill does not run the handler.
    connect(Create_SpeciesList, &QComboBox::activated, this, &TCreatePage::Create_SpeciesListChange);
    Create_SpeciesNameBox =
        memo(QStringLiteral("Create_SpeciesNameBox"), QStringLiteral("(Species name and comment)"), 46);
    Create_SpeciesTypesBox = memo(QStringLiteral("Create_SpeciesTypesBox"), QStringLiteral("(Types of agents)"), 110);
    Create_SpeciesTypesBox->setMinimumHeight(110);
    // Lifts the upper bound of the height, so that the stretch given in the layout below can let
    // the list of types grow.
    Create_SpeciesTypesBox->setMaximumHeight(QWIDGETSIZE_MAX);

    Create_NestList = choiceList(QStringLiteral("Create_NestList"), QStringLiteral("Choose a nest"));
    connect(Create_NestList, &QComboBox::activated, this, &TCreatePage::Create_NestListChange);
    NestBitmap = new QLabel;
    NestBitmap->setObjectName(QStringLiteral("NestBitmap"));
    QScrollArea* preview = previewArea(QStringLiteral("NestScroll"), NestBitmap, 180);

    Create_ExpNameBox = new QLineEdit;
    Create_ExpNameBox->setObjectName(QStringLiteral("Create_ExpNameBox"));
    // The filter sees a key before the line edit does, which is what lets a refused key leave the
    // text untouched.
    Create_ExpNameBox->installEventFilter(this);
    // textChanged also follows changes made by the program and the undo below, so the launcher's
    // name keeps in step with the box.
    connect(Create_ExpNameBox, &QLineEdit::textChanged, this, &TCreatePage::Create_ExpNameBoxChange);
    // What is pasted or dropped into the box keeps to the limit too: a text grown beyond it is refused.
    connect(Create_ExpNameBox, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text.size() <= longestName) return;
        Create_ExpNameBox->undo();
        // Warns only when the undo has made the text shorter, that is, when something was really
        // taken back.
        if (Create_ExpNameBox->text().size() < text.size()) showWarning("8 characters max. !");
    });

    Create_RunBtn =
        launcherButton(QStringLiteral("Create_RunBtn"), QStringLiteral("Start"), QStringLiteral(":/orlix/images/start.png"));
    Create_RunBtn->setToolTip(QStringLiteral("Build the new experiment's world and drop its first agents"));
    Create_RunBtn->hide();
    connect(Create_RunBtn, &QToolButton::clicked, this, &TCreatePage::start);

    auto* speciesGroup = new QGroupBox(QStringLiteral("Species"));
    auto* speciesLayout = new QVBoxLayout(speciesGroup);
    speciesLayout->addWidget(Create_SpeciesList);
    speciesLayout->addWidget(Create_SpeciesNameBox);
    speciesLayout->addWidget(Create_SpeciesTypesBox, 1);
    auto* nestGroup = new QGroupBox(QStringLiteral("Nest"));
    auto* nestLayout = new QVBoxLayout(nestGroup);
    nestLayout->addWidget(Create_NestList);
    nestLayout->addWidget(preview, 1);
    auto* top = new QHBoxLayout;
    top->addWidget(speciesGroup, 1);
    top->addWidget(nestGroup, 1);

    auto* nameRow = new QHBoxLayout;
    auto* nameLabel = new QLabel(QStringLiteral("Name of the experiment"));
    nameLabel->setBuddy(Create_ExpNameBox);
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(Create_ExpNameBox);
    nameRow->addStretch(1);
    nameRow->addWidget(Create_RunBtn);

    // The page's name box is the one of its settings group.
    group = new TSettingsGroup(QStringLiteral("Create_"), Create_ExpNameBox);
    pageLayout(this, top, group, nameRow);
}

void TCreatePage::fillSpeciesAndNestLists() {
    fillSorted(Create_SpeciesList, TLauncher::listFiles("SPECIES\\*.SPC"));
    fillSorted(Create_NestList, TLauncher::listFiles("NESTS\\*.NST"));
}

void TCreatePage::refillLists() {
    refillKeeping({Create_SpeciesList, Create_NestList}, [this] { fillSpeciesAndNestLists(); });
}

// The name is tested here at each call; the caller answers only for the other choices it needs.
// With species and nest chosen and an empty name Start stays hidden, and the first letter typed
// shows it. The launcher's noExperimentName counts as no name.
void TCreatePage::updateCreateRunBtn(bool otherChosen) {
    Create_RunBtn->setVisible(otherChosen && !launcher.expName.empty() && launcher.expName != noExperimentName);
}

void TCreatePage::Create_SpeciesListChange() {
    launcher.speciesFileName = stdText(Create_SpeciesList->currentText());
    if (launcher.speciesChosen()) {
        try {
            TTextReader file =
                TTextReader::open(launcher.fullPath(launcher.speciesFileName), "SPECIES/" + launcher.speciesFileName);
            Create_SpeciesNameBox->setPlainText(qText(launcher.manager->peekSpeciesName(file)));
            QStringList lines;
            for (const std::string& line : launcher.manager->peekClasses(file)) lines << qText(line);
            Create_SpeciesTypesBox->setPlainText(lines.join(QLatin1Char('\n')));
        } catch (const std::exception& error) {
            showErrorBox(error);
        }
    }
    // Only the nest is asked about, since this handler runs on the pick of a species; the nest's
    // handler does the reverse.
    updateCreateRunBtn(launcher.nestChosen());
}

void TCreatePage::Create_NestListChange() {
    launcher.nestFileName = stdText(Create_NestList->currentText());
    if (launcher.nestChosen()) {
        try {
            TTextReader file = TTextReader::open(launcher.fullPath(launcher.nestFileName), "NESTS/" + launcher.nestFileName);
            // Must come before the preview, which is handed only the label and so draws from the
            // nest the manager has just read.
            launcher.manager->reloadNest(file);
            drawNestPreview(NestBitmap);
        } catch (const std::exception& error) {
            showErrorBox(error);
        }
    }
    updateCreateRunBtn(launcher.speciesChosen());
}

void TCreatePage::Create_ExpNameBoxChange() {
    launcher.expName = stdText(Create_ExpNameBox->text());
    // A name typed last, after the species and the nest, shows the Start button as well.
    updateCreateRunBtn(launcher.speciesChosen() && launcher.nestChosen());
}

bool TCreatePage::Create_ExpNameBoxKeyPress(const QString& typed) {
    // Lets through keys that add no single printable character, such as the arrows with their
    // empty text or Backspace with its control character; otherwise a full box could not be
    // edited.
    if (typed.size() != 1 || !typed.at(0).isPrint()) return false;
    // The limit holds for the text as it would be after the key: a selection is replaced by it.
    const qsizetype after = Create_ExpNameBox->text().size() - Create_ExpNameBox->selectedText().size() + 1;
    // With 8 characters and 3 of them selected, a key gives 8 - 3 + 1 = 6 and passes; with nothing
    // selected it gives 9 and is refused.
    if (after > longestName) {
        showWarning("8 characters max. !");
        return true;
    }
    return false;
}

bool TCreatePage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Create_ExpNameBox && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Returning true ends the event here, so the line edit never receives the refused key.
        if (Create_ExpNameBoxKeyPress(key->text())) return true;
    }
    return QWidget::eventFilter(watched, event);
}
