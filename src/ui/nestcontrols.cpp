/*
 * Runs the nest editor's tool bar and writes the edited nest to disk. Clicks and list choices only
 * leave as signals, so loading a nest and editing places are up to whoever listens. Saving is done
 * here by saveNest(), which narrows the chosen path down step by step before it writes anything,
 * then refills the list and selects the saved file.
 */
#include "ui/nestcontrols.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QToolButton>
#include <algorithm>

#include "experiments/nestfile.h"
#include "kernel/simulation.h"
#include "text/system.h"
#include "text/textfile.h"
#include "ui/controls.h"
#include "ui/launcher.h"
#include "ui/qtsinks.h"

TNestCreationControls::TNestCreationControls(QWidget* parent)
    : TModeBar(QStringLiteral("NestCreationControls"), QStringLiteral("Nest creation"), true, parent) {
    Create_NestList = choiceList(QStringLiteral("Create_NestList"), QStringLiteral("Choose a nest"));
    Create_NestList->setMinimumWidth(180);
    // The signal activated comes only from a choice by the user. fillNestList() and showNest() can
    // therefore change the current entry without loading a nest.
    connect(Create_NestList, &QComboBox::activated, this, &TNestCreationControls::nestChosen);
    addWidget(Create_NestList);
    addSeparator();

    nestToolGroup = new QButtonGroup(this);
    nestToolGroup->setExclusive(true);
    const struct {
        const char* caption;
        const char* name;
        const char* icon;
        const char* tip;
    } tools[] = {{"Obstacle", "ObstacleBtn", "obstacle", "Click places to wall them"},
                 {"Blank", "BlankBtn", "blank", "Click places to make them free"},
                 {"Food Location", "FoodLocationBtn", "foodlocation", "Click places to put food sources there"},
                 {"Humidity", "HumidityBtn", "humidity", "Click places to put humidity sources there"},
                 {"Light", "LightBtn", "light", "Click places to put light sources there"},
                 {"Outside", "OutsideBtn", "outside", "Click places to open them to the outside"}};
    for (const auto& tool : tools) {
        QToolButton* button = toolButton(QLatin1String(tool.name), QLatin1String(tool.caption),
                                         QStringLiteral(":/orlix/images/%1.png").arg(QLatin1String(tool.icon)));
        button->setToolTip(QLatin1String(tool.tip));
        button->setCheckable(true);
        nestToolGroup->addButton(button);
        addWidget(button);
        // The tool's identity is taken from the button's text with the blanks removed: "Food
        // Location" is sent as "FoodLocation". A changed caption thus changes what listeners
        // receive. The signal clicked is used rather than toggled, so clearTool() sends nothing.
        connect(button, &QToolButton::clicked, this, [this, button] {
            std::string caption = button->text().toStdString();
            caption.erase(std::remove(caption.begin(), caption.end(), ' '), caption.end());
            emit toolChosen(caption);
        });
    }
    addSeparator();
    SaveNestBtn = toolButton(QStringLiteral("SaveNestBtn"), QStringLiteral("Save"), QStringLiteral(":/orlix/images/save.png"));
    ExitNestBtn = toolButton(QStringLiteral("ExitNestBtn"), QStringLiteral("Exit"), QStringLiteral(":/orlix/images/exit.png"));
    SaveNestBtn->setToolTip(QStringLiteral("Save the nest in a file of NESTS"));
    ExitNestBtn->setToolTip(QStringLiteral("Leave the nest editor for the launcher"));
    addWidget(SaveNestBtn);
    addWidget(ExitNestBtn);
    connect(SaveNestBtn, &QToolButton::clicked, this, &TNestCreationControls::saveClicked);
    connect(ExitNestBtn, &QToolButton::clicked, this, &TNestCreationControls::exitClicked);

    // The dialog belongs to the window, over which it opens.
    SaveNestDlg = new QFileDialog(parent, QStringLiteral("Save the nest"));
    SaveNestDlg->setObjectName(QStringLiteral("SaveNestDlg"));
    SaveNestDlg->setAcceptMode(QFileDialog::AcceptSave);
    SaveNestDlg->setDefaultSuffix(QStringLiteral("nst"));
    SaveNestDlg->setNameFilter(QStringLiteral("Orlix nest (*.nst)"));
    SaveNestDlg->setOption(QFileDialog::DontUseNativeDialog);
    // Whether an existing file may be replaced is asked once the file is known to be a nest.
    SaveNestDlg->setOption(QFileDialog::DontConfirmOverwrite);
}

