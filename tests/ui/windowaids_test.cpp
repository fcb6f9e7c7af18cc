// The aids of the windows: the speed control, the menu bar and its keys, the tool tips, the About box,
// what the windows remember from one session to the next, the title, the size of the windows, the counts
// of stacked agents and the choice of an agent on the nest, and the stand-in of a class without pictures.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSlider>
#include <QStackedWidget>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "display/displaymanager.h"
#include "kernel/scheduler.h"
#include "kernel/species.h"
#include "kernel/simulation.h"
#include "text/system.h"
#include "ui/application.h"
#include "ui/nestcanvas.h"
#include "ui/launcher.h"
#include "ui/simulationwindow.h"
#include "ui/speciesbrowser.h"
#include "ui/speedcontrol.h"
#include "ui/support/browsertest.h"
#include "ui/support/uitest.h"

namespace {

// Key clicks reach a window's shortcuts only while it is active, hence the wait. A failing QVERIFY
// normally returns from this helper alone, so the calling test still goes on after the failure is
// recorded.
void activate(QWidget* window) {
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
}

// Every action of a menu and of its sub-menus.
QList<QAction*> actionsOf(QMenuBar* bar) {
    QList<QAction*> found;
    QList<QMenu*> menus;
    for (QAction* action : bar->actions()) {
        if (action->menu()) menus << action->menu();
    }
    // The menus wait in a queue, so a sub-menu's actions follow those of all menus queued before
    // it. A single menu with A, a sub-menu holding B, and C gives A, C, B. The entry that opens a
    // sub-menu is not listed itself, nor is a separator.
    while (!menus.isEmpty()) {
        QMenu* menu = menus.takeFirst();
        for (QAction* action : menu->actions()) {
            if (action->menu()) {
                menus << action->menu();
            } else if (!action->isSeparator()) {
                found << action;
            }
        }
    }
    return found;
}

}  // namespace

class TWindowAidsTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init before and cleanup after each test function, so every test has its own
    // folder, empty settings and new windows.
    void init();
    void cleanup();
    void theSpeedControlPacesTheRunAndIsRemembered();
    void theMenusHoldEveryToolButtonWithItsKeys();
    void keysOfTheModeInForceOnly();
    void theAboutBoxNamesVersionLicenceAndFolder();
    void placesAndTheLastExperimentAreRemembered();
    void theWindowsFitASmallScreen();
    void stackedAgentsShowTheirCountAndAClickChoosesThem();
    void aClassWithoutPicturesShowsItsStandIn();

private:
    // Held by pointer so that it can be renewed for each test. A test that needs a second session
    // keeps the fixture and renews only its application.
    std::unique_ptr<TOrlixFixture> orlix;
};

void TWindowAidsTest::init() { orlix = std::make_unique<TOrlixFixture>(); }

void TWindowAidsTest::cleanup() { orlix.reset(); }

void TWindowAidsTest::theSpeedControlPacesTheRunAndIsRemembered() {
    QVERIFY(startColony("paced"));
    TSpeedControl* speed = simControl<TSpeedControl>("SpeedControl");
    QSlider* slider = named<QSlider>(speed, "SpeedSlider");
    QLabel* label = named<QLabel>(speed, "SpeedLabel");
    QCOMPARE(speed->parentWidget(), simControl<QToolBar>("RunControls"));
    // Zero cycles per second stands for no limit, as the label shows.
    QCOMPARE(speed->cyclesPerSecond(), 0);
    QCOMPARE(label->text(), QStringLiteral("as fast as possible"));
    slider->setValue(2);
    QCOMPARE(speed->cyclesPerSecond(), 10);
    QCOMPARE(label->text(), QStringLiteral("10 cycles/s"));

    // At 10 cycles a second, one second runs about 10 cycles, and the events of the window are handled
    // while it waits: the timers fire on time.
    int ticks = 0;
    QTimer ticker;
    // The ticker can count only if the run lets the event loop work between cycles. At 100 ms it
    // would fire about 10 times in the second; 5 is asked, to leave room for a slow machine.
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(100);
    // StartSimulationBtnClick returns only when the run has ended, so the pause has to be
    // scheduled before it.
    QTimer::singleShot(1000, SimulationWindow, [] { SimulationWindow->PauseBtnClick(); });
    SimulationWindow->StartSimulationBtnClick();
    // One second at 10 cycles a second should give about 10; the range from 5 to 13 allows for
    // timer jitter and a busy machine.
    QVERIFY2(cycleCount >= 5 && cycleCount <= 13, qPrintable(QString::number(cycleCount)));
    QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
    // The lowest speed pauses within a moment too.
    slider->setValue(0);
    // The clock starts inside the pause and is read once the start call has returned, so it
    // measures how long the run takes to stop. At 2 cycles a second a full wait lasts 500 ms;
    // staying below 200 ms shows that the pause cuts the wait short.
    QElapsedTimer paused;
    QTimer::singleShot(200, SimulationWindow, [&paused] {
        paused.start();
        SimulationWindow->PauseBtnClick();
    });
    SimulationWindow->StartSimulationBtnClick();
    QVERIFY(paused.elapsed() < 200);

    // The next session starts at the speed left.
    orlix->application.reset();
    // New windows on the same folder and settings: only the fixture's constructor clears the
    // settings, so the slider's last position, 0, comes back as 2 cycles a second.
    orlix->start();
    QCOMPARE(simControl<TSpeedControl>("SpeedControl")->cyclesPerSecond(), 2);
}

