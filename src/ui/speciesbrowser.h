#pragma once
// The species browser ("Task Browser"): opens and saves species files, lists the classes, creates and
// modifies classes through the class definition dialog, and edits each class's variables, stimuli and
// tasks in place.

#include <QWidget>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "kernel/stimdescriptor.h"
#include "text/strutils.h"

class QButtonGroup;
class QComboBox;
class QFileDialog;
class QGroupBox;
class QInputDialog;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class TClassDefinitionDlg;
class TClassDescriptor;
class TExpManager;
class TPrimitive;
class TSpecies;
class TTask;
class TVarDescriptor;

// The browser's own experiment manager, used only to read and write species files.
extern std::unique_ptr<TExpManager> speciesFileManager;

class TSpeciesBrowser : public QWidget {
    Q_OBJECT
public:
    // Creates the species in use (the kernel classes) when there is none yet, the browser's manager,
    // and then the class definition dialog, which lists the classes of that species.
    explicit TSpeciesBrowser(QWidget* parent = nullptr);
    ~TSpeciesBrowser() override;

    static constexpr int rowCount = 6;

    // What is selected and what waits to be accepted.
    TClassDescriptor* selectedClass() const { return currentClass; }
    bool readOnlyMode() const { return readOnlyClass; }
    TVarDescriptor* selectedVariable() const { return currentVariable; }
    TStimDescriptor* selectedStimulus() const { return currentStimulus; }
    TTask* selectedTask() const { return currentTask; }
    bool variablePending() const { return variableEdited; }
    bool stimulusPending() const { return stimulusEdited; }
    bool taskPending() const { return taskEdited; }
    bool speciesModified() const { return speciesEdited; }

    TClassDefinitionDlg* classDialog() const { return ClassDefinitionDlg; }
    // The box that asks for the name of a new variable, stimulus or task.
    QInputDialog* nameDialog() const { return NameDialog; }
    QMenu* facetMenu() const { return FacetMenu; }

    // The icon index of a primitive name in the 18 x 18 image list; -1 for a name it does not hold.
    static int primitiveIconIndex(const std::string& primitiveName);

signals:
    // The user left the browser (closed it, or saved the species): the launcher shows itself again.
    void leaving();

public slots:
    void OpenSpeciesBtnClick();
    void SaveSpeciesBtnClick();
    void ClassListBoxClick();
    void NewClassBtnClick();
    void ModifyClassBtnClick();
    void VarListBoxClick();
    void VarValueBoxChange();
    void AcceptVarBtnClick();
    void NewVarBtnClick();
    void RmVarBtnClick();
    void StimListBoxClick();
    void ThresholdStimBtnClick();
    void StimDefinitionChange();
    void AcceptStimBtnClick();
    void NewStimBtnClick();
    void RmStimBtnClick();
    void TaskListBoxClick();
    void TaskPropertyChange();
    void AcceptTaskBtnClick();
    void NewTaskBtnClick();
    void RmTaskBtnClick();

protected:
    // FormClose: the browser hides and the launcher shows.
    void closeEvent(QCloseEvent* event) override;
    // The species may have been reset or replaced while the browser was hidden (an experiment was
    // created or loaded): what it shows is checked against the species in use.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildSpeciesPanel(QWidget* panel);
    void buildClassesPanel(QWidget* panel);
    void buildVariablesPanel(QWidget* panel);
    void buildStimuliPanel(QWidget* panel);
    void buildTasksPanel(QWidget* panel);
    QWidget* buildPrimitiveRow(int row, QToolButton*& loop, QComboBox*& name, QLineEdit*& argument,
                               QComboBox*& choice, const QString& suffix);

    // The pending checks: true when the action may go on.
    bool checkVariable();
    bool checkStimulus();
    bool checkTask();
    bool checkAllPending();
    // Leaving the browser.
    void leave();
    // The save dialog and the writing of the species; false when nothing was saved.
    bool saveSpecies();

    void markSpecies() { speciesEdited = true; }
    bool editable() const { return !readOnlyClass && filling == 0; }

    void fillClassList();
    void selectClassEntry();
    void showSpeciesName();
    void clearClassSelection();
    void setItemListsEnabled(bool enabled);
    void fillItemLists();
    void clearItemSelections();
    void hideItemGroups();
    void hideStimulusGroups();
    void revalidate();

    void fillVariableList();
    void showVariable();
    void fillStimulusList();
    void showStimulus();
    void setStimulusRadios(TStimKind kind);
    TStimKind checkedStimKind() const;
    void showDefinitionGroup(TStimKind kind);
    void fillDefinitionGroup(TStimKind kind);
    void fillInsertLists();
    // The boxes of a definition before it is accepted: the numbers must be numbers, and an expression with
    // pieces that cannot be read is accepted only when the user says so.
    bool stimulusDefinitionReads(TStimKind kind);
    // The insert lists again, when they show (the class's variables changed).
    void refreshInsertLists();
    void fillTaskList();
    void showTask();
    void showPrimitiveRow(QToolButton* loop, QComboBox* name, QLineEdit* argument, QComboBox* choice,
                          const TPrimitive* primitive);
    void fillNameList(QComboBox* name);
    void PrimitiveBoxChange(QToolButton* loop, QComboBox* name, QLineEdit* argument, QComboBox* choice);
    void ArgumentListChange(QLineEdit* argument, QComboBox* choice);
    TStringList primitiveTokens() const;

