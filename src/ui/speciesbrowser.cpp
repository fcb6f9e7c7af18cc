#include "ui/speciesbrowser.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

#include "experiments/expmanager.h"
#include "kernel/simulation.h"
#include "kernel/species.h"
#include "text/errors.h"
#include "text/system.h"
#include "text/textfile.h"
#include "ui/classdialog.h"
#include "ui/controls.h"
#include "ui/qtsinks.h"
#include "ui/stimuluseditor.h"
#include "ui/variableeditor.h"

// Filled by the first browser constructed; a later one finds it set and uses the same manager.
std::unique_ptr<TExpManager> speciesFileManager;

namespace {
const char* const geometryKey = "speciesBrowser/geometry";
}  // namespace

TSpeciesBrowser::TSpeciesBrowser(QWidget* parent) : QWidget(parent) {
    initBrowserResources();
    setObjectName("SpeciesBrowser");
    setWindowTitle("Task Browser");
    if (!species) species = std::make_unique<TSpecies>();
    if (!speciesFileManager) speciesFileManager = std::make_unique<TExpManager>();

    // Made before the editors because all three receive this one dialog in their constructors.
    NameDialog = new QInputDialog(this);
    NameDialog->setObjectName("NameDialog");
    NameDialog->setInputMode(QInputDialog::TextInput);
    NameDialog->setLabelText("Enter its name :");
    variables = new TVariableEditor(NameDialog);
    stimuli = new TStimulusEditor(NameDialog);
    tasks = new TTaskEditor(NameDialog);
    for (TItemEditor* editor : itemEditors()) connect(editor, &TItemEditor::modified, this, [this] { markSpecies(); });
    // A change in the list of variables makes the stimulus editor rebuild its insert lists, so the
    // two panels stay in step.
    connect(variables, &TItemEditor::itemsChanged, stimuli, &TStimulusEditor::refreshInsertLists);

    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    // The stretch factors share the width as 3 : 4 : 9, so the variables get 9/16 of it when no
    // minimum size interferes.
    top->addWidget(speciesPanel(), 3);
    top->addWidget(classesPanel(), 4);
    top->addWidget(variables, 9);
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(6);
    bottom->addWidget(stimuli, 1);
    bottom->addWidget(tasks, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    layout->addLayout(top, 0);
    // With stretch 0 above and 1 here, extra window height goes to the stimuli and tasks.
    layout->addLayout(bottom, 1);

    buildDialogs();
    // Needs ModifyClassBtn and the three editors to exist already, since it sets the state of all
    // of them. The browser starts with no class and its item lists disabled.
    showClass(nullptr, false);
    fillClassList();
    showSpeciesName();

    resize(800, 524);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // Half of 800 by 524 is 400 by 262, so subtracting it from the screen's centre centres the
        // window.
        move(screen->availableGeometry().center() - QPoint(400, 262));
    }
    // Comes last so that a remembered geometry overrides the default size and place. With nothing
    // stored the byte array is empty, restoreGeometry fails and the defaults stand.
    restoreGeometry(QSettings().value(geometryKey).toByteArray());
}

// The body runs before the members are destroyed, so the simulation is gone before retiredSpecies
// releases the classes its agents use.
TSpeciesBrowser::~TSpeciesBrowser() {
    // The agents of a simulation may still refer to the classes of a retired species.
    if (!retiredSpecies.empty()) simulation.reset();
}

std::array<TItemEditor*, 3> TSpeciesBrowser::itemEditors() const { return {variables, stimuli, tasks}; }
TVarDescriptor* TSpeciesBrowser::selectedVariable() const { return variables->selected(); }
TStimDescriptor* TSpeciesBrowser::selectedStimulus() const { return stimuli->selected(); }
TTask* TSpeciesBrowser::selectedTask() const { return tasks->selected(); }
bool TSpeciesBrowser::variablePending() const { return variables->pending(); }
bool TSpeciesBrowser::stimulusPending() const { return stimuli->pending(); }
bool TSpeciesBrowser::taskPending() const { return tasks->pending(); }
QMenu* TSpeciesBrowser::facetMenu() const { return stimuli->facetMenu(); }

// ----- building the panels -----

