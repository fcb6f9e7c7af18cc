/*
 * Shows the agents in one grid and the variables, tasks and stimuli of the chosen one in three
 * others. rowAgents runs parallel to the rows of CurrentTasksMatrix, with an empty entry for the
 * title row, and each lookup of an agent goes through it. A change of row, a click, a refresh or a
 * removal leads to showChosenAgent(), which fills the detail grids again from the live agent. The
 * pointers are not owned: clear() has to run before the first agent is added, and removeAgent()
 * before an agent is destroyed.
 */
#include "ui/inspectorpage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCursor>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>

#include "kernel/agent.h"
#include "kernel/movingagent.h"
#include "kernel/simulation.h"
#include "kernel/task.h"
#include "kernel/variables.h"
#include "text/strutils.h"
#include "ui/refreshsetting.h"
#include "ui/simulationgrids.h"

namespace {

// A stimulus of an agent's lists: its own stimuli are held through pointers, its perceived copies side by side.
TStimulus& stimulusOf(const std::unique_ptr<TStimulus>& stimulus) { return *stimulus; }
// The overload for lists that hold their stimuli by value; the element type picks between the two,
// so one loop in showStimuli() serves both kinds of list.
TStimulus& stimulusOf(TStimulus& stimulus) { return stimulus; }

// A group of details: its Show box with the choices beside it, one under the other, over its grid.
QGroupBox* choicesGroup(const QString& title, QCheckBox* show, std::initializer_list<QAbstractButton*> choices,
                        QTableWidget* table) {
    auto* group = new QGroupBox(title);
    auto* layout = new QVBoxLayout(group);
    auto* options = new QGridLayout;
    options->addWidget(show, 0, 0);
    int row = 0;
    for (QAbstractButton* choice : choices) options->addWidget(choice, row++, 1);
    layout->addLayout(options);
    layout->addWidget(table, 1);
    return group;
}

}  // namespace