void TWindowAidsTest::theMenusHoldEveryToolButtonWithItsKeys() {
    const QList<QAction*> actions = actionsOf(SimulationWindow->menuBar());
    QStringList menus;
    for (QAction* menu : SimulationWindow->menuBar()->actions()) menus << menu->text();
    QCOMPARE(menus, (QStringList{"&File", "&Simulation", "&View", "&Help"}));
    // Texts are compared with their & marks, so moving a mnemonic makes an entry count as not
    // found.
    auto keyOf = [&actions](const QString& text) {
        for (QAction* action : actions) {
            if (action->text() == text) return action->shortcut();
        }
        return QKeySequence(QStringLiteral("none"));
    };
    QCOMPARE(keyOf(QStringLiteral("&Start")), QKeySequence(Qt::Key_Space));
    // Start and Pause share the space bar; keysOfTheModeInForceOnly checks that one key does both
    // in turn.
    QCOMPARE(keyOf(QStringLiteral("&Pause")), QKeySequence(Qt::Key_Space));
    QCOMPARE(keyOf(QStringLiteral("S&tep")), QKeySequence(Qt::Key_F10));
    QCOMPARE(keyOf(QStringLiteral("&Record a Movie...")), QKeySequence(Qt::CTRL | Qt::Key_R));
    QCOMPARE(keyOf(QStringLiteral("&Open an Experiment...")), QKeySequence(QKeySequence::Open));
    QCOMPARE(keyOf(QStringLiteral("&Quit")), QKeySequence(Qt::CTRL | Qt::Key_Q));

    // Every button of the tool bars has a tool tip and an entry of the menus.
    int buttons = 0;
    for (QToolBar* bar : SimulationWindow->findChildren<QToolBar*>()) {
        for (QToolButton* button : bar->findChildren<QToolButton*>()) {
            if (button->objectName().startsWith(QStringLiteral("qt_"))) continue;  // the tool bar's own extension button
            ++buttons;
            QVERIFY2(!button->toolTip().isEmpty(), qPrintable(button->objectName()));
            bool listed = false;
            // An action's data lists the object names of the buttons it stands for, so one entry
            // can cover several buttons. A new button needs its name in such a list.
            for (QAction* action : actions) listed = listed || action->data().toStringList().contains(button->objectName());
            QVERIFY2(listed, qPrintable(button->objectName()));
        }
    }
    // The fixed number keeps the loops from passing because they found too few buttons; it changes
    // whenever a tool bar gains or loses one.
    QCOMPARE(buttons, 18);
    // The file dialogs name the types of Orlix's files.
    QCOMPARE(simControl<QFileDialog>("SaveNestDlg")->nameFilters(), QStringList{"Orlix nest (*.nst)"});
}

