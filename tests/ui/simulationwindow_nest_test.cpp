// The nest editor of the simulation window: its tools, editing with the mouse, choosing, saving and
// leaving a nest, and the question about a modified nest.

#include <QComboBox>
#include <QFileDialog>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "display/displaymanager.h"
#include "kernel/agent.h"
#include "kernel/nestcodes.h"
#include "kernel/place.h"
#include "kernel/simulation.h"
#include "experiments/nestfile.h"
#include "text/textfile.h"
#include "ui/launcher.h"
#include "ui/nestcanvas.h"
#include "ui/simulationwindow.h"
#include "ui/support/uitest.h"

namespace {

// Compared word for word with the questions recorded by the fixture's boxes.
const char* const question = "The nest has been modified. Would you like to save it ?";

QToolButton* tool(const char* name) { return named<QToolButton>(SimulationWindow, name); }

// Calls the window's handler directly with pixel coordinates. What the press does depends on the
// tool chosen before it.
void press(int x, int y) {
    QPoint at = pixelOf(x, y);
    SimulationWindow->SimulationImageMouseDown(Qt::LeftButton, at.x(), at.y());
}

// Answers the save dialog, once it is open, with a file (or cancels it when the name is empty).
void answerSaveDialog(const QString& path) {
    // Must be called before the action that opens the dialog, because that action does not return
    // until the dialog is closed. The timer fires in the dialog's own event loop. The path is
    // captured by value, as this function has returned by then.
    QTimer::singleShot(0, SimulationWindow, [path] {
        QFileDialog* dialog = simControl<QFileDialog>("SaveNestDlg");
        if (path.isEmpty()) {
            dialog->reject();
        } else {
            dialog->selectFile(path);
            // accept() is protected in QFileDialog but public in QDialog, hence the cast. Being
            // virtual, the call still runs the file dialog's own version.
            static_cast<QDialog*>(dialog)->accept();
        }
    });
}

// The names of the agents on place (x, y).
QStringList agentsAt(int x, int y) {
    // The list is empty both for a place without agents and for coordinates where there is no
    // place.
    QStringList names;
    if (TAgentsPlace* place = simulation->placeAt(x, y)) {
        for (const auto& agent : place->agents) names << QString::fromStdString(agent->className());
    }
    return names;
}

// Reads a nest file as the current nest.
void readNest(const std::string& path) {
    // Replaces the global nest data, such as nestCodes and the lists of sources, so the checks
    // after it see what the file holds.
    TTextReader file = TTextReader::open(path);
    fileInNest(file);
}

}  // namespace

// There is no init() here: each test builds its own fixture on the stack, since one of them needs
// a nest file written before the start. A test then enters the editor through the launcher,
// chooses a tool, presses on places and looks at the simulation, the modified flag and the
// questions asked.
class TNestEditorTest : public QObject {
    Q_OBJECT
private slots:
    void entersOnTheBlankNest();
    void toolsEditThePlaces();
    void savingWritesTheEditedNest();
    void cancellingTheDialogSavesNothing();
    void choosingAnotherNestAsksFirst();
    void leavingTheEditor();
};

void TNestEditorTest::entersOnTheBlankNest() {
    TOrlixFixture orlix;
    Launcher->BitBtn2Click();
    QVERIFY(SimulationWindow->editingNest);
    QVERIFY(simControl<QToolBar>("NestCreationControls")->isVisible());
    QVERIFY(!simControl<QToolBar>("RunControls")->isVisible());
    QVERIFY(!simControl<QToolBar>("EventsControls")->isVisible());
    QVERIFY(simControl<QComboBox>("Create_NestList")->findText(QStringLiteral("colony.nst")) >= 0);
    QVERIFY(SimulationWindow->nestTool.empty());
    QVERIFY(!SimulationWindow->nestModified);
    const QImage& picture = SimulationWindow->canvas()->image;
    // The picture covers the nest exactly, one square of cellSize pixels for each place.
    QCOMPARE(picture.size(), QSize(displayManager.nestWidth * displayManager.cellSize,
                                   displayManager.nestHeight * displayManager.cellSize));
    QVERIFY(displayManager.displayOn);
    // The display manager must draw on this very canvas. canvas() gives a const pointer, so the
    // casts are needed to bring both sides to the same type.
    QCOMPARE(displayManager.canvas, static_cast<TCanvas*>(const_cast<TNestCanvas*>(SimulationWindow->canvas())));

    // Without a tool the mouse changes nothing.
    press(3, 3);
    QVERIFY(!SimulationWindow->nestModified);
}