// Rebuilds the list from the folder, which also drops the current choice. A caller that wants an
// entry to stay selected must call showNest() afterwards.
void TNestCreationControls::fillNestList() {
    Create_NestList->clear();
    for (const std::string& name : TLauncher::listFiles("NESTS\\*.NST")) {
        Create_NestList->addItem(QString::fromStdString(name));
    }
    // A combo box may select its first entry while it is filled, so the choice is taken back at
    // the end.
    Create_NestList->setCurrentIndex(-1);
}

std::string TNestCreationControls::chosenNest() const { return Create_NestList->currentText().toStdString(); }

void TNestCreationControls::showNest(const QString& file) {
    // findText() compares exactly, upper and lower case included, and gives -1 when nothing
    // matches, which setCurrentIndex() takes as no choice.
    Create_NestList->setCurrentIndex(Create_NestList->findText(file));
}

void TNestCreationControls::clearTool() {
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // for the loop and put back for the next click.
    nestToolGroup->setExclusive(false);
    for (QAbstractButton* button : nestToolGroup->buttons()) button->setChecked(false);
    nestToolGroup->setExclusive(true);
}

bool TNestCreationControls::isNestFile(const std::string& path) {
    // A nest file's first record is its size record, and it holds no record of an experiment file.
    try {
        TTextReader file = TTextReader::open(path);
        std::string line;
        bool sized = false;
        bool first = true;
        while (file.readLine(line)) {
            const std::string keyword = keywordOf(line);
            // Blank lines and comment lines count neither as the first record nor as content. The
            // keyword is tested first because front() needs a line that is not empty.
            if (keyword.empty() || line.front() == '/') continue;
            if (first && keyword != "nest") return false;
            first = false;
            sized = true;
            // One such record anywhere makes it an experiment or species file, so the reading goes
            // on to the end even after a good first record.
            if (keyword == "global" || keyword == "manager" || keyword == "species") return false;
        }
        // Still false for a file that is empty or holds only comments.
        return sized;
    } catch (const std::exception&) {
        // A file that cannot be opened or read counts as no nest, so saveNest() refuses to replace
        // it.
        return false;
    }
}

// The checks run from the path to the file: extension, folder, kind of an existing file, the
// user's consent. Each refusal returns before a writer exists, so the disk is left as it was.
bool TNestCreationControls::saveNest() {
    const QString nests = QString::fromStdString(programPath("NESTS"));
    SaveNestDlg->setDirectory(nests);
    if (SaveNestDlg->exec() != QDialog::Accepted || SaveNestDlg->selectedFiles().isEmpty()) return false;
    QString path = SaveNestDlg->selectedFiles().first();
    // Nests are nest files of NESTS only: another folder or a file of another kind is never written.
    if (QFileInfo(path).suffix().compare(QStringLiteral("nst"), Qt::CaseInsensitive) != 0) path += QStringLiteral(".nst");
    // Built after the extension is added, so that the checks below look at the name really
    // written: "home.txt" has become "home.txt.nst" by now.
    const QFileInfo target(path);
    // Canonical paths resolve links and "..", so two spellings of the same folder compare equal.
    if (target.absoluteDir().canonicalPath() != QDir(nests).canonicalPath()) {
        showWarning("Nests are saved in the NESTS folder only: " + path.toStdString() + " is not saved");
        return false;
    }
    if (target.exists()) {
        if (!isNestFile(path.toStdString())) {
            showWarning(target.fileName().toStdString() + " is not a nest file: it is not replaced");
            return false;
        }
        if (!askConfirmation("The nest " + target.fileName().toStdString() + " already exists. Replace it ?")) {
            return false;
        }
    }
    try {
        // The codes and sources are gathered before the writer is opened: if this fails, no file
        // has been started.
        simulation->exportCodes(nestCodes);
        collectSources();
        TTextWriter file(path.toStdString(), TTextWriter::Mode::atomic);
        fileOutNest(file, true);
        // Closed inside the try block, so that an error raised while finishing the file also
        // reaches the error box and makes the save fail.
        file.close();
    } catch (const std::exception& error) {
        showErrorBox(error);
        return false;
    }
    // Refilling comes first, since it brings the new file into the list and clears the choice that
    // showNest() then sets.
    fillNestList();
    showNest(QFileInfo(path).fileName());
    return true;
}
