// The agent inspector and the population table's "Next in": the variables, tasks (weights and
// frequencies) and stimuli of the chosen agent, and the cell painting of the grids.

#include <QCheckBox>
#include <QPainter>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include "kernel/agent.h"
#include "kernel/bioagent.h"
#include "kernel/movingagent.h"
#include "kernel/scheduler.h"
#include "kernel/simulation.h"
#include "kernel/task.h"
#include "kernel/variables.h"
#include "ui/simulationwindow.h"
#include "ui/support/uitest.h"

namespace {

// Joins the first two columns of each row with a bar, the title row included, so one comparison
// checks the title, the order and the number of entries. A blank row comes out as a lone bar, and
// a size is the number of entries plus one.
QStringList rowsOf(QTableWidget* table) {
    QStringList rows;
    for (int row = 0; row < table->rowCount(); ++row) rows << cell(table, row, 0) + "|" + cell(table, row, 1);
    return rows;
}

// The agent rows in order of birth: the queen, the worker, two eggs.
enum { queenRow = 1, workerRow = 2, firstEggRow = 3, secondEggRow = 4 };

// Moves the table's current cell, which is how the window learns which agent to inspect. The row
// must be one of the constants above, since row 0 holds the titles.
void select(int row) { simControl<QTableWidget>("CurrentTasksMatrix")->setCurrentCell(row, 0); }

// Gives the agent's own variable, not a copy: a value written through it changes the running
// colony, while the tables show it only after their next update. The name must be a variable of
// that agent, as callers use the result at once.
TVariable* variable(int row, const char* name) { return SimulationWindow->agentOfRow(row)->variables.atKey(name); }

}  // namespace

// Qt Test runs init and cleanup around each test and each data row, so the values a test writes
// into its agents never reach the next one.
class TInspectorTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void variablesOfTheChosenAgent();
    void taskWeights();
    void choosingAnotherAgentShowsItsTasks();
    void taskFrequencies_data();
    void taskFrequencies();
    void frequenciesOfOtherAgentsLeaveTheTable();
    void stimuliByKind();
    void emittedStimuliOfBroodChangeNothing();
    void nextIn();
    void cellPainting();

private:
    // Lives from init to cleanup, and so is also torn down after a test that failed half way.
    std::unique_ptr<TOrlixFixture> orlix;
};

void TInspectorTest::init() {
    orlix = std::make_unique<TOrlixFixture>();
    QVERIFY(createThroughLauncher("harvesters.spc", "colony.nst", "inspect"));
    // The order of these drops is the order of birth, and so gives the row constants their values.
    // Another agent dropped earlier would shift the rows after it.
    dropAgents(queenEntry, 20, 14);
    dropAgents(workerEntry, 20, 14);
    dropAgents(eggEntry, 21, 14, 2);
    SimulationWindow->ExpCreationBtnClick();
    // One cycle runs before each test; the stimuli test counts on this, as its own step is then
    // the queen's second cycle.
    SimulationWindow->StepBtnClick();
    SimulationWindow->TasksViewEnter();
}

void TInspectorTest::cleanup() { orlix.reset(); }

void TInspectorTest::variablesOfTheChosenAgent() {
    QTableWidget* table = simControl<QTableWidget>("VariablesMatrix");
    QCOMPARE(rowsOf(table), QStringList{"Name|Value"});
    // Written before the agent is chosen, because choosing is what fills the table. The fraction
    // shows with four decimals, padded to eight characters, hence the leading space expected
    // below.
    variable(workerRow, "foodLevel")->value = 14.25f;
    select(workerRow);
    QCOMPARE(SimulationWindow->selectedAgent(), SimulationWindow->agentOfRow(workerRow));
    QStringList rows = rowsOf(table);
    // The title and five variables.
    QCOMPARE(rows.size(), 6);
    QCOMPARE(rows[2], QStringLiteral("carryingCapacity|1"));
    QCOMPARE(rows[4], QStringLiteral("foodLevel| 14.2500"));
    QCOMPARE(cell(table, 5, 0), QStringLiteral("lifeTime"));
    // The title row cannot be chosen once entries follow it.
    QVERIFY(!(table->item(0, 0)->flags() & Qt::ItemIsSelectable));

    // "Show" unticked: the table keeps what it shows.
    simControl<QCheckBox>("ShowVarBtn")->setChecked(false);
    select(queenRow);
    QCOMPARE(rowsOf(table), rows);
    // Ticked again before the next choice, which can then fill the table: the title and the egg's
    // three variables.
    simControl<QCheckBox>("ShowVarBtn")->setChecked(true);
    select(firstEggRow);
    QCOMPARE(rowsOf(table).size(), 4);
}