QWidget* TSpeciesBrowser::speciesPanel() {
    auto* panel = new TFocusPanel("SpeciesPanel");
    SpeciesNameBox = new QPlainTextEdit;
    SpeciesNameBox->setObjectName("SpeciesNameBox");
    SpeciesNameBox->setFixedHeight(48);
    SpeciesNameBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SpeciesNameBox->setToolTip("The species' name: one word");
    // The name typed is the species' name; the record keeps one word, so blanks are left out.
    connect(SpeciesNameBox, &QPlainTextEdit::textChanged, this, [this] {
        if (filling || !species) return;
        std::string typed;
        for (char c : toText(SpeciesNameBox->toPlainText())) {
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') typed += c;
        }
        if (typed == species->name) return;
        species->name = typed;
        markSpecies();
    });
    NewSpeciesBtn = button("NewSpeciesBtn", "New species");
    OpenSpeciesBtn = button("OpenSpeciesBtn", "Open...");
    OpenSpeciesBtn->setIcon(QIcon(":/browser/open.png"));
    SaveSpeciesBtn = button("SaveSpeciesBtn", "Save as...");
    SaveSpeciesBtn->setIcon(QIcon(":/browser/save.png"));

    auto* layout = panelLayout(panel, "Species");
    layout->addWidget(SpeciesNameBox);
    layout->addWidget(NewSpeciesBtn);
    layout->addWidget(OpenSpeciesBtn);
    layout->addWidget(SaveSpeciesBtn);
    layout->addStretch();

    connect(NewSpeciesBtn, &QPushButton::clicked, this, &TSpeciesBrowser::NewSpeciesBtnClick);
    connect(OpenSpeciesBtn, &QPushButton::clicked, this, &TSpeciesBrowser::OpenSpeciesBtnClick);
    connect(SaveSpeciesBtn, &QPushButton::clicked, this, &TSpeciesBrowser::SaveSpeciesBtnClick);
    return panel;
}

QWidget* TSpeciesBrowser::classesPanel() {
    auto* panel = new TFocusPanel("ClassesPanel");
    ClassListBox = itemList("ClassListBox");
    NewClassBtn = button("NewClassBtn", "New...");
    ModifyClassBtn = button("ModifyClassBtn", "Modify...");
    // Stays disabled until showClass or revalidate finds a class that is not read-only.
    ModifyClassBtn->setEnabled(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(NewClassBtn);
    buttons->addWidget(ModifyClassBtn);
    auto* layout = panelLayout(panel, "Classes");
    layout->addWidget(ClassListBox, 1);
    layout->addLayout(buttons);

    // This signal also fires when code changes the row, not only on a user's click, which is why
    // the handler tests filling.
    connect(ClassListBox, &QListWidget::currentRowChanged, this, &TSpeciesBrowser::ClassListBoxClick);
    connect(NewClassBtn, &QPushButton::clicked, this, &TSpeciesBrowser::NewClassBtnClick);
    connect(ModifyClassBtn, &QPushButton::clicked, this, &TSpeciesBrowser::ModifyClassBtnClick);
    return panel;
}

void TSpeciesBrowser::buildDialogs() {
    OpenDialog = new QFileDialog(this, "Open Species...");
    OpenDialog->setObjectName("OpenDialog");
    OpenDialog->setOption(QFileDialog::DontUseNativeDialog);
    OpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog->setFileMode(QFileDialog::ExistingFile);
    OpenDialog->setDefaultSuffix("spc");
    OpenDialog->setNameFilters({"Orlix species (*.spc)", "All files (*.*)"});

    SaveDialog = new QFileDialog(this, "Save Species...");
    SaveDialog->setObjectName("SaveDialog");
    SaveDialog->setOption(QFileDialog::DontUseNativeDialog);
    SaveDialog->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog->setFileMode(QFileDialog::AnyFile);
    // A name typed without a suffix gets this one: "colony" is saved as "colony.spc".
    SaveDialog->setDefaultSuffix("spc");
    SaveDialog->setNameFilters({"Orlix species (*.spc)"});

    ClassDefinitionDlg = new TClassDefinitionDlg(this);
}

// ----- pending checks and leaving -----

bool TSpeciesBrowser::checkAllPending() { return variables->check() && stimuli->check() && tasks->check(); }

void TSpeciesBrowser::leave() {
    // Hiding a visible browser runs hideEvent at once, so the geometry and selection are stored
    // before the launcher hears of the leaving.
    hide();
    emit leaving();
}

void TSpeciesBrowser::closeEvent(QCloseEvent* event) {
    // Work not saved is offered for saving; Cancel (or a save not made) keeps the browser open.
    if (!checkAllPending() || !offerToSaveSpecies()) {
        event->ignore();
        return;
    }
    speciesEdited = false;
    event->accept();
    emit leaving();
}

void TSpeciesBrowser::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    revalidate();
}

