#pragma once
// The species browser ("Task Browser"): opens and saves species files, lists the classes, creates and
// modifies classes through the class definition dialog, and wires the panels that edit each class's
// variables, stimuli and tasks in place.

#include <QWidget>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "kernel/stimdescriptor.h"
#include "ui/speciescomments.h"
#include "ui/taskeditor.h"

class QFileDialog;
class QInputDialog;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class TClassDefinitionDlg;
class TClassDescriptor;
class TExpManager;
class TSpecies;
class TStimulusEditor;
class TTask;
class TVarDescriptor;
class TVariableEditor;

// The browser's own experiment manager, used only to read and write species files.
extern std::unique_ptr<TExpManager> speciesFileManager;

class TSpeciesBrowser : public QWidget {
    Q_OBJECT
public:
    // Creates the species in use (the kernel classes) when there is none yet, the browser's manager,
    // and then the class definition dialog, which lists the classes of that species.
    explicit TSpeciesBrowser(QWidget* parent = nullptr);
    ~TSpeciesBrowser() override;

    static constexpr int rowCount = TTaskEditor::rowCount;

    // What is selected and what waits to be accepted.
    TClassDescriptor* selectedClass() const { return currentClass; }
    bool readOnlyMode() const { return readOnlyClass; }
    TVarDescriptor* selectedVariable() const;
    TStimDescriptor* selectedStimulus() const;
    TTask* selectedTask() const;
    bool variablePending() const;
    bool stimulusPending() const;
    bool taskPending() const;
    bool speciesModified() const { return speciesEdited; }

    TClassDefinitionDlg* classDialog() const { return ClassDefinitionDlg; }
    // The box that asks for the name of a new variable, stimulus or task.
    QInputDialog* nameDialog() const { return NameDialog; }
    QMenu* facetMenu() const;

signals:
    // The user left the browser (closed it, or saved the species): the launcher shows itself again.
    void leaving();

public slots:
    // A species of the kernel's classes only, to be made from scratch; unsaved work is offered for saving
    // first.
    void NewSpeciesBtnClick();
    void OpenSpeciesBtnClick();
    void SaveSpeciesBtnClick();
    void ClassListBoxClick();
    void NewClassBtnClick();
    void ModifyClassBtnClick();

protected:
    // FormClose: the browser hides and the launcher shows.
    void closeEvent(QCloseEvent* event) override;
    // The species may have been reset or replaced while the browser was hidden (an experiment was
    // created or loaded): what it shows is checked against the species in use.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* speciesPanel();
    QWidget* classesPanel();
    void buildDialogs();

    // The panels of the class's items.
    std::array<TItemEditor*, 3> itemEditors() const;
    // The pending checks: true when the action may go on.
    bool checkAllPending();
    // Leaving the browser.
    void leave();
    // The save dialog and the writing of the species, with the comments of the file it was opened
    // from; false when nothing was saved.
    bool saveSpecies();
    // When the species has unsaved changes, asks whether to save them (Yes, No, Cancel): true when the
    // action that would drop them may go on.
    bool offerToSaveSpecies();
    // Makes `fresh` the species in use, keeping the one it replaces while a simulation refers to it.
    void replaceSpecies(std::unique_ptr<TSpecies> fresh);

    void markSpecies() { speciesEdited = true; }

    void fillClassList();
    void selectClassEntry();
    void showSpeciesName();
    // The class shown by the item panels (none), their lists enabled while there is one.
    void showClass(TClassDescriptor* shown, bool readOnly);
    void revalidate();

    TClassDescriptor* currentClass = nullptr;
    bool readOnlyClass = false;
    bool speciesEdited = false;
    // The comments of the species file opened last.
    TSpeciesComments comments;
    int filling = 0;  // > 0 while the browser itself writes into its class list

    // Species replaced by an opened one while a simulation was alive: its agents still refer to their
    // classes, so those species are released only once no simulation remains.
    std::vector<std::unique_ptr<TSpecies>> retiredSpecies;
    // The names of the items selected when the browser was last hidden.
    struct TSelectionNames {
        std::string className, variableName, stimulusName, taskName;
    } hiddenSelection;

    TClassDefinitionDlg* ClassDefinitionDlg;
    QFileDialog* OpenDialog;
    QFileDialog* SaveDialog;
    QInputDialog* NameDialog;

    // Species panel.
    QPlainTextEdit* SpeciesNameBox;
    QPushButton* NewSpeciesBtn;
    QPushButton* OpenSpeciesBtn;
    QPushButton* SaveSpeciesBtn;
    // Classes panel.
    QListWidget* ClassListBox;
    QPushButton* NewClassBtn;
    QPushButton* ModifyClassBtn;
    // The item panels.
    TVariableEditor* variables;
    TStimulusEditor* stimuli;
    TTaskEditor* tasks;
};
