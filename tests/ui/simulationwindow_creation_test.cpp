// Experiment creation in the simulation window: dropping agents and the caption counts, the events box,
// the population table and the agent rows, ending and abandoning a creation.

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "display/displaymanager.h"
#include "experiments/startup.h"
#include "kernel/agent.h"
#include "kernel/place.h"
#include "kernel/scheduler.h"
#include "kernel/simulation.h"
#include "text/strutils.h"
#include "ui/launcher.h"
#include "ui/nestcanvas.h"
#include "ui/simulationwindow.h"
#include "ui/support/uitest.h"

namespace {

// Splitting an empty text still gives one empty string, so last() is usable on an empty box, while
// a size of 1 alone does not prove that an event was logged.
QStringList eventLines() { return simControl<QPlainTextEdit>("EventsBox")->toPlainText().split(QLatin1Char('\n')); }

// The column of a type in the population table, or -1.
int columnOf(const QString& type) {
    // Column 0 holds the row titles, so the search begins at 1 and cannot mistake the title "Type"
    // for a type.
    for (int column = 1; column < simControl<QTableWidget>("demographyMatrix")->columnCount(); ++column) {
        if (cell(simControl<QTableWidget>("demographyMatrix"), 0, column) == type) return column;
    }
    return -1;
}

}  // namespace

// Qt Test calls the private slots in the order of their declaration, with init() before and
// cleanup() after each test function. Every test therefore starts in a fresh creation named
// "trial", with nothing dropped yet, and acts on it through the window's controls and through
// globals such as simulation, scheduler and cycleCount.
class TCreationTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void listsTheSpeciesClasses();
    void droppingCountsInTheCaptions();
    void dropsAreRefusedOffTheNest();
    void eventsBoxLines();
    void populationTableAndAgentRows();
    void aTypeWithoutColumnChangesNoCell();
    void startEndsTheCreation();
    void exitAbandonsTheCreation();

private:
    // Held by pointer so that its life spans a single test, and so that a test can exchange it for
    // one prepared differently.
    std::unique_ptr<TOrlixFixture> orlix;
};

// A failure here keeps Qt Test from running the test function itself, so the tests can rely on the
// creation being open.
void TCreationTest::init() {
    orlix = std::make_unique<TOrlixFixture>();
    QVERIFY(createThroughLauncher("harvesters.spc", "colony.nst", "trial"));
}

// The old fixture has to go before init() makes the next. The assignment there builds the new
// object first and destroys the old one afterwards, so without this reset two fixtures would be
// alive at once.
void TCreationTest::cleanup() { orlix.reset(); }

void TCreationTest::listsTheSpeciesClasses() {
    QListWidget* list = simControl<QListWidget>("ListView1");
    QCOMPARE(list->count(), 5);
    QCOMPARE(list->item(workerEntry)->text(), QStringLiteral("Worker"));
    QCOMPARE(list->iconSize(), QSize(2 * displayManager.cellSize, 2 * displayManager.cellSize));
    QVERIFY(list->dragEnabled());
    // The class's picture, white made transparent.
    QImage icon = list->item(workerEntry)->icon().pixmap(list->iconSize()).toImage();
    QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
    // The corner check alone would also pass for a picture that came out wholly transparent, so at
    // least one fully opaque pixel is required too.
    bool drawn = false;
    for (int y = 0; y < icon.height(); ++y) {
        for (int x = 0; x < icon.width(); ++x) drawn = drawn || qAlpha(icon.pixel(x, y)) == 255;
    }
    QVERIFY(drawn);
}

// The caption counts the agents dropped from an entry, wherever they land: 1 after the first drop,
// 3 after two more, of which one goes to another place. An entry without drops keeps its bare
// name.
void TCreationTest::droppingCountsInTheCaptions() {
    QListWidget* list = simControl<QListWidget>("ListView1");
    // A deep copy, so the drops painted on the canvas later cannot change the picture compared
    // with.
    const QImage before = SimulationWindow->canvas()->image.copy();
    dropAgents(workerEntry, 11, 14);
    QCOMPARE(list->item(workerEntry)->text(), QStringLiteral("1 Worker"));
    dropAgents(workerEntry, 11, 14);
    dropAgents(workerEntry, 12, 14);
    QCOMPARE(list->item(workerEntry)->text(), QStringLiteral("3 Worker"));
    QCOMPARE(list->item(eggEntry)->text(), QStringLiteral("Egg"));
    // The scheduler counts by type, "worker", while the list shows the class name, "Worker". The
    // single entry also shows that no egg or other agent came in along the way.
    QCOMPARE(scheduler->countByType(), TStringList{"worker=3"});
    QCOMPARE(simulation->placeAt(11, 14)->agents.size(), size_t(2));
    QVERIFY(SimulationWindow->canvas()->image != before);
}