void TSpeciesBrowser::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    QSettings().setValue(geometryKey, saveGeometry());
    // An empty class name records that no class was selected; revalidate then shows none.
    hiddenSelection = {currentClass ? currentClass->name : std::string(), variables->selectedName(),
                       stimuli->selectedName(), tasks->selectedName()};
}

// ----- species -----

void TSpeciesBrowser::showSpeciesName() {
    TFillGuard guard(filling);
    SpeciesNameBox->setPlainText(species ? fromText(species->name) : QString());
}

bool TSpeciesBrowser::saveSpecies() {
    if (species->name.empty()) {
        showWarning("The species needs a name: type it in the species box");
        return false;
    }
    SaveDialog->setDirectory(QFile::decodeName(programPath("SPECIES").c_str()));
    if (SaveDialog->exec() != QDialog::Accepted || SaveDialog->selectedFiles().isEmpty()) return false;
    const std::string path = QFile::encodeName(SaveDialog->selectedFiles().first()).toStdString();
    try {
        TTextWriter file(path, TTextWriter::Mode::atomic);
        speciesFileManager->fileOutSpecies(file);
        file.close();
        if (!comments.empty()) {
            const std::string written = TTextReader::open(path).text();
            TTextWriter commented(path, TTextWriter::Mode::atomic);
            commented.write(comments.restoreInto(written));
            commented.close();
        }
    } catch (const EInOutError& error) {
        showErrorBox(error);
        return false;
    }
    speciesEdited = false;
    for (TItemEditor* editor : itemEditors()) editor->forgetPending();
    return true;
}

void TSpeciesBrowser::SaveSpeciesBtnClick() {
    // A cancelled or failed save keeps the browser open.
    if (saveSpecies()) leave();
}

bool TSpeciesBrowser::offerToSaveSpecies() {
    if (!speciesEdited) return true;
    switch (askToSave("The species has been modified. Would you like to save it ?")) {
        case TSaveAnswer::save:
            // A save that did not happen stops what would drop the changes.
            return saveSpecies();
        case TSaveAnswer::discard:
            return true;
        case TSaveAnswer::cancel:
            break;
    }
    return false;
}

void TSpeciesBrowser::replaceSpecies(std::unique_ptr<TSpecies> fresh) {
    showClass(nullptr, false);
    std::unique_ptr<TSpecies> previous = std::exchange(species, std::move(fresh));
    if (simulation) {
        retiredSpecies.push_back(std::move(previous));
    } else {
        retiredSpecies.clear();
    }
}

void TSpeciesBrowser::NewSpeciesBtnClick() {
    if (!checkAllPending() || !offerToSaveSpecies()) return;
    std::unique_ptr<TSpecies> fresh;
    try {
        fresh = std::make_unique<TSpecies>();
    } catch (const EInOutError& error) {
        showErrorBox(error);
        return;
    }
    replaceSpecies(std::move(fresh));
    species->name = "NewSpecies";
    comments = TSpeciesComments();
    speciesEdited = false;
    fillClassList();
    showSpeciesName();
    SpeciesNameBox->setFocus();
    SpeciesNameBox->selectAll();
}

void TSpeciesBrowser::OpenSpeciesBtnClick() {
    if (!checkAllPending()) return;
    // Saving first keeps the browser open, and a save that did not happen stops the opening, so that
    // the changes the user wanted to keep are not released with the species.
    if (!offerToSaveSpecies()) return;
    OpenDialog->setDirectory(QFile::decodeName(programPath("SPECIES").c_str()));
    if (OpenDialog->exec() != QDialog::Accepted || OpenDialog->selectedFiles().isEmpty()) return;
    const std::string path = QFile::encodeName(OpenDialog->selectedFiles().first()).toStdString();

    std::unique_ptr<TSpecies> fresh;
    try {
        fresh = std::make_unique<TSpecies>();
    } catch (const EInOutError& error) {
        showErrorBox(error);
        return;
    }
    replaceSpecies(std::move(fresh));
    comments = TSpeciesComments();
    try {
        TTextReader file = TTextReader::open(path);
        comments = TSpeciesComments::of(file.text());
        speciesFileManager->fileInSpecies(file);
        warnWithoutOwnClasses(toText(QFileInfo(OpenDialog->selectedFiles().first()).fileName()));
    } catch (const EInOutError& error) {
        showErrorBox(error);
    }
    speciesEdited = false;
    fillClassList();
    showSpeciesName();
}