TInspectorPage::TInspectorPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TasksView"));  // the page's old name

    CurrentTasksMatrix = grid(QStringLiteral("CurrentTasksMatrix"), 3, 108, 20);
    CurrentTasksMatrix->setColumnWidth(2, 56);
    // A view does not own its delegate, so the grid is made the parent to have it deleted along
    // with the grid.
    CurrentTasksMatrix->setItemDelegate(new TGridDelegate(TGridDelegate::TStyle::inspector, CurrentTasksMatrix));
    CurrentTasksMatrix->setFixedWidth(gridWidth(CurrentTasksMatrix) + 18);
    // Both signals are needed: cellClicked also comes for a click on the row already current,
    // while currentCellChanged covers the keyboard and setCurrentCell(). A move within a row
    // changes nothing in the details, so the second handler ignores it.
    connect(CurrentTasksMatrix, &QTableWidget::cellClicked, this, &TInspectorPage::showChosenAgent);
    connect(CurrentTasksMatrix, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        if (row != previous) showChosenAgent();
    });

    // The inspector's columns are narrow: a compact font lets names like "carryingCapacity" fit.
    QFont compact = CurrentTasksMatrix->font();
    compact.setPointSizeF(compact.pointSizeF() * 0.85);
    CurrentTasksMatrix->setFont(compact);
    auto detailGrid = [this, compact](const QString& name) {
        QTableWidget* table = grid(name, 2, 100, 20);
        table->setFont(compact);
        table->setItemDelegate(new TGridDelegate(TGridDelegate::TStyle::inspector, table));
        table->setFixedWidth(gridWidth(table) + 18);
        table->setMinimumHeight(140);
        return table;
    };
    VariablesMatrix = detailGrid(QStringLiteral("VariablesMatrix"));
    TasksMatrix = detailGrid(QStringLiteral("TasksMatrix"));
    StimuliMatrix = detailGrid(QStringLiteral("StimuliMatrix"));

    auto check = [](const QString& name, const QString& caption, bool ticked) {
        auto* box = new QCheckBox(caption);
        box->setObjectName(name);
        box->setChecked(ticked);
        return box;
    };
    auto radio = [](const QString& name, const QString& caption) {
        auto* button = new QRadioButton(caption);
        button->setObjectName(name);
        return button;
    };
    ShowVarBtn = check(QStringLiteral("ShowVarBtn"), QStringLiteral("Show"), true);
    ShowOtherTasksBtn = check(QStringLiteral("ShowOtherTasksBtn"), QStringLiteral("Show"), true);
    ShowStimBtn = check(QStringLiteral("ShowStimBtn"), QStringLiteral("Show"), true);
    weightBtn = radio(QStringLiteral("weightBtn"), QStringLiteral("weight"));
    frequencyBtn = radio(QStringLiteral("frequencyBtn"), QStringLiteral("frequency"));
    weightBtn->setChecked(true);
    IncludeDefaultBtn = check(QStringLiteral("IncludeDefaultBtn"), QStringLiteral("Include \"default\""), false);
    emittedStimBtn = radio(QStringLiteral("emittedStimBtn"), QStringLiteral("emitted"));
    perceivedStimBtn = radio(QStringLiteral("perceivedStimBtn"), QStringLiteral("perceived"));
    InternalStimBtn = radio(QStringLiteral("InternalStimBtn"), QStringLiteral("internal"));
    emittedStimBtn->setChecked(true);
    // The groups make the choices exclusive, which the readers rely on: showTasks() asks only for
    // weightBtn and takes frequency otherwise, and showStimuli() takes perceived when neither of
    // the other two is ticked. IncludeDefaultBtn stays outside, as it combines with either mode.
    auto* taskModes = new QButtonGroup(this);
    taskModes->addButton(weightBtn);
    taskModes->addButton(frequencyBtn);
    auto* stimulusModes = new QButtonGroup(this);
    stimulusModes->addButton(emittedStimBtn);
    stimulusModes->addButton(perceivedStimBtn);
    stimulusModes->addButton(InternalStimBtn);
    // clicked comes once for a user's click and not for setChecked(); toggled would come twice on
    // a switch, once from the button that goes off and once from the one that goes on.
    for (QAbstractButton* button :
         std::initializer_list<QAbstractButton*>{weightBtn, frequencyBtn, IncludeDefaultBtn}) {
        connect(button, &QAbstractButton::clicked, this, &TInspectorPage::showTasks);
    }
    for (QAbstractButton* button :
         std::initializer_list<QAbstractButton*>{emittedStimBtn, perceivedStimBtn, InternalStimBtn}) {
        connect(button, &QAbstractButton::clicked, this, &TInspectorPage::showStimuli);
    }

    refreshing = new TRefreshSetting(QStringLiteral("ShowTasksBtn"), QStringLiteral("Update every"),
                                     QStringLiteral("tasksInterval"), this);

    auto* agents = new QGroupBox(QStringLiteral("Current tasks"));
    auto* agentsLayout = new QVBoxLayout(agents);
    agentsLayout->addWidget(CurrentTasksMatrix, 1);

    auto* variables = new QGroupBox(QStringLiteral("Variables"));
    auto* variablesLayout = new QVBoxLayout(variables);
    variablesLayout->addWidget(ShowVarBtn);
    variablesLayout->addWidget(VariablesMatrix, 1);

    QGroupBox* tasks = choicesGroup(QStringLiteral("Tasks"), ShowOtherTasksBtn,
                                    {weightBtn, frequencyBtn, IncludeDefaultBtn}, TasksMatrix);
    QGroupBox* stimuli = choicesGroup(QStringLiteral("Stimuli"), ShowStimBtn,
                                      {emittedStimBtn, perceivedStimBtn, InternalStimBtn}, StimuliMatrix);

    auto* updating = new QHBoxLayout;
    updating->addWidget(refreshing->checkBox());
    updating->addWidget(refreshing->intervalBox());
    updating->addWidget(new QLabel(QStringLiteral("cycles")));
    updating->addSpacing(24);
    CurrentTaskLabel = new QLabel;
    CurrentTaskLabel->setObjectName(QStringLiteral("CurrentTaskLabel"));
    updating->addWidget(CurrentTaskLabel);
    updating->addStretch(1);

    // The four groups scroll sideways in a window too narrow for them.
    auto* detailsPanel = new QWidget;
    auto* details = new QHBoxLayout(detailsPanel);
    details->setContentsMargins(0, 0, 0, 0);
    details->addWidget(agents);
    details->addWidget(variables);
    details->addWidget(tasks);
    details->addWidget(stimuli);
    details->addStretch(1);
    auto* detailsArea = new QScrollArea;
    detailsArea->setObjectName(QStringLiteral("InspectorScroll"));
    detailsArea->setFrameShape(QFrame::NoFrame);
    detailsArea->setWidgetResizable(true);
    detailsArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    detailsArea->setWidget(detailsPanel);

    // The widgets made above without a parent come to belong to this page through its layouts.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(updating);
    layout->addWidget(detailsArea, 1);
}