void TNestEditorTest::toolsEditThePlaces() {
    TOrlixFixture orlix;
    Launcher->BitBtn2Click();
    const struct {
        const char* button;
        const char* tool;
    } tools[] = {{"ObstacleBtn", "Obstacle"}, {"BlankBtn", "Blank"},   {"FoodLocationBtn", "FoodLocation"},
                 {"HumidityBtn", "Humidity"}, {"LightBtn", "Light"}, {"OutsideBtn", "Outside"}};
    // Each button stores its tool's name, which is the button's name without "Btn", and stays
    // pressed.
    for (const auto& entry : tools) {
        tool(entry.button)->click();
        QCOMPARE(SimulationWindow->nestTool, std::string(entry.tool));
        QVERIFY(tool(entry.button)->isChecked());
    }

    tool("LightBtn")->click();
    // The presses that follow all go to place (5, 2), so every tool meets what the one before it
    // left there: light, humidity, obstacle, food location and finally blank.
    press(5, 2);
    QVERIFY(SimulationWindow->nestModified);
    QCOMPARE(agentsAt(5, 2), QStringList{"Light"});
    // A source replaces what stood there: another source, or an obstacle.
    tool("HumidityBtn")->click();
    press(5, 2);
    // The list holds exactly one name, so the light has been removed and not just joined by the
    // humidity source.
    QCOMPARE(agentsAt(5, 2), QStringList{"Humidity"});
    tool("ObstacleBtn")->click();
    press(5, 2);
    QVERIFY(simulation->isObstacleAt(5, 2));
    tool("FoodLocationBtn")->click();
    press(5, 2);
    QVERIFY(!simulation->isObstacleAt(5, 2));
    QCOMPARE(agentsAt(5, 2), QStringList{"FoodLocation"});
    tool("BlankBtn")->click();
    press(5, 2);
    QVERIFY(agentsAt(5, 2).isEmpty());

    // The picture shows the edit at once: an obstacle's cell is drawn in the wall's colours.
    tool("ObstacleBtn")->click();
    // Copied after the tool is chosen, so a difference can only come from the press.
    const QImage before = SimulationWindow->canvas()->image.copy();
    press(7, 2);
    QVERIFY(SimulationWindow->canvas()->image != before);

    // Outside the nest nothing happens.
    SimulationWindow->nestModified = false;
    // The flag was cleared just above because the earlier edits had set it. The two presses miss
    // the nest on the left, at x = -3, and on the right, one pixel past the first column of pixels
    // outside it. The second also tries the right button.
    SimulationWindow->SimulationImageMouseDown(Qt::LeftButton, -3, 10);
    SimulationWindow->SimulationImageMouseDown(Qt::RightButton, displayManager.nestWidth * displayManager.cellSize + 1, 10);
    QVERIFY(!SimulationWindow->nestModified);
}

void TNestEditorTest::savingWritesTheEditedNest() {
    TOrlixFixture orlix(false);
    // One character for each place, with coordinates counted from 1. The 2 in "12001" is therefore
    // the light at (2, 2), and the 1s around the edge are obstacles.
    orlix.writeFile("NESTS/onelight.nst", nestText({"11111", "12001", "10001", "11111"}));
    orlix.start();
    Launcher->BitBtn2Click();
    QVERIFY(choose(simControl<QComboBox>("Create_NestList"), QStringLiteral("onelight.nst")));
    QCOMPARE(Launcher->nestFileName, std::string("onelight.nst"));
    QCOMPARE(displayManager.nestWidth, 5);
    QCOMPARE(agentsAt(2, 2), QStringList{"Light"});

    // The light made blank, a humidity source and an obstacle added.
    tool("BlankBtn")->click();
    press(2, 2);
    tool("HumidityBtn")->click();
    // Place (4, 3) is the last 0 of "10001", and (3, 2), used next, is the 0 beside the light.
    // Both are free before the edit.
    press(4, 3);
    tool("ObstacleBtn")->click();
    press(3, 2);
    QVERIFY(SimulationWindow->nestModified);
    const QString saved = QString::fromStdString(orlix.path("NESTS/edited.nst"));
    // Queued before the save button is pressed, since the click waits for the dialog's answer.
    answerSaveDialog(saved);
    SimulationWindow->SaveNestBtnClick();
    // A completed save clears the flag, and the new file becomes the current entry of the list.
    QVERIFY(!SimulationWindow->nestModified);
    QCOMPARE(simControl<QComboBox>("Create_NestList")->currentText(), QStringLiteral("edited.nst"));
    QVERIFY(lightSources.empty());

    // Reading the file back checks what was written.
    readNest(saved.toStdString());
    QVERIFY(lightSources.empty());
    QCOMPARE(humiditySources, (std::vector<TApoint>{TApoint(4, 3)}));
    // nestCodes is indexed by x and then y, so [3][2] is the obstacle pressed at (3, 2).
    QCOMPARE(nestCodes[2][2], codeFree);
    QCOMPARE(nestCodes[3][2], codeObstacle);
    QCOMPARE(nestCodes[4][3], codeHumidity);
}