// ----- classes -----

void TSpeciesBrowser::fillClassList() {
    // Clearing and filling move the current row; the guard keeps ClassListBoxClick from taking
    // that as a choice by the user.
    TFillGuard guard(filling);
    ClassListBox->clear();
    if (!species) return;
    for (const std::string& entry : species->classNamesForDisplay()) {
        auto* item = new QListWidgetItem(fromText(entry), ClassListBox);
        // An entry such as "Ant (read-only)" ends in the marker, so its key is the first word,
        // "Ant". An entry without the marker is itself the key, spaces included.
        const bool kernel = lastWord(entry) == "(read-only)";
        if (TClassDescriptor* shown = species->classes.atKey(kernel ? firstWord(entry) : entry)) {
            item->setIcon(QIcon(classPicture(*shown, 16)));
        }
        QFont font = item->font();
        if (kernel) {
            font.setItalic(true);
            item->setForeground(palette().color(QPalette::PlaceholderText).darker(130));
        } else {
            font.setBold(true);
        }
        item->setFont(font);
    }
    // Clearing the list lost the current row, so it is found again from currentClass.
    selectClassEntry();
}

void TSpeciesBrowser::selectClassEntry() {
    TFillGuard guard(filling);
    // Starting from no row means that a class missing from the list, or no class at all, leaves
    // nothing selected.
    ClassListBox->setCurrentRow(-1);
    if (!currentClass) return;
    for (int i = 0; i < ClassListBox->count(); ++i) {
        const std::string entry = toText(ClassListBox->item(i)->text());
        const std::string name = lastWord(entry) == "(read-only)" ? firstWord(entry) : entry;
        if (sameText(name, currentClass->name)) {
            ClassListBox->setCurrentRow(i);
            ClassListBox->scrollToItem(ClassListBox->item(i));
            return;
        }
    }
}

void TSpeciesBrowser::showClass(TClassDescriptor* shown, bool readOnly) {
    currentClass = shown;
    readOnlyClass = readOnly;
    // No class and a read-only class both disable modifying.
    ModifyClassBtn->setEnabled(shown && !readOnly);
    for (TItemEditor* editor : itemEditors()) {
        editor->setClass(shown, readOnly);
        editor->setListEnabled(shown != nullptr);
    }
}

void TSpeciesBrowser::revalidate() {
    // What was selected when the browser was hidden is looked up again by name: the objects may have
    // been released since, and others created in their place.
    TClassDescriptor* shown = nullptr;
    if (species && !hiddenSelection.className.empty()) shown = species->classes.atKey(hiddenSelection.className);
    if (!shown) {
        showClass(nullptr, false);
    } else {
        // The old pointer is only compared, not followed, since its class may have been released.
        // The result tells each editor whether it is getting back the class it had.
        const bool sameClass = shown == currentClass;
        currentClass = shown;
        // Taken from the class itself, as there is no list entry to read the marker from here.
        readOnlyClass = shown->readOnly;
        ModifyClassBtn->setEnabled(!readOnlyClass);
        variables->reselect(shown, readOnlyClass, hiddenSelection.variableName, sameClass);
        stimuli->reselect(shown, readOnlyClass, hiddenSelection.stimulusName, sameClass);
        tasks->reselect(shown, readOnlyClass, hiddenSelection.taskName, sameClass);
        for (TItemEditor* editor : itemEditors()) {
            editor->setListEnabled(true);
            editor->fillList();
        }
    }
    // Must follow the renewal of currentClass, because selecting its row reads the class's name.
    fillClassList();
    showSpeciesName();
}