    // Inserting into an expression box.
    QLineEdit* insertTarget() const;
    void InsertVariableChange(QComboBox* list);
    void InsertStimulusChange(QComboBox* list);
    void FacetMenuClick(const QString& facet);

    // Picks an item of a list by its text without running its handler.
    void selectListEntry(QListWidget* list, const std::string& text);
    // The name of a new item, or false when the name box was cancelled.
    bool askName(const QString& title, std::string& name);

    TClassDescriptor* currentClass = nullptr;
    bool readOnlyClass = false;
    TVarDescriptor* currentVariable = nullptr;
    TStimDescriptor* currentStimulus = nullptr;
    TTask* currentTask = nullptr;
    bool variableEdited = false;
    bool stimulusEdited = false;
    bool taskEdited = false;
    bool speciesEdited = false;

    // The six primitive rows, and the stop row.
    std::array<QToolButton*, rowCount> loopButtons{};
    std::array<QComboBox*, rowCount> nameBoxes{};
    std::array<QLineEdit*, rowCount> argumentBoxes{};
    std::array<QComboBox*, rowCount> argumentChoiceBoxes{};
    QToolButton* StopLoopBtn;
    QComboBox* StopPrimitiveBox;
    QLineEdit* StopArgumentBox;
    QComboBox* StopArgumentList;

    int filling = 0;                    // > 0 while the browser itself writes into its boxes
    std::string pendingInsertVariable;  // the variable chosen in an insert list, waiting for its facet
    TStimKind shownKind = TStimKind::none;  // the kind whose definition group is showing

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
    QMenu* FacetMenu;

    // Species panel.
    QPlainTextEdit* SpeciesNameBox;
    QPushButton* OpenSpeciesBtn;
    QPushButton* SaveSpeciesBtn;
    // Classes panel.
    QListWidget* ClassListBox;
    QPushButton* NewClassBtn;
    QPushButton* ModifyClassBtn;
    // Variables panel.
    QListWidget* VarListBox;
    QPushButton* NewVarBtn;
    QPushButton* RmVarBtn;
    QToolButton* AcceptVarBtn;
    QGroupBox* VarFacetsGroup;
    QLineEdit* VarValueBox;
    QLineEdit* VarIncrementBox;
    QLineEdit* VarMaxBox;
    QLineEdit* VarInitBox;
    QLineEdit* VarDeltaBox;
    QLineEdit* VarMinBox;
    // Stimuli panel.
    QListWidget* StimListBox;
    QPushButton* NewStimBtn;
    QPushButton* RmStimBtn;
    QToolButton* AcceptStimBtn;
    QGroupBox* RangeGroup;
    QRadioButton* InternalStimBtn;
    QRadioButton* ExternalStimBtn;
    QGroupBox* TypeGroup;
    QRadioButton* FixedStimBtn;
    QRadioButton* IncrementalStimBtn;
    QRadioButton* NormalStimBtn;
    QRadioButton* ThresholdStimBtn;
    QButtonGroup* rangeButtons;
    QButtonGroup* typeButtons;
    QGroupBox* FixedStimGroup;
    QLineEdit* FixedValueBox;
    QGroupBox* NormalStimGroup;
    QComboBox* NormalVarList;
    QComboBox* NormalStimList;
    QLineEdit* NormalValueBox;
    QLabel* NormalValueParse;
    QGroupBox* IncStimGroup;
    QComboBox* IncVarList;
    QComboBox* IncStimList;
    QLineEdit* IncStepBox;
    QLabel* IncStepParse;
    QLineEdit* IncMinBox;
    QLineEdit* IncMaxBox;
    QGroupBox* ThresholdStimGroup;
    QComboBox* ThresholdVarList;
    QComboBox* ThresholdStimList;
    QRadioButton* IfBtn;
    QRadioButton* ThenBtn;
    QRadioButton* ElseBtn;
    QLineEdit* IfBox;
    QLineEdit* ThenBox;
    QLineEdit* ElseBox;
    QLabel* IfParse;
    QLabel* ThenParse;
    QLabel* ElseParse;
    // Tasks panel.
    QListWidget* TaskListBox;
    QPushButton* NewTaskBtn;
    QPushButton* RmTaskBtn;
    QToolButton* AcceptTaskBtn;
    QGroupBox* TaskPropertiesGroup;
    QLineEdit* WeightBox;
    QLineEdit* ThresholdBox;
    QLineEdit* WeightIncBox;
    QLineEdit* ThresholdIncBox;
    QGroupBox* TaskPrimitivesGroup;
};
