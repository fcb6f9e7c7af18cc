#pragma once
// The Inspect page of the simulation window (TasksView): the moving and brood agents with their current
// tasks and places, and for the agent chosen its variables, its tasks (by weight or by frequency) and its
// stimuli (emitted, perceived or internal). It keeps the agent of each row.

#include <QWidget>
#include <cstdint>
#include <vector>

class QCheckBox;
class QLabel;
class QRadioButton;
class QTableWidget;
class TAgent;
class TRefreshSetting;

class TInspectorPage : public QWidget {
    Q_OBJECT
public:
    explicit TInspectorPage(QWidget* parent = nullptr);

    // Empties the grids under their title rows: nothing of an earlier world stays.
    void clear();
    // A row for an agent born (its caption) at the end; the row of an agent that died goes, the last row
    // taking its place.
    void addAgent(TAgent& agent, const std::string& caption);
    void removeAgent(const TAgent& agent);
    // The current tasks and places of every row, and the details of the agent chosen.
    void refresh();
    void showVariables();
    void showTasks();
    void showStimuli();
    // The agent the row of CurrentTasksMatrix refers to (none for the title row and unknown rows).
    TAgent* agentOfRow(int row) const;
    // The agent of the selected row of CurrentTasksMatrix, or none.
    TAgent* selectedAgent() const;
    // Chooses an agent that stands on place (x, y): after the one chosen, if it stands there too.
    void selectAgentAt(int32_t x, int32_t y);

    // Whether the page is refreshed while the colony runs ("Update every"), and every how many cycles.
    TRefreshSetting& refreshSetting() const { return *refreshing; }

private:
    // The variables, stimuli and tasks of the chosen agent, each when its "Show" box is ticked.
    void showChosenAgent();

    QTableWidget* CurrentTasksMatrix;
    QTableWidget* VariablesMatrix;
    QTableWidget* TasksMatrix;
    QTableWidget* StimuliMatrix;
    QLabel* CurrentTaskLabel;  // the task the chosen agent is doing now
    QCheckBox* ShowVarBtn;
    QCheckBox* ShowOtherTasksBtn;
    QCheckBox* ShowStimBtn;
    QRadioButton* weightBtn;
    QRadioButton* frequencyBtn;
    QCheckBox* IncludeDefaultBtn;
    QRadioButton* emittedStimBtn;
    QRadioButton* perceivedStimBtn;
    QRadioButton* InternalStimBtn;
    TRefreshSetting* refreshing;  // ShowTasksBtn and tasksInterval
    std::vector<TAgent*> rowAgents;  // the agent of each row of CurrentTasksMatrix; row 0 refers to none
};