void TInspectorPage::clear() {
    // Cleared before the grids shrink: a change of the current row while rows go then finds no
    // agent, instead of one from the world before. The single empty entry stands for the title
    // row.
    rowAgents.assign(1, nullptr);
    setTitleRow(CurrentTasksMatrix, "Agent", "Current Task");
    setCell(CurrentTasksMatrix, 0, 2, "Place");
    setTitleRow(TasksMatrix, "Name", "Weight");
    setTitleRow(VariablesMatrix, "Name", "Value");
    setTitleRow(StimuliMatrix, "Name", "Intensity");
    for (QTableWidget* table : {CurrentTasksMatrix, TasksMatrix, VariablesMatrix, StimuliMatrix}) {
        setEntryRows(table, 0);
    }
}

// The new row's index is the old row count, and as row 0 holds the titles it is also the new
// number of entries. With 3 rows (titles and two agents) the agent gets row 3, the grid 4 rows,
// rowAgents 4 entries, and setEntryRows() is told 3. The task and place cells are filled by the
// next refresh().
void TInspectorPage::addAgent(TAgent& agent, const std::string& caption) {
    int newRow = CurrentTasksMatrix->rowCount();
    CurrentTasksMatrix->setRowCount(newRow + 1);
    setCell(CurrentTasksMatrix, newRow, 0, caption);
    rowAgents.resize(static_cast<size_t>(newRow) + 1, nullptr);
    rowAgents[newRow] = &agent;
    setEntryRows(CurrentTasksMatrix, newRow);
}

void TInspectorPage::removeAgent(const TAgent& agent) {
    // The search starts after the title row's entry, so rowAgents must not be empty: clear() has
    // run before. An agent without a row is ignored.
    auto found = std::find(rowAgents.begin() + 1, rowAgents.end(), &agent);
    if (found == rowAgents.end()) return;
    int dying = static_cast<int>(found - rowAgents.begin());
    int lastRow = CurrentTasksMatrix->rowCount() - 1;
    // The last row fills the gap, so no other row moves. With agents in rows 1 to 4 and the one in
    // row 2 dying, row 4's caption and pointer go to row 2, and rows 1 to 3 remain. Row numbers
    // must therefore not be kept across a removal, and the rows are not in order of birth.
    if (dying != lastRow) {
        QTableWidgetItem* lastCell = CurrentTasksMatrix->item(lastRow, 0);
        setCell(CurrentTasksMatrix, dying, 0, lastCell != nullptr ? lastCell->text().toStdString() : std::string());
        rowAgents[dying] = rowAgents[lastRow];
    }
    CurrentTasksMatrix->setRowCount(lastRow);
    rowAgents.resize(lastRow);
    setEntryRows(CurrentTasksMatrix, lastRow - 1);
    // The details follow the row highlighted now: another agent's, or none, never the dead one's.
    showChosenAgent();
}