void TSpeciesBrowser::ClassListBoxClick() {
    if (filling) return;
    QListWidgetItem* item = ClassListBox->currentItem();
    if (!item || !species) return;
    // The row has already moved when this runs, so a refused check puts it back on the class still
    // being edited.
    if (!checkAllPending()) {
        selectClassEntry();
        return;
    }
    const std::string entry = toText(item->text());
    const bool kernel = lastWord(entry) == "(read-only)";
    TClassDescriptor* chosen = species->classes.atKey(kernel ? firstWord(entry) : entry);
    if (!chosen) return;
    showClass(chosen, kernel);
}

void TSpeciesBrowser::NewClassBtnClick() {
    if (!species || !checkAllPending()) return;
    ClassDefinitionDlg->cleanAll();
    if (ClassDefinitionDlg->exec() != QDialog::Accepted) return;
    const std::string parentName = ClassDefinitionDlg->extendsName();
    // An empty parent name gives no parent, and so does a name the lookup does not find.
    TClassDescriptor* parent = parentName.empty() ? nullptr : species->classes.atKey(parentName);
    species->addClass(ClassDefinitionDlg->className(), ClassDefinitionDlg->inheritsFrom(),
                      ClassDefinitionDlg->classType(), ClassDefinitionDlg->nextClassName(),
                      ClassDefinitionDlg->givesBirthTo(), parent);
    // The new class is listed but not selected: currentClass is unchanged, so its row is chosen
    // again.
    fillClassList();
    markSpecies();
}

void TSpeciesBrowser::ModifyClassBtnClick() {
    if (!currentClass || readOnlyClass || !species) return;
    ClassDefinitionDlg->fillAllWithClass(*currentClass);
    if (ClassDefinitionDlg->exec() != QDialog::Accepted) return;

    TClassDescriptor* modified = currentClass;
    const std::string oldName = modified->name;
    // The test below compares with the old name first, because the class itself is filed under
    // that name and would otherwise count as a clash.
    const std::string newName = ClassDefinitionDlg->className();
    // Filing the class under the name of another class would drop that class from the species.
    if (!sameText(newName, oldName) && species->classes.atKey(newName)) {
        showWarning("Class name already exists !");
        return;
    }
    const std::string parentName = ClassDefinitionDlg->extendsName();
    TClassDescriptor* parent = parentName.empty() ? nullptr : species->classes.atKey(parentName);
    const std::string system = ClassDefinitionDlg->inheritsFrom();

    // The question is put only when the parent or system changes. On No, the same object is kept
    // with its items, parent and system, and only its name, type, gives and next are updated
    // below.
    bool erased = false;
    if ((parent != modified->parent || system != modified->system) &&
        askConfirmation("Erase the variables, stimuli and tasks attached to this class ?")) {
        // The old class stays with the species while classes that extend it refer to it.
        species->classes.removeKey(oldName);
        // This is a new object without the old items, so currentClass and the editors still point
        // to the old one until the end of the method.
        modified = species->addClass(newName, system, ClassDefinitionDlg->classType(),
                                     ClassDefinitionDlg->nextClassName(), ClassDefinitionDlg->givesBirthTo(), parent);
        erased = true;
    }
    if (newName != oldName) {
        if (!erased) {
            // The same object is filed again under its new key, so the pointers held by the
            // editors stay good. After an erase, addClass was already given the new name.
            species->classes.removeKey(oldName);
            species->classes.atKeyPut(newName, modified);
        }
        // Classes name their successor and offspring by text, so a rename has to reach each one.
        // Renaming "Larva" to "Grub" turns every next or gives equal to "Larva" into "Grub".
        for (const auto& entry : species->classes) {
            if (entry.second->next == oldName) entry.second->next = newName;
            if (entry.second->gives == oldName) entry.second->gives = newName;
        }
        modified->name = newName;
    }
    // Assigned after the loop, so for this class the dialog's values win over the links just
    // renamed.
    modified->type = ClassDefinitionDlg->classType();
    modified->gives = ClassDefinitionDlg->givesBirthTo();
    modified->next = ClassDefinitionDlg->nextClassName();

    currentClass = modified;
    // Only a replaced object has to be handed to the editors; otherwise they already hold this
    // class and are left undisturbed.
    if (erased) showClass(modified, readOnlyClass);
    // Needs currentClass and its new name in place, as the row is found by that name.
    fillClassList();
    markSpecies();
}