void TCreationTest::dropsAreRefusedOffTheNest() {
    QListWidget* list = simControl<QListWidget>("ListView1");
    QPoint wall = pixelOf(1, 1);
    QPoint free = pixelOf(11, 14);
    // The accepted case comes first. The four refusals below each change one thing about it: the
    // place is wall, x lies left of the picture, y lies below 31 rows of cells, or the source is
    // not the species list.
    QVERIFY(SimulationWindow->SimulationImageDragOver(list, free.x(), free.y()));
    QVERIFY(!SimulationWindow->SimulationImageDragOver(list, wall.x(), wall.y()));
    QVERIFY(!SimulationWindow->SimulationImageDragOver(list, -2, free.y()));
    QVERIFY(!SimulationWindow->SimulationImageDragOver(list, free.x(), 31 * displayManager.cellSize));
    QVERIFY(!SimulationWindow->SimulationImageDragOver(simControl<QPlainTextEdit>("EventsBox"), free.x(), free.y()));
    dropAgents(workerEntry, 1, 1);
    // A refused drop must leave no trace, neither a number in the caption nor an agent with the
    // scheduler.
    QCOMPARE(list->item(workerEntry)->text(), QStringLiteral("Worker"));
    QVERIFY(scheduler->countByType().empty());
}

void TCreationTest::eventsBoxLines() {
    QCOMPARE(simControl<QPlainTextEdit>("EventsBox")->toPlainText(), QStringLiteral("(nothing yet)"));
    dropAgents(queenEntry, 11, 14);
    // Comparing the whole list shows that the first event replaces the "(nothing yet)" text
    // instead of following it.
    QCOMPARE(eventLines(), QStringList{"00000000: Birth of one queen"});
    // The cycle is set by hand, as no cycle runs during a creation. It is written with eight
    // digits, so 1000 becomes 00001000.
    cycleCount = 1000;
    SimulationWindow->logEvent("Saving data");
    QCOMPARE(eventLines().last(), QStringLiteral("00001000: Saving data"));
    simControl<QCheckBox>("ShowEventsBtn")->setChecked(false);
    SimulationWindow->logEvent("not shown");
    // The birth and "Saving data" are the two lines. The event logged while the box was unticked
    // has not been added.
    QCOMPARE(eventLines().size(), 2);
    // cycleCount is a global, so it is put back for whatever runs next.
    cycleCount = 0;
}

void TCreationTest::populationTableAndAgentRows() {
    QTableWidget* table = simControl<QTableWidget>("demographyMatrix");
    // One title column and six for types. The species has five types, which leaves column 6 blank.
    QCOMPARE(table->columnCount(), 7);
    QCOMPARE(table->rowCount(), 5);
    QCOMPARE(table->columnWidth(3), 80);
    QCOMPARE(table->rowHeight(2), 24);
    const char* titles[5] = {"Type", "Born", "Dead", "Number", "Next in"};
    for (int row = 0; row < 5; ++row) QCOMPARE(cell(table, row, 0), QString::fromLatin1(titles[row]));
    QStringList types;
    for (int column = 1; column <= 5; ++column) types << cell(table, 0, column);
    QCOMPARE(types, (QStringList{"egg", "larva", "pupa", "queen", "worker"}));
    QCOMPARE(cell(table, 0, 6), QString());
    for (int row = 1; row <= 4; ++row) QCOMPARE(cell(table, row, columnOf("worker")), QStringLiteral("0"));

    dropAgents(workerEntry, 11, 14, 2);
    dropAgents(eggEntry, 12, 14);
    const int worker = columnOf("worker");
    QCOMPARE(cell(table, 1, worker), QStringLiteral("2"));
    QCOMPARE(cell(table, 3, worker), QStringLiteral("2"));
    // Once agents are dropped, a type without any shows "- 0 -" instead of the plain "0" that the
    // worker column held before.
    QCOMPARE(cell(table, 3, columnOf("queen")), QStringLiteral("- 0 -"));
    QCOMPARE(cell(table, 4, columnOf("queen")), QStringLiteral(" - "));

    QTableWidget* rows = simControl<QTableWidget>("CurrentTasksMatrix");
    // The title row and three agents, two workers and an egg, in order of birth.
    QCOMPARE(rows->rowCount(), 4);
    QCOMPARE(cell(rows, 0, 0), QStringLiteral("Agent"));
    QCOMPARE(cell(rows, 0, 1), QStringLiteral("Current Task"));
    QCOMPARE(cell(rows, 1, 0), QStringLiteral("00000000: worker"));
    QCOMPARE(cell(rows, 3, 0), QStringLiteral("00000000: egg"));

    // A death: the agent's row takes the last row's agent, the last row goes.
    TAgent* first = SimulationWindow->agentOfRow(1);
    // Both pointers are fetched before the death, because the rows are renumbered by it.
    TAgent* egg = SimulationWindow->agentOfRow(3);
    // takeOutOfWorld() hands over ownership and reset() destroys the agent, so first must not be
    // used after this line.
    first->takeOutOfWorld().reset();
    QCOMPARE(rows->rowCount(), 3);
    QCOMPARE(SimulationWindow->agentOfRow(1), egg);
    QCOMPARE(cell(rows, 1, 0), QStringLiteral("00000000: egg"));
    // One of the two workers died: Dead goes from 0 to 1 and Number from 2 to 1.
    QCOMPARE(cell(table, 2, worker), QStringLiteral("1"));
    QCOMPARE(cell(table, 3, worker), QStringLiteral("1"));
    QCOMPARE(eventLines().last(), QStringLiteral("00000000: Death of one worker"));
}