// The current row is -1 when nothing is selected, so that case ends here too, as does the title
// row. The callers have to expect none.
TAgent* TInspectorPage::agentOfRow(int row) const {
    if (row < 1 || row >= static_cast<int>(rowAgents.size())) return nullptr;
    return rowAgents[row];
}

TAgent* TInspectorPage::selectedAgent() const { return agentOfRow(CurrentTasksMatrix->currentRow()); }

void TInspectorPage::refresh() {
    for (int row = 1; row < static_cast<int>(rowAgents.size()); ++row) {
        if (TAgent* agent = rowAgents[row]) {
            setCell(CurrentTasksMatrix, row, 1, agent->currentTaskName());
            // An agent without a place is shown as carried; the check also keeps its name from
            // being read through a null pointer.
            setCell(CurrentTasksMatrix, row, 2, agent->place != nullptr ? agent->place->name : std::string("carried"));
        }
    }
    showChosenAgent();
}

void TInspectorPage::showChosenAgent() {
    // All three, also on a choice while the run is paused: no table goes on showing the agent chosen before.
    showVariables();
    showStimuli();
    showTasks();
    // Asked for again rather than passed on, since each of the three functions above looks up the
    // selected agent itself; they can also be called on their own.
    const TAgent* agent = selectedAgent();
    CurrentTaskLabel->setText(agent == nullptr ? QString()
                                               : QStringLiteral("Doing now: ") +
                                                     QString::fromStdString(agent->currentTaskName()));
}

void TInspectorPage::showVariables() {
    TAgent* agent = selectedAgent();
    // Without an agent the grid is emptied before the Show box is looked at, so values of an agent
    // no longer chosen go even when the box is not ticked. showTasks() and showStimuli() keep the
    // same order.
    if (agent == nullptr) setEntryRows(VariablesMatrix, 0);
    if (!ShowVarBtn->isChecked() || agent == nullptr) return;
    setEntryRows(VariablesMatrix, agent->variables.count());
    // Row 0 keeps the titles; setEntryRows() counts the entries without it.
    int row = 1;
    for (const auto& [name, variable] : agent->variables) {
        setCell(VariablesMatrix, row, 0, name);
        setCell(VariablesMatrix, row, 1, realToText(8, variable->value));
        ++row;
    }
}

void TInspectorPage::showTasks() {
    TAgent* agent = selectedAgent();
    if (agent == nullptr) setEntryRows(TasksMatrix, 0);
    if (!ShowOtherTasksBtn->isChecked() || agent == nullptr) return;
    if (weightBtn->isChecked()) {
        setCell(TasksMatrix, 0, 1, "Weight");
        // An agent may have no task list at all, which counts as an empty one.
        int count = agent->tasks ? agent->tasks->count() : 0;
        setEntryRows(TasksMatrix, count);
        int row = 1;
        if (agent->tasks) {
            for (const auto& [name, task] : *agent->tasks) {
                setCell(TasksMatrix, row, 0, name);
                setCell(TasksMatrix, row, 1, realToText(8, task->weight));
                ++row;
            }
        }
        return;
    }
    // The counts are read through TMovingAgent, while the rows hold plain TAgent pointers.
    auto* moving = dynamic_cast<TMovingAgent*>(agent);
    if (moving == nullptr) return;
    setCell(TasksMatrix, 0, 1, "Frequency");
    const TStringList& counts = moving->taskCounts();
    const int entries = static_cast<int>(counts.size());
    setEntryRows(TasksMatrix, entries);
    // Each entry reads "name=count". The first one is left out of both the sum and the rows unless
    // IncludeDefaultBtn is ticked, so the percentages relate to the tasks shown. For counts of 60,
    // 30 and 10 that gives 60%, 30% and 10% with the first, and 75% and 25% without it.
    const int first = IncludeDefaultBtn->isChecked() ? 0 : 1;
    int64_t sum = 0;
    for (int i = first; i < entries; ++i) sum += textToInt(textAfter(counts[i], "="));
    int row = 1;
    for (int i = first; i < entries; ++i, ++row) {
        int32_t count = textToInt(textAfter(counts[i], "="));
        // A sum of 0 gives 0% instead of a division by zero. The product is taken in floating
        // point, so a large count cannot overflow. Each share is rounded by itself, so the column
        // need not add up to 100: three equal counts show 33% each.
        int32_t percent = sum == 0 ? 0 : roundToInt(count * 100.0 / static_cast<double>(sum));
        setCell(TasksMatrix, row, 0, textBefore(counts[i], "="));
        setCell(TasksMatrix, row, 1, std::to_string(percent) + "%");
    }
    // The grid has a row for each count, also when the first is left out. The row left over at the
    // end is blanked, or it would keep the text of an earlier display.
    for (; row <= entries; ++row) {
        setCell(TasksMatrix, row, 0, "");
        setCell(TasksMatrix, row, 1, "");
    }
}