void TInspectorTest::taskWeights() {
    select(workerRow);
    simControl<QRadioButton>("weightBtn")->click();
    QTableWidget* table = simControl<QTableWidget>("TasksMatrix");
    TAgent* worker = SimulationWindow->agentOfRow(workerRow);
    QCOMPARE(cell(table, 0, 1), QStringLiteral("Weight"));
    QCOMPARE(table->rowCount(), worker->tasks->count() + 1);
    // Row 0 is the title, so the first task is in row 1; the rows must follow the order in which
    // the task list is iterated.
    int row = 1;
    for (const auto& [name, task] : *worker->tasks) {
        QCOMPARE(cell(table, row, 0), QString::fromStdString(name));
        QCOMPARE(cell(table, row, 1), QString::fromStdString(realToText(8, task->weight)));
        ++row;
    }
}

// No button is clicked here: weights are what the table shows from the start, and each choice must
// replace the rows of the agent before, also when the new list is shorter.
void TInspectorTest::choosingAnotherAgentShowsItsTasks() {
    QTableWidget* table = simControl<QTableWidget>("TasksMatrix");
    select(queenRow);
    QCOMPARE(rowsOf(table), (QStringList{"Name|Weight", "lay|1"}));
    TAgent* worker = SimulationWindow->agentOfRow(workerRow);
    select(workerRow);
    QCOMPARE(table->rowCount(), worker->tasks->count() + 1);
    QCOMPARE(cell(table, 1, 0), QString::fromStdString(worker->tasks->keyAt(0)));
    select(firstEggRow);
    QCOMPARE(rowsOf(table), (QStringList{"Name|Weight", "grown|1"}));
}

// Qt Test pairs this with taskFrequencies by name and runs that once per row. A percentage is a
// count's share of the counts shown: without default, 3 of 4 is 75%; with it, 5 of 9 is 56%. The
// table keeps a row for each count, so leaving default out ends it with a blank one.
void TInspectorTest::taskFrequencies_data() {
    QTest::addColumn<QStringList>("counts");
    QTest::addColumn<bool>("includeDefault");
    QTest::addColumn<QStringList>("rows");
    const QStringList counts{"default=5", "forage=3", "rest=1"};
    QTest::newRow("without default") << counts << false
                                     << QStringList{"Name|Frequency", "forage|75%", "rest|25%", "|"};
    QTest::newRow("with default") << counts << true
                                  << QStringList{"Name|Frequency", "default|56%", "forage|33%", "rest|11%"};
    // With default left out the total is 0, and the share must read 0% rather than come from a
    // division by zero.
    QTest::newRow("counts of 0") << QStringList{"default=4", "forage=0"} << false
                                 << QStringList{"Name|Frequency", "forage|0%", "|"};
    QTest::newRow("no counts") << QStringList{} << false << QStringList{"Name|Frequency"};
    // 1 of 8 is 12.5% and goes down to 12, 7 of 8 is 87.5% and goes up to 88: a half goes to the
    // even neighbour.
    QTest::newRow("halves to even") << QStringList{"default=0", "a=1", "b=7"} << false
                                    << QStringList{"Name|Frequency", "a|12%", "b|88%", "|"};
}

void TInspectorTest::taskFrequencies() {
    QFETCH(QStringList, counts);
    QFETCH(bool, includeDefault);
    QFETCH(QStringList, rows);
    auto* worker = dynamic_cast<TMovingAgent*>(SimulationWindow->agentOfRow(workerRow));
    QVERIFY(worker != nullptr);
    TStringList lines;
    for (const QString& entry : counts) lines.push_back(entry.toStdString());
    // Replaces what the worker counted during init's cycle, so that the percentages depend on the
    // data row alone.
    worker->setTaskCounts(lines);
    select(workerRow);
    simControl<QCheckBox>("IncludeDefaultBtn")->setChecked(includeDefault);
    simControl<QRadioButton>("frequencyBtn")->click();
    QCOMPARE(rowsOf(simControl<QTableWidget>("TasksMatrix")), rows);
}

// An egg has no frequencies to show, so the worker's rows stay although the egg is now chosen.
// Asking for weights fills the table again.
void TInspectorTest::frequenciesOfOtherAgentsLeaveTheTable() {
    select(workerRow);
    simControl<QRadioButton>("frequencyBtn")->click();
    QStringList shown = rowsOf(simControl<QTableWidget>("TasksMatrix"));
    select(firstEggRow);
    simControl<QRadioButton>("frequencyBtn")->click();
    QCOMPARE(rowsOf(simControl<QTableWidget>("TasksMatrix")), shown);
    simControl<QRadioButton>("weightBtn")->click();
    QCOMPARE(cell(simControl<QTableWidget>("TasksMatrix"), 0, 1), QStringLiteral("Weight"));
}