void TCreationTest::aTypeWithoutColumnChangesNoCell() {
    // Reset first, for the same reason as in cleanup(): the old fixture must be gone before
    // another is constructed.
    orlix.reset();
    // With false the fixture waits for start(), which leaves time to write the species file.
    orlix = std::make_unique<TOrlixFixture>(false);
    std::string text = "species Seven {polygyny false}\ngraphics kernel.bmp {size 20}\n{}\n";
    // Seven classes for six type columns. For 'c' the loop adds "class C {system TMovingAgent type
    // c }" and "endClass C", the capital coming from 'c' - 'a' + 'A'. The last type, g, finds no
    // column.
    for (char type = 'a'; type <= 'g'; ++type) {
        std::string name(1, static_cast<char>(type - 'a' + 'A'));
        text += "class " + name + " {system TMovingAgent type " + std::string(1, type) + " }\nendClass " + name + "\n";
    }
    orlix->writeFile("SPECIES/seven.spc", text);
    orlix->start();
    QVERIFY(createThroughLauncher("seven.spc", "colony.nst", "seven"));
    QTableWidget* table = simControl<QTableWidget>("demographyMatrix");
    QCOMPARE(cell(table, 0, 6), QStringLiteral("f"));
    QStringList before;
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 7; ++column) before << cell(table, row, column);
    }
    dropAgents(6, 11, 14);
    QStringList after;
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 7; ++column) after << cell(table, row, column);
    }
    QCOMPARE(after, before);
    // Without this check and the next, an unchanged table would prove nothing, since a drop that
    // failed would leave it unchanged as well.
    QCOMPARE(eventLines().last(), QStringLiteral("00000000: Birth of one g"));
    QCOMPARE(simControl<QTableWidget>("CurrentTasksMatrix")->rowCount(), 2);
}

void TCreationTest::startEndsTheCreation() {
    dropAgents(queenEntry, 11, 14);
    SimulationWindow->ExpCreationBtnClick();
    QVERIFY(!SimulationWindow->creating);
    QVERIFY(!simControl<QToolBar>("CreationControls")->isVisible());
    QVERIFY(simControl<QToolBar>("RunControls")->isVisible());
    QVERIFY(simControl<QToolBar>("EventsControls")->isVisible());
    QCOMPARE(SimulationWindow->graphicsPeriod(), 9);
    QCOMPARE(SimulationWindow->inspectorPeriod(), 9);
    QVERIFY(QFile::exists(QString::fromStdString(orlix->path("EXP/trial/seed.exp"))));
    QVERIFY(QFile::exists(QString::fromStdString(orlix->path("EXP/trial/simul001.exp"))));
    // The first food is on the food locations.
    QVERIFY(!scheduler->passiveAgents.empty() || !scheduler->newAgents.empty());
    // Dropping is over.
    dropAgents(queenEntry, 11, 14);
    // The caption would read "2 Queen" had the second drop been taken.
    QCOMPARE(simControl<QListWidget>("ListView1")->item(queenEntry)->text(), QStringLiteral("1 Queen"));
}

void TCreationTest::exitAbandonsTheCreation() {
    dropAgents(workerEntry, 11, 14);
    // A window that was never shown is not visible either, so showing it first gives the check for
    // a hidden window something to detect.
    SimulationWindow->show();
    simControl<QToolButton>("ExitCreationBtn")->click();
    QVERIFY(!simControl<QToolBar>("CreationControls")->isVisible());
    QVERIFY(!simControl<QToolBar>("NestCreationControls")->isVisible());
    QVERIFY(!SimulationWindow->creating);
    QVERIFY(!simulation);
    QVERIFY(!SimulationWindow->isVisible());
    QVERIFY(Launcher->isVisible());
    // Leaving asks nothing, even though an agent has been dropped.
    QVERIFY(orlix->boxes.questions.empty());
    QVERIFY(!QDir(QString::fromStdString(orlix->path("EXP/trial"))).exists());
}

QTEST_MAIN(TCreationTest)
#include "simulationwindow_creation_test.moc"