void TInspectorPage::showStimuli() {
    TAgent* agent = selectedAgent();
    if (agent == nullptr) setEntryRows(StimuliMatrix, 0);
    if (!ShowStimBtn->isChecked() || agent == nullptr) return;
    // Generic because the lists differ in type: stimulusOf() gives the stimulus whether the entry
    // is a pointer or the object itself.
    auto show = [this](auto& stimuli) {
        setEntryRows(StimuliMatrix, static_cast<int>(stimuli.size()));
        int row = 1;
        for (auto& entry : stimuli) {
            TStimulus& stimulus = stimulusOf(entry);
            setCell(StimuliMatrix, row, 0, stimulus.name());
            setCell(StimuliMatrix, row, 1, realToText(8, stimulus.currentIntensity()));
            ++row;
        }
    };
    if (emittedStimBtn->isChecked()) {
        // The agent's own external stimuli: asking for its emission would let a brood agent take its
        // siblings into its sum, which changes what the nest feels.
        show(agent->externalStimuli);
    } else if (InternalStimBtn->isChecked()) {
        show(agent->internalStimuli);
    } else {
        show(agent->lastPerceived);
    }
}

void TInspectorPage::selectAgentAt(int32_t x, int32_t y) {
    // A click does nothing when there is no simulation, no place at that point, or no listed agent
    // on it; the choice made before stays.
    TAgentsPlace* place = simulation ? simulation->placeAt(x, y) : nullptr;
    if (place == nullptr) return;
    // The agents of the place in the order of their rows; a click again takes the next of them.
    std::vector<int> rows;
    for (int row = 1; row < static_cast<int>(rowAgents.size()); ++row) {
        if (rowAgents[row] != nullptr && rowAgents[row]->place == place) rows.push_back(row);
    }
    if (rows.empty()) return;
    // The rows were collected in ascending order, as upper_bound needs. It finds the first row
    // after the current one: with agents in rows 2, 5 and 9, a current row of 5 leads to 9, and 9
    // wraps round to 2. With nothing selected the current row is -1, which leads to 2.
    auto next = std::upper_bound(rows.begin(), rows.end(), CurrentTasksMatrix->currentRow());
    const int row = next != rows.end() ? *next : rows.front();
    CurrentTasksMatrix->setCurrentCell(row, 0);
    // Setting the cell shows the details only if the row changed, and does not touch the task and
    // place columns; the refresh brings both up to date, also when the only agent here was already
    // chosen.
    refresh();
    QTableWidgetItem* agent = CurrentTasksMatrix->item(row, 0);
    const QString caption = agent != nullptr ? agent->text() : QString();
    QToolTip::showText(QCursor::pos(), QStringLiteral("%1 at %2: chosen in the inspector")
                                           .arg(caption, QString::fromStdString(place->name)));
}