void TWindowAidsTest::keysOfTheModeInForceOnly() {
    QVERIFY(createThroughLauncher("harvesters.spc", "colony.nst", "keys"));
    // Without an active window the keys below would be lost, and the check that they do nothing
    // during the creation would prove nothing.
    activate(SimulationWindow);
    QCOMPARE(SimulationWindow->windowTitle(), QStringLiteral("Simulation Window \u2014 keys (new experiment)"));
    dropAgents(queenEntry, 20, 14);
    // During the creation the run's keys do nothing.
    QTest::keyClick(SimulationWindow, Qt::Key_F10);
    QTest::keyClick(SimulationWindow, Qt::Key_Space);
    QCOMPARE(cycleCount, 0);
    // Ends the creation, after which the title drops its "(new experiment)" and the run's keys
    // take effect.
    SimulationWindow->ExpCreationBtnClick();
    QCOMPARE(SimulationWindow->windowTitle(), QStringLiteral("Simulation Window \u2014 keys"));

    QTest::keyClick(SimulationWindow, Qt::Key_F10);
    // Exactly one cycle: the two keys pressed during the creation were not kept for later.
    QCOMPARE(cycleCount, 1);
    // Space starts; Space again pauses.
    QTimer::singleShot(100, SimulationWindow, [] { QTest::keyClick(SimulationWindow, Qt::Key_Space); });
    // This key click returns only after the run has stopped, which is why the second press was put
    // on a timer first.
    QTest::keyClick(SimulationWindow, Qt::Key_Space);
    QVERIFY(!SimulationWindow->isRunning());
    // The step already counted one cycle, so more than 1 shows that the space bar really ran the
    // simulation.
    QVERIFY(cycleCount > 1);
    QTest::keyClick(SimulationWindow, Qt::Key_3, Qt::ControlModifier);
    QCOMPARE(simControl<QStackedWidget>("GeneralView")->currentWidget(), simControl<QWidget>("DemographyView"));

    // Ctrl+O: the launcher on its page "Open an Experiment"; Ctrl+Q there ends the program.
    QTest::keyClick(SimulationWindow, Qt::Key_O, Qt::ControlModifier);
    QVERIFY(!SimulationWindow->isVisible());
    QVERIFY(Launcher->isVisible());
    QCOMPARE(Launcher->currentPage(), 1);
    // The launcher has to be the active window now, since Ctrl+Q is sent to it and no longer to
    // the simulation window.
    activate(Launcher);
    QTest::keyClick(Launcher, Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(!Launcher->isVisible());
}

void TWindowAidsTest::theAboutBoxNamesVersionLicenceAndFolder() {
    QString text;
    // Registered before the action is triggered, because the box is modal and trigger() does not
    // return until it closes. The text is copied before accept(), while the box certainly exists,
    // and is checked after the loop.
    browsertest::onNextModal([&text](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        text = box->text();
        box->accept();
    });
    for (QAction* action : actionsOf(SimulationWindow->menuBar())) {
        // Found by object name, so the test does not depend on the wording of the menu entry.
        if (action->objectName() == QStringLiteral("AboutAction")) action->trigger();
    }
    QVERIFY(text.contains(QStringLiteral("Orlix 2.")));
    QVERIFY(text.contains(QStringLiteral("Licence")));
    // The folder shown has to be the one this program runs on, here the fixture's temporary copy.
    QVERIFY(text.contains(QString::fromStdString(programDir)));
}

void TWindowAidsTest::placesAndTheLastExperimentAreRemembered() {
    Launcher->show();
    Launcher->move(40, 30);
    QVERIFY(choose(named<QComboBox>(Launcher, "Load_ExpList"), QStringLiteral("demo")));
    QVERIFY(choose(named<QComboBox>(Launcher, "Load_FileList"), QStringLiteral("seed.exp")));
    Launcher->closeAndRunLoading();
    QCOMPARE(SimulationWindow->windowTitle(), QStringLiteral("Simulation Window \u2014 demo"));
    // Leaves a maximized or full-screen state first, so that the geometry set next is the window's
    // normal one.
    SimulationWindow->showNormal();
    SimulationWindow->setGeometry(50, 60, 1000, 700);
    // Adding a tool bar the window already has moves it, here to the left edge, giving the next
    // session a layout other than the default to restore.
    SimulationWindow->addToolBar(Qt::LeftToolBarArea, simControl<QToolBar>("RunControls"));
    SimulationWindow->hide();
    Launcher->hide();

    // Destroying the application ends the session; the start that follows has only the stored
    // settings to go by.
    orlix->application.reset();
    orlix->start();
    QCOMPARE(Launcher->pos(), QPoint(40, 30));
    // Nothing has been chosen in this session yet, so the name can only come from the settings.
    // The file list must already be filled to match it.
    QCOMPARE(named<QComboBox>(Launcher, "Load_ExpList")->currentText(), QStringLiteral("demo"));
    QVERIFY(entries(named<QComboBox>(Launcher, "Load_FileList")).contains(QStringLiteral("seed.exp")));
    QVERIFY(choose(named<QComboBox>(Launcher, "Load_FileList"), QStringLiteral("seed.exp")));
    Launcher->closeAndRunLoading();
    // Size and tool bar area are checked after loading, when the simulation window is in use
    // again.
    QCOMPARE(SimulationWindow->size(), QSize(1000, 700));
    QCOMPARE(SimulationWindow->toolBarArea(simControl<QToolBar>("RunControls")), Qt::LeftToolBarArea);
    // Which tool bars show stays the mode's.
    QVERIFY(simControl<QToolBar>("RunControls")->isVisible());
    // Restoring the layout must not bring back a tool bar that belongs to another mode: after
    // loading, the nest creation bar stays hidden.
    QVERIFY(!simControl<QToolBar>("NestCreationControls")->isVisible());
}

void TWindowAidsTest::theWindowsFitASmallScreen() {
    const QSize screen(1280, 800);
    auto fits = [&screen](QWidget* window) {
        // Takes the larger value in each direction. A hint of 900 x 500 with a set minimum of 800
        // x 600 gives 900 x 600, which fits 1280 x 800.
        const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize());
        return least.width() <= screen.width() && least.height() <= screen.height();
    };
    QVERIFY(fits(Launcher));
    QVERIFY(fits(orlix->application->speciesBrowser.get()));
    QVERIFY(startColony("small"));
    for (QToolButton* page : {simControl<QToolButton>("GraphicsBtn"), simControl<QToolButton>("InspectBtn"),
                              simControl<QToolButton>("PopulationBtn"), simControl<QToolButton>("PlotBtn")}) {
        // Each page is opened before measuring, since the window's least size can change with the
        // page shown.
        page->click();
        QVERIFY2(fits(SimulationWindow), qPrintable(page->objectName()));
    }
    SimulationWindow->ExitNestBtnClick();
    // A second name, because creating over an existing experiment asks questions, and the boxes
    // answer No when nothing is scripted.
    QVERIFY(createThroughLauncher("harvesters.spc", "colony.nst", "small2"));
    QVERIFY(fits(SimulationWindow));
    simControl<QToolButton>("ExitCreationBtn")->click();
    Launcher->BitBtn2Click();
    QVERIFY(fits(SimulationWindow));
}