void TInspectorTest::stimuliByKind() {
    QTableWidget* table = simControl<QTableWidget>("StimuliMatrix");
    select(queenRow);
    simControl<QRadioButton>("emittedStimBtn")->click();
    QCOMPARE(rowsOf(table), (QStringList{"Name|Intensity", "queen|40"}));
    simControl<QRadioButton>("InternalStimBtn")->click();
    QCOMPARE(rowsOf(table), (QStringList{"Name|Intensity", "default|1", "lay|0"}));
    SimulationWindow->StepBtnClick();  // the queen, admitted in the first cycle, perceives in the second
    simControl<QRadioButton>("perceivedStimBtn")->click();
    TAgent* queen = SimulationWindow->agentOfRow(queenRow);
    QCOMPARE(table->rowCount(), static_cast<int>(queen->lastPerceived.size()) + 1);
    for (size_t i = 0; i < queen->lastPerceived.size(); ++i) {
        QCOMPARE(cell(table, static_cast<int>(i) + 1, 0), QString::fromStdString(queen->lastPerceived[i].name()));
    }
    // Without this, a queen that perceived nothing would pass, as the loop above would compare no
    // rows.
    QVERIFY(table->rowCount() > 1);
}

// Showing an egg's emitted stimuli must only read them. The flags of both eggs are noted
// beforehand and compared afterwards, so a change to the egg not chosen is caught as well.
void TInspectorTest::emittedStimuliOfBroodChangeNothing() {
    auto* first = dynamic_cast<TBroodAgent*>(SimulationWindow->agentOfRow(firstEggRow));
    auto* second = dynamic_cast<TBroodAgent*>(SimulationWindow->agentOfRow(secondEggRow));
    QVERIFY(first != nullptr && second != nullptr);
    const bool firstCounted = first->counted;
    const bool secondCounted = second->counted;
    select(firstEggRow);
    simControl<QRadioButton>("emittedStimBtn")->click();
    QCOMPARE(simControl<QTableWidget>("StimuliMatrix")->rowCount(),
             static_cast<int>(first->externalStimuli.size()) + 1);
    QCOMPARE(first->counted, firstCounted);
    QCOMPARE(second->counted, secondCounted);
}

void TInspectorTest::nextIn() {
    QTableWidget* table = simControl<QTableWidget>("demographyMatrix");
    // Finds the column by its title, so the order of the types does not matter, and reads row 4,
    // "Next in". The text for a missing column differs from the dash of a type with nothing to
    // come.
    auto nextOf = [table](const char* type) {
        for (int column = 1; column < table->columnCount(); ++column) {
            if (cell(table, 0, column) == QLatin1String(type)) return cell(table, 4, column);
        }
        return QStringLiteral("no column");
    };
    // Two eggs of lifeTime maximum 2000 at 1940 and 1970: a larva in 30 cycles.
    variable(firstEggRow, "lifeTime")->value = 1940;
    variable(secondEggRow, "lifeTime")->value = 1970;
    // The next egg comes from the queen's interval, not from the age of any brood.
    variable(queenRow, "reproducingInterval")->value = 700.5f;
    SimulationWindow->updatePopulation();
    QCOMPARE(nextOf("larva"), QStringLiteral("30"));
    QCOMPARE(nextOf("egg"), QStringLiteral("700.5000"));
    QCOMPARE(nextOf("pupa"), QStringLiteral(" - "));
    QCOMPARE(nextOf("queen"), QStringLiteral(" - "));
    // The comparison takes the integer part of the value found so far: 29.5 is not below 29.8 truncated.
    variable(firstEggRow, "lifeTime")->value = 1970.2f;
    variable(secondEggRow, "lifeTime")->value = 1970.5f;
    SimulationWindow->updatePopulation();
    // The first egg has 29.8 cycles left and the second 29.5, which is compared with 29 and so
    // does not replace it. The difference is taken in float to give the same digits as the table.
    QCOMPARE(nextOf("larva"), QString::fromStdString(realToText(8, 2000.0f - 1970.2f)));
}

void TInspectorTest::cellPainting() {
    QTableWidget* table = simControl<QTableWidget>("demographyMatrix");
    SimulationWindow->DemographyViewEnter();
    SimulationWindow->resize(1200, 800);
    SimulationWindow->show();
    table->setCurrentCell(1, 2);
    QImage shot = table->grab().toImage();
    // Samples near the lower left corner of the cell, two pixels in, to meet the background rather
    // than the text or the grid line.
    auto inside = [table, &shot](int row, int column) {
        QRect box = table->visualItemRect(table->item(row, column));
        return shot.pixel(box.left() + 2, box.bottom() - 2);
    };
    QCOMPARE(QColor(inside(1, 2)), QColor(255, 255, 0));
    QCOMPARE(QColor(inside(3, 2)), QColor(255, 255, 255));
    // The text of the "Number" row is navy, of the first column grey.
    auto hasColour = [table, &shot](int row, int column, QRgb colour) {
        QRect box = table->visualItemRect(table->item(row, column));
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x) {
                if ((shot.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) return true;
            }
        }
        return false;
    };
    QVERIFY(hasColour(3, 5, qRgb(0, 0, 128)));
    QVERIFY(hasColour(0, 0, qRgb(128, 128, 128)));
    // The same column in another row has no navy, so the colour belongs to the row and not to the
    // column.
    QVERIFY(!hasColour(1, 5, qRgb(0, 0, 128)));
}

QTEST_MAIN(TInspectorTest)
#include "simulationwindow_inspector_test.moc"