void TNestEditorTest::cancellingTheDialogSavesNothing() {
    TOrlixFixture orlix;
    const size_t bundled = Launcher->listFiles("NESTS\\*.nst").size();
    Launcher->BitBtn2Click();
    tool("ObstacleBtn")->click();
    press(4, 2);
    answerSaveDialog(QString());
    SimulationWindow->SaveNestBtnClick();
    // The edit is still unsaved after the cancel, so the flag must stay set for the editor to ask
    // about it later.
    QVERIFY(SimulationWindow->nestModified);
    QCOMPARE(Launcher->listFiles("NESTS\\*.nst").size(), bundled);
}

void TNestEditorTest::choosingAnotherNestAsksFirst() {
    TOrlixFixture orlix;
    const size_t bundled = Launcher->listFiles("NESTS\\*.nst").size();
    Launcher->BitBtn2Click();
    tool("ObstacleBtn")->click();
    press(4, 2);

    // No: the changes are dropped and the chosen nest comes in.
    QVERIFY(choose(simControl<QComboBox>("Create_NestList"), QStringLiteral("arena.nst")));
    // No answer was prepared, and the boxes then answer no.
    QCOMPARE(orlix.boxes.questions, std::vector<std::string>{question});
    QVERIFY(!SimulationWindow->nestModified);
    QCOMPARE(Launcher->nestFileName, std::string("arena.nst"));
    QCOMPARE(Launcher->listFiles("NESTS\\*.nst").size(), bundled);

    // Yes: saved first, through the dialog.
    press(4, 2);
    // The obstacle tool has outlived the change of nest, so the press alone modified the new one.
    // The yes and the dialog's answer must both be ready before the choice, which uses them one
    // after the other.
    orlix.boxes.answers = {true};
    answerSaveDialog(QString::fromStdString(orlix.path("NESTS/kept.nst")));
    QVERIFY(choose(simControl<QComboBox>("Create_NestList"), QStringLiteral("colony.nst")));
    QCOMPARE(orlix.boxes.questions.size(), size_t(2));
    // Exactly one file more, the nest saved as kept.nst. The name and the width of 40 then show
    // that the chosen nest was still loaded after the save.
    QCOMPARE(Launcher->listFiles("NESTS\\*.nst").size(), bundled + 1);
    QCOMPARE(Launcher->nestFileName, std::string("colony.nst"));
    QCOMPARE(displayManager.nestWidth, 40);

    // An unmodified nest asks nothing.
    QVERIFY(choose(simControl<QComboBox>("Create_NestList"), QStringLiteral("arena.nst")));
    // The count stays at two, as the nest loaded last has not been edited.
    QCOMPARE(orlix.boxes.questions.size(), size_t(2));
}

void TNestEditorTest::leavingTheEditor() {
    TOrlixFixture orlix;
    Launcher->BitBtn2Click();
    // Shown first, so that the later check for a hidden window sees a real change.
    SimulationWindow->show();
    tool("LightBtn")->click();
    press(3, 2);
    SimulationWindow->ExitNestBtnClick();
    // The question is answered no, so the editor closes without a save dialog and the simulation
    // is given up.
    QCOMPARE(orlix.boxes.questions, std::vector<std::string>{question});
    QVERIFY(!simControl<QToolBar>("NestCreationControls")->isVisible());
    QVERIFY(!SimulationWindow->editingNest);
    QVERIFY(!simulation);
    QVERIFY(!SimulationWindow->isVisible());
    QVERIFY(Launcher->isVisible());

    // In again: a fresh editor.
    Launcher->BitBtn2Click();
    // The light tool was chosen and the nest left unsaved the last time. Neither the tool, its
    // pressed button nor the modified flag may carry over.
    QVERIFY(SimulationWindow->nestTool.empty());
    QVERIFY(!tool("LightBtn")->isChecked());
    QVERIFY(!SimulationWindow->nestModified);
}

QTEST_MAIN(TNestEditorTest)
#include "simulationwindow_nest_test.moc"