void TWindowAidsTest::stackedAgentsShowTheirCountAndAClickChoosesThem() {
    QVERIFY(startColony("stacked"));  // a queen and two workers on place (20, 14)
    SimulationWindow->show();
    TNestView* view = simControl<TNestView>("SimulationImage");
    QCOMPARE(view->stackedAt(20, 14), 3);
    QCOMPARE(view->stackedAt(21, 14), 0);
    // The count in the lower right corner of the place.
    view->setZoom(2);
    // grab() renders the widget as it is painted, so the count is included along with the zoom of
    // 2.
    const QImage shown = view->grab().toImage();
    const int side = view->placeSide * 2;
    // The lower right quarter of place (20, 14). With a side of 40 pixels the place begins at
    // (760, 520) and the quarter at (780, 540), 20 pixels wide and high.
    const QRect corner(19 * side + side / 2, 13 * side + side / 2, side / 2, side / 2);
    int ink = 0;
    for (int y = corner.top(); y <= corner.bottom(); ++y) {
        // Each comparison adds 1 for a pixel in exactly the colour of the count, so painting it in
        // another colour has to be followed here.
        for (int x = corner.left(); x <= corner.right(); ++x) ink += shown.pixelColor(x, y) == QColor(0, 0, 96);
    }
    QVERIFY(ink > 0);

    // The inspector shows each agent's place; a click on the place chooses its agents one after the other.
    SimulationWindow->refreshInspector();
    // Row 0 holds the headings, so the agents begin at row 1.
    QCOMPARE(cell(simControl<QTableWidget>("CurrentTasksMatrix"), 0, 2), QStringLiteral("Place"));
    QCOMPARE(cell(simControl<QTableWidget>("CurrentTasksMatrix"), 1, 2), QStringLiteral("20@14"));
    const QPoint at = pixelOf(20, 14);
    SimulationWindow->SimulationImageMouseDown(Qt::LeftButton, at.x(), at.y());
    QCOMPARE(simControl<QTableWidget>("CurrentTasksMatrix")->currentRow(), 1);
    QVERIFY(cell(simControl<QTableWidget>("VariablesMatrix"), 1, 0).size() > 0);
    SimulationWindow->SimulationImageMouseDown(Qt::LeftButton, at.x(), at.y());
    QCOMPARE(simControl<QTableWidget>("CurrentTasksMatrix")->currentRow(), 2);
    const int rows = simControl<QTableWidget>("CurrentTasksMatrix")->rowCount();
    // Row 2 is chosen when the loop starts. With three agents the table has 4 rows, so the loop
    // clicks twice: once to row 3 and once more to come round to row 1.
    for (int i = 2; i < rows; ++i) SimulationWindow->SimulationImageMouseDown(Qt::LeftButton, at.x(), at.y());
    QCOMPARE(simControl<QTableWidget>("CurrentTasksMatrix")->currentRow(), 1);  // round again
    // An empty place chooses nothing else.
    const QPoint empty = pixelOf(3, 3);
    SimulationWindow->SimulationImageMouseDown(Qt::LeftButton, empty.x(), empty.y());
    // The choice made before stays; a click on an empty place does not clear it.
    QCOMPARE(simControl<QTableWidget>("CurrentTasksMatrix")->currentRow(), 1);
}

