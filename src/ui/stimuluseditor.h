#pragma once
// The stimuli panel of the species browser: the class's stimuli, the range and type of the one selected
// and the definition of its type, with lists that insert variables and stimuli into its expressions.

#include <string>

#include "kernel/stimdescriptor.h"
#include "ui/itemeditor.h"

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QRadioButton;
class TExpressionBox;

class TStimulusEditor : public TItemPanel<TStimDescriptor, &TClassDescriptor::stimuli, &TClassDescriptor::addStimulus> {
    Q_OBJECT
public:
    explicit TStimulusEditor(QInputDialog* names);

    // The menu of a variable's facets, shown when a variable is chosen in an insert list.
    QMenu* facetMenu() const { return FacetMenu; }
    // The insert lists again, when they show (the class's variables changed).
    void refreshInsertLists();

protected:
    void showItem() override;
    bool mayRemove() const override;
    bool acceptItem() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildKinds();
    void buildDefinitions();
    QWidget* definitionArea();
    void ThresholdStimBtnClick();
    void setStimulusRadios(TStimKind kind);
    TStimKind checkedStimKind() const;
    void showDefinitionGroup(TStimKind kind);
    void fillDefinitionGroup(TStimKind kind);
    void fillInsertLists();
    void hideStimulusGroups();
    // The boxes of a definition before it is accepted: the numbers must be numbers, and an expression with
    // pieces that cannot be read is accepted only when the user says so.
    bool stimulusDefinitionReads(TStimKind kind);

    // Inserting into an expression box.
    QLineEdit* insertTarget() const;
    void InsertVariableChange(QComboBox* list);
    void InsertStimulusChange(QComboBox* list);
    void FacetMenuClick(const QString& facet);

    std::string pendingInsertVariable;      // the variable chosen in an insert list, waiting for its facet
    TStimKind shownKind = TStimKind::none;  // the kind whose definition group is showing

    QMenu* FacetMenu;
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
    TExpressionBox* NormalValueBox;
    QGroupBox* IncStimGroup;
    QComboBox* IncVarList;
    QComboBox* IncStimList;
    TExpressionBox* IncStepBox;
    QLineEdit* IncMinBox;
    QLineEdit* IncMaxBox;
    QGroupBox* ThresholdStimGroup;
    QComboBox* ThresholdVarList;
    QComboBox* ThresholdStimList;
    QRadioButton* IfBtn;
    QRadioButton* ThenBtn;
    QRadioButton* ElseBtn;
    TExpressionBox* IfBox;
    TExpressionBox* ThenBox;
    TExpressionBox* ElseBox;
};