void TWindowAidsTest::aClassWithoutPicturesShowsItsStandIn() {
    QVERIFY(createThroughLauncher("harvesters.spc", "colony.nst", "beetles"));
    // A class made in the browser has no pictures of its own.
    species->addClass("Beetle", "TMovingAgent", "beetle", "", "", nullptr);
    // Entering the creation again fills the class list anew, so that it includes the class just
    // added.
    SimulationWindow->enterCreation();
    // Looked up by name, as the THarvesterEntry rows cover only the species' own classes.
    const QList<QListWidgetItem*> found =
        simControl<QListWidget>("ListView1")->findItems(QStringLiteral("Beetle"), Qt::MatchExactly);
    QCOMPARE(found.size(), qsizetype(1));
    const QImage icon = found.first()->icon().pixmap(40, 40).toImage();
    // A point in the middle of the width and near the top of the 40 x 40 icon. It must be opaque
    // and not white, and its colour then serves to recognise the disc on the nest.
    const QColor middle = icon.pixelColor(20, 4);
    QVERIFY(middle.alpha() == 255 && middle != QColor(Qt::white));

    // On the nest: its disc inside its place.
    simControl<QListWidget>("ListView1")->setCurrentItem(found.first());
    const QPoint at = pixelOf(20, 14);
    SimulationWindow->SimulationImageDragDrop(simControl<QListWidget>("ListView1"), at.x(), at.y());
    const QImage& picture = SimulationWindow->canvas()->image;
    const int side = displayManager.cellSize;
    const QRgb disc = middle.rgb();
    int discPixels = 0;
    // Covers the cell of place (20, 14) and nothing around it. With cells of 20 pixels that is x
    // from 380 to 399 and y from 260 to 279.
    for (int y = 13 * side; y < 14 * side; ++y) {
        for (int x = 19 * side; x < 20 * side; ++x) discPixels += picture.pixel(x, y) == disc;
    }
    // Asks for more than 10 pixels, so that a few of the same colour by chance do not pass for the
    // disc.
    QVERIFY(discPixels > 10);

    // In the species browser's class list.
    Launcher->BitBtn1Click();
    auto* classes = named<QListWidget>(orlix->application->speciesBrowser.get(), "ClassListBox");
    const QList<QListWidgetItem*> listed = classes->findItems(QStringLiteral("Beetle"), Qt::MatchExactly);
    // The browser must list the class once and with an icon, although the class was given no
    // picture.
    QCOMPARE(listed.size(), qsizetype(1));
    QVERIFY(!listed.first()->icon().isNull());
}

// Supplies main() with the application object the widgets need. The moc file is included after it
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TWindowAidsTest)
#include "windowaids_test.moc"
