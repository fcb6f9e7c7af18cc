/*
 * Runs the window where a nest is edited, an experiment is set up and a colony is run, passing
 * events between the pages, the tool bars, the run loop and the launcher. Two flags, editingNest
 * and creating, tell the modes apart; with both false the window is in run mode. Entering a mode
 * shows its bars and title, and attachPicture ties a new canvas to the world in force. Actions
 * that must wait for a running cycle go through stopAndThen, and refreshPicture opens and shuts
 * the change handler that repaints the view.
 */
#include "ui/simulationwindow.h"

#include <QCloseEvent>
#include <QListWidgetItem>
#include <QSettings>
#include <QShortcut>
#include <QStackedWidget>
#include <QStatusBar>
#include <QVBoxLayout>
#include <algorithm>

#include "display/displaymanager.h"
#include "experiments/expmanager.h"
#include "experiments/nestfile.h"
#include "experiments/startup.h"
#include "kernel/agent.h"
#include "kernel/species.h"
#include "text/system.h"
#include "text/textfile.h"
#include "ui/colonyrun.h"
#include "ui/creationcontrols.h"
#include "ui/eventsdock.h"
#include "ui/graphicspage.h"
#include "ui/inspectorpage.h"
#include "ui/launcher.h"
#include "ui/nestcanvas.h"
#include "ui/nestcontrols.h"
#include "ui/plotpage.h"
#include "ui/populationpage.h"
#include "ui/qtsinks.h"
#include "ui/refreshsetting.h"
#include "ui/runcontrols.h"
#include "ui/windowmenus.h"

TSimulationWindow* SimulationWindow = nullptr;

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }
std::string s(const QString& text) { return text.toStdString(); }

const char* const geometryKey = "simulationWindow/geometry";
const char* const stateKey = "simulationWindow/state";
const char* const nestModifiedQuestion = "The nest has been modified. Would you like to save it ?";

}  // namespace

TSimulationWindow::TSimulationWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("SimulationWindow"));
    setWindowTitle(QStringLiteral("Simulation Window"));
    setWindowIcon(QIcon(QStringLiteral(":/orlix/images/orlix.png")));
    setDockNestingEnabled(false);

    GeneralView = new QStackedWidget;
    GeneralView->setObjectName(QStringLiteral("GeneralView"));
    graphics = new TGraphicsPage;
    population = new TPopulationPage;
    inspector = new TInspectorPage;
    // The order has to match TWindowPage, because showPage uses the enum value as the index in the
    // stack.
    GeneralView->addWidget(graphics);
    GeneralView->addWidget(population);
    GeneralView->addWidget(inspector);
    GeneralView->addWidget(buildPlotPage());
    setCentralWidget(GeneralView);

    RunControls = new TRunControls(this);
    addModeBar(RunControls, Qt::TopToolBarArea);
    CreationControls = new TCreationControls(this);
    addModeBar(CreationControls, Qt::TopToolBarArea);
    NestCreationControls = new TNestCreationControls(this);
    addModeBar(NestCreationControls, Qt::TopToolBarArea);
    EventsControls = new TEventsControls(this);
    addModeBar(EventsControls, Qt::LeftToolBarArea);
    // The run loop gets references to the bars, the inspector and the plot, so these have to exist
    // first. It calls back through the three functions to refresh the picture, record a frame and
    // learn whether to go on after the series.
    colonyRun = std::make_unique<TColonyRun>(TColonyRun::TParts{*RunControls, *EventsControls, *inspector,
                                                                *PopulationPlot, [this] { refreshPicture(false); },
                                                                [this] { recordFrame(); },
                                                                [this] { return tellSeriesEnded(); }});
    connectPanels();
    buildMenus(*this);

    // The pages also follow one another from the keyboard; the page shown then runs its enter handler.
    auto* nextPage = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown), this);
    connect(nextPage, &QShortcut::activated, this, [this] {
        // After the last page the first follows: with four pages, (3 + 1) % 4 is 0.
        GeneralView->setCurrentIndex((GeneralView->currentIndex() + 1) % GeneralView->count());
        GeneralViewChange();
    });
    auto* previousPage = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp), this);
    connect(previousPage, &QShortcut::activated, this, [this] {
        // Adding count() - 1 steps back without a negative remainder: from page 0 of four, (0 + 4
        // - 1) % 4 is 3.
        GeneralView->setCurrentIndex((GeneralView->currentIndex() + GeneralView->count() - 1) % GeneralView->count());
        GeneralViewChange();
    });

    resize(1200, 800);
    FormCreate();
}

TSimulationWindow::~TSimulationWindow() {
    // The display manager holds a plain pointer to the canvas, which dies with this window, so the
    // pointer is cleared unless another canvas has taken its place.
    if (picture && displayManager.canvas == picture.get()) {
        displayManager.canvas = nullptr;
        displayManager.displayOn = false;
    }
}

QWidget* TSimulationWindow::buildPlotPage() {
    auto* plotView = new QWidget;
    plotView->setObjectName(QStringLiteral("PlotView"));
    PopulationPlot = new TPlotPage;
    auto* layout = new QVBoxLayout(plotView);
    layout->addWidget(PopulationPlot);
    return plotView;
}

void TSimulationWindow::addModeBar(QToolBar* bar, Qt::ToolBarArea area) {
    addToolBar(area, bar);
    bar->hide();
}

void TSimulationWindow::connectPanels() {
    TNestView* view = &graphics->view();
    view->acceptsDrop = [this](QObject* source, int x, int y) { return SimulationImageDragOver(source, x, y); };
    view->dropped = [this](QObject* source, int x, int y) { SimulationImageDragDrop(source, x, y); };
    connect(view, &TNestView::pressed, this, &TSimulationWindow::SimulationImageMouseDown);
    // ticked comes from a click by the user and not from setOn, so the enter methods can set the
    // boxes without being called again.
    connect(&inspector->refreshSetting(), &TRefreshSetting::ticked, this, &TSimulationWindow::TasksViewEnter);
    connect(&EventsControls->pictureRefresh(), &TRefreshSetting::ticked, this,
            &TSimulationWindow::SimulationTabEnter);

    connect(RunControls, &TRunControls::startClicked, this, &TSimulationWindow::StartSimulationBtnClick);
    connect(RunControls, &TRunControls::pauseClicked, this, &TSimulationWindow::PauseBtnClick);
    connect(RunControls, &TRunControls::stepClicked, this, &TSimulationWindow::StepBtnClick);
    connect(RunControls, &TRunControls::recordToggled, this, &TSimulationWindow::RecordBtnToggled);
    connect(RunControls, &TRunControls::pageChosen, this, &TSimulationWindow::enterPage);

    connect(CreationControls, &TCreationControls::exitClicked, this, &TSimulationWindow::ExitNestBtnClick);
    connect(CreationControls, &TCreationControls::startClicked, this, &TSimulationWindow::ExpCreationBtnClick);

    connect(NestCreationControls, &TNestCreationControls::nestChosen, this, &TSimulationWindow::Create_NestListChange);
    connect(NestCreationControls, &TNestCreationControls::toolChosen, this,
            [this](const std::string& tool) { nestTool = tool; });
    connect(NestCreationControls, &TNestCreationControls::saveClicked, this, &TSimulationWindow::SaveNestBtnClick);
    connect(NestCreationControls, &TNestCreationControls::exitClicked, this, &TSimulationWindow::ExitNestBtnClick);
}

int32_t TSimulationWindow::graphicsPeriod() const { return EventsControls->pictureRefresh().period(); }

int32_t TSimulationWindow::inspectorPeriod() const { return inspector->refreshSetting().period(); }

// --- pages ---

void TSimulationWindow::FormCreate() { showPage(graphicsPage); }

void TSimulationWindow::showPage(TWindowPage page) { GeneralView->setCurrentIndex(page); }

void TSimulationWindow::GeneralViewChange() { enterPage(static_cast<TWindowPage>(GeneralView->currentIndex())); }

void TSimulationWindow::enterPage(TWindowPage page) {
    switch (page) {
        case graphicsPage: SimulationTabEnter(); break;
        case demographyPage: DemographyViewEnter(); break;
        case inspectorPage: TasksViewEnter(); break;
        default: PlotViewEnter(); break;
    }
}

void TSimulationWindow::SimulationTabEnter() {
    showPage(graphicsPage);
    inspector->refreshSetting().setOn(false);
    // The page shows a live picture: the other pages untick its updating.
    EventsControls->pictureRefresh().setOn(true);
    if (picture) refreshPicture(true);
}

void TSimulationWindow::TasksViewEnter() {
    showPage(inspectorPage);
    // The inspector is brought up to date once on entry. Its own refresh box is left as it stands,
    // whereas the other pages untick it.
    refreshInspector();
    EventsControls->pictureRefresh().setOn(false);
}

void TSimulationWindow::DemographyViewEnter() {
    showPage(demographyPage);
    EventsControls->pictureRefresh().setOn(false);
    inspector->refreshSetting().setOn(false);
}

void TSimulationWindow::PlotViewEnter() {
    showPage(plotPage);
    EventsControls->pictureRefresh().setOn(false);
    inspector->refreshSetting().setOn(false);
}

// --- the nest picture ---

void TSimulationWindow::attachPicture() {
    stopRecording();
    // Nothing of an earlier world stays in the events box or the time; a loaded world shows its own time.
    EventsControls->resetEvents();
    EventsControls->showTime(cycleCount);
    if (!editingNest) {
        setupPopulationTable();
        inspector->clear();
    }
    int side = displayManager.cellSize;
    auto newPicture = std::make_unique<TNestCanvas>(displayManager.nestWidth * side, displayManager.nestHeight * side);
    // The view and the display manager are given the new picture before the assignment to picture
    // below destroys the old one, so neither is left with a pointer to a dead canvas.
    graphics->showPicture(&newPicture->image);
    // The handler reads the member picture and not newPicture, so nothing may draw on the new
    // canvas until the move below.
    newPicture->onChange = [this] { graphics->view().repaintPicture(picture->takeChanges()); };
    displayManager.canvas = newPicture.get();
    displayManager.displayOn = true;
    picture = std::move(newPicture);
    if (simulation) drawNest();
    // This copy lets setPictureLive bring the handler back after it has been replaced.
    pictureChangeHandler = picture->onChange;
    graphics->fitUnlessZoomed();
}

void TSimulationWindow::refreshPicture(bool full) {
    if (!picture) return;
    // The handler is put in force for the length of this call. After it returns, drawing on the
    // canvas no longer repaints the view until the next refresh.
    setPictureLive(true);
    if (full) {
        if (simulation) drawNest();
    } else {
        picture->textOut(20, 20, "");
    }
    setPictureLive(false);
}

void TSimulationWindow::setPictureLive(bool on) {
    if (!picture) return;
    if (on) {
        picture->onChange = pictureChangeHandler;
    } else {
        picture->onChange = [] {};
    }
}

void TSimulationWindow::placeOfPixel(int X, int Y, int32_t& x, int32_t& y) const {
    int side = std::max<int>(displayManager.cellSize, 1);
    // Rounds down for negative values too. With cells of 10 and the origin at 0, pixel 25 gives 2
    // and so place 3, while pixel -1 gives -1 and place 0, outside the nest; plain division would
    // give 0 and take it for place 1.
    auto down = [side](int value) { return value >= 0 ? value / side : -((-value + side - 1) / side); };
    x = down(X - displayManager.originX) + 1;
    y = down(Y - displayManager.originY) + 1;
}

void TSimulationWindow::zoomBy(int steps) { graphics->zoomBy(steps); }

void TSimulationWindow::zoomToFit() { graphics->zoomToFit(); }

// --- events and population ---

void TSimulationWindow::logEvent(const std::string& text) { EventsControls->logEvent(text); }

bool TSimulationWindow::tellSeriesEnded() {
    // Read when the series ends, so a change of the setting during the run still counts; without a
    // stored value the colony pauses.
    const bool goOn = QSettings().value(QString::fromLatin1(keepRunningKey), false).toBool();
    const std::string told = "The series of runs has ended" +
                             std::string(goOn ? ": the colony goes on running" : ": the colony is paused");
    logEvent(told);
    statusBar()->showMessage(QString::fromStdString(intToPadded(cycleCount, 8) + ": " + told));
    return goOn;
}

void TSimulationWindow::setupPopulationTable() {
    // The plot takes its types from the population table, so the table is set up first.
    population->setup();
    resetPlot();
}

void TSimulationWindow::resetPlot() { PopulationPlot->reset(population->types()); }

void TSimulationWindow::notifyPopulation(TAgent& agent, bool birth) {
    const std::string& type = agent.typeName();
    logEvent(std::string(birth ? "Birth" : "Death") + " of one " + type);
    // A type without a column (beyond the sixth) leaves the population table as it is.
    if (population->count(agent, birth)) updatePopulation(birth ? nullptr : &agent);
    // Agents that neither move nor are brood are not handed to the inspector; for them the log and
    // the population table are enough.
    if (!agent.isMoving() && !agent.isBrood()) return;
    if (birth) {
        inspector->addAgent(agent, intToPadded(cycleCount, 8) + ": " + type);
    } else {
        inspector->removeAgent(agent);
    }
}

void TSimulationWindow::updatePopulation(const TAgent* leaving) { population->showNumbers(leaving); }

TAgent* TSimulationWindow::agentOfRow(int row) const { return inspector->agentOfRow(row); }

TAgent* TSimulationWindow::selectedAgent() const { return inspector->selectedAgent(); }

void TSimulationWindow::refreshInspector() { inspector->refresh(); }

// --- modes ---

void TSimulationWindow::showModeBars(const std::vector<QToolBar*>& shown) {
    // Remembered because restoreState in present can change which bars show, and present then
    // applies this list again.
    modeBars = shown;
    for (QToolBar* bar : std::initializer_list<QToolBar*>{RunControls, CreationControls, NestCreationControls,
                                                          EventsControls}) {
        const bool ofMode = std::find(shown.begin(), shown.end(), bar) != shown.end();
        bar->setVisible(ofMode);
        // Hiding the action too keeps the bars of other modes out of the window's context menu,
        // where they could be switched on.
        bar->toggleViewAction()->setVisible(ofMode);
    }
}

void TSimulationWindow::showTitle(const std::string& shown) {
    setWindowTitle(QStringLiteral("Simulation Window \u2014 %1").arg(q(shown)));
}

void TSimulationWindow::enterNestEditor() {
    showModeBars({NestCreationControls});
    showTitle("nest editor");
    nestTool.clear();
    nestModified = false;
    NestCreationControls->clearTool();
    NestCreationControls->fillNestList();
    // The blank nest has to be read before editNestInForce builds a world from it. editingNest
    // must be true by then, since attachPicture would otherwise set up the population table and
    // clear the inspector.
    TTextReader file = TTextReader::open(programPath("PRIVATE\\blank.nst"), "PRIVATE/blank.nst");
    fileInNest(file);
    editNestInForce();
    showPage(graphicsPage);
}

void TSimulationWindow::editNestInForce() {
    // The old world is destroyed before the new one is built; assigning directly would have both
    // alive for a moment.
    simulation.reset();
    simulation = std::make_unique<TSimulation>(nullptr, nestCodes);
    simulation->installSources();
    attachPicture();
}

void TSimulationWindow::enterCreation() {
    showModeBars({CreationControls});
    showTitle((expManager != nullptr ? expManager->name : std::string()) + " (new experiment)");
    CreationControls->fill(expManager != nullptr ? expManager->name : std::string());
    showPage(graphicsPage);
}

void TSimulationWindow::enterRunMode() {
    showModeBars({RunControls, EventsControls});
    showTitle(expManager != nullptr ? expManager->name : std::string());
    EventsControls->pictureRefresh().setPeriod(9);
    inspector->refreshSetting().setPeriod(9);
    // Each experiment starts on its live picture, whatever page the one before was left on.
    SimulationTabEnter();
    resetPlot();
    // Sampled after the reset, so the plot begins with the colony as it stands before Start.
    colonyRun->samplePlot();
    RunControls->showRunning(false, false);
}

void TSimulationWindow::ExpCreationBtnClick() {
    if (expManager == nullptr || !simulation) return;
    creating = false;
    editingNest = false;
    try {
        expManager->startCreatedExperiment();
    } catch (const std::exception& error) {
        // The window goes back to creation mode: agents can be dropped again, and Start and Step
        // stay without effect.
        creating = true;
        showErrorBox(error);
        return;
    }
    enterRunMode();
}

// --- dropping agents ---

bool TSimulationWindow::SimulationImageDragOver(QObject* source, int X, int Y) {
    if (!CreationControls->isClassList(source) || !simulation) return false;
    int32_t x = 0;
    int32_t y = 0;
    placeOfPixel(X, Y, x, y);
    // Places count from 1. The bounds are tested before isObstacleAt, so it is not asked about a
    // place outside the nest.
    return x >= 1 && x <= displayManager.nestWidth && y >= 1 && y <= displayManager.nestHeight &&
           !simulation->isObstacleAt(x, y);
}

void TSimulationWindow::SimulationImageDragDrop(QObject* source, int X, int Y) {
    QListWidgetItem* item = CreationControls->chosenClass();
    if (!creating || item == nullptr || !SimulationImageDragOver(source, X, Y)) return;
    int32_t x = 0;
    int32_t y = 0;
    placeOfPixel(X, Y, x, y);
    // A caption is a count and a class name: when "3 Ant" is dropped, the last word gives the
    // class and the item becomes "4 Ant".
    std::string caption = s(item->text());
    std::string className = lastWord(caption);
    simulation->placeAgent(species->createAgent(className, 0), x, y);
    item->setText(q(std::to_string(textToInt(caption) + 1) + " " + className));
    refreshPicture(false);
}

// --- the nest editor ---

void TSimulationWindow::SimulationImageMouseDown(Qt::MouseButton, int X, int Y) {
    int32_t x = 0;
    int32_t y = 0;
    placeOfPixel(X, Y, x, y);
    // In run mode a click selects an agent in the inspector; during a creation it falls through to
    // the next test and does nothing.
    if (!editingNest && !creating) {
        inspector->selectAgentAt(x, y);
        return;
    }
    if (!editingNest || nestTool.empty() || !simulation) return;
    if (x < 1 || x > displayManager.nestWidth || y < 1 || y > displayManager.nestHeight) return;
    nestModified = true;
    if (nestTool == "Obstacle") {
        simulation->makeObstacle(x, y);
    } else {
        // Any tool but Obstacle first blanks the place, and any but Blank is then taken as the
        // class name of an agent to put there.
        simulation->makeBlank(x, y);
        if (nestTool != "Blank") simulation->putAgent(species->createAgent(nestTool, 0), x, y);
    }
    refreshPicture(true);
}

void TSimulationWindow::Create_NestListChange() {
    // The nest chosen, before a save refills the list and shows the saved file in it.
    const std::string chosen = NestCreationControls->chosenNest();
    if (!offerToSaveNest()) {
        // The nest in the editor stays, and the list shows it again.
        NestCreationControls->showNest(q(Launcher->nestFileName));
        return;
    }
    NestCreationControls->showNest(q(chosen));
    // Set only after the offer to save, so that after Cancel nestFileName still names the nest
    // being edited.
    Launcher->nestFileName = chosen;
    if (!Launcher->nestChosen()) return;
    try {
        TTextReader file = TTextReader::open(Launcher->fullPath(Launcher->nestFileName), "NESTS/" + Launcher->nestFileName);
        reloadNest(file);
        // The world is built anew once the file's nest has been read. An error on the way skips
        // the rest, so nestModified is cleared only when the chosen nest is in the editor.
        editNestInForce();
        refreshPicture(true);
        nestModified = false;
    } catch (const std::exception& error) {
        showErrorBox(error);
    }
}

void TSimulationWindow::SaveNestBtnClick() {
    // A save that did not happen leaves the nest marked as modified, which offerToSaveNest relies
    // on.
    if (NestCreationControls->saveNest()) nestModified = false;
}

bool TSimulationWindow::offerToSaveNest() {
    if (!editingNest || !nestModified) return true;
    switch (askToSave(nestModifiedQuestion)) {
        case TSaveAnswer::save:
            SaveNestBtnClick();
            // If the nest was not saved after all, the flag is still set and the answer counts as
            // a cancel.
            return !nestModified;
        case TSaveAnswer::discard:
            return true;
        case TSaveAnswer::cancel:
            break;
    }
    return false;
}

void TSimulationWindow::ExitNestBtnClick() {
    // During a creation this returns true without asking, so the same handler serves both Exit
    // buttons.
    if (!offerToSaveNest()) return;
    NestCreationControls->hide();
    CreationControls->hide();
    editingNest = false;
    creating = false;
    simulation.reset();
    hide();
    Launcher->show();
}

// --- the run loop ---

bool TSimulationWindow::isRunning() const { return colonyRun->isRunning(); }

int TSimulationWindow::startFrame() const { return colonyRun->frame(); }

const QIcon& TSimulationWindow::startImage(int at) const { return RunControls->startImage(at); }

// Only the world of the experiment being run may run: in the nest editor and during a creation there are
// no files of its own to save to.
void TSimulationWindow::StartSimulationBtnClick() {
    if (!creating && !editingNest) colonyRun->run(false);
}

void TSimulationWindow::StepBtnClick() {
    if (!creating && !editingNest) colonyRun->run(true);
}

void TSimulationWindow::PauseBtnClick() { colonyRun->pause(); }

void TSimulationWindow::stopAndThen(std::function<void()> action) { colonyRun->stopAndThen(std::move(action)); }

void TSimulationWindow::openExperimentPage() {
    stopAndThen([this] {
        if (editingNest || creating) {
            ExitNestBtnClick();
            // editingNest is still true when the user cancelled at the question about saving; the
            // window then stays and the launcher is not shown.
            if (editingNest) return;
        } else {
            hide();
            Launcher->show();
        }
        Launcher->showPage(1);
    });
}

void TSimulationWindow::present() {
    // The stored layout is applied on the first call alone; later calls leave a visible window as
    // it is and bring a hidden one up maximized.
    if (!restored) {
        restored = true;
        QSettings settings;
        // The places of the tool bars come back; which of them show is the mode's.
        restoreState(settings.value(stateKey).toByteArray());
        showModeBars(modeBars);
        // restoreGeometry returns false when nothing usable was stored, and the window then falls
        // through to showMaximized.
        if (restoreGeometry(settings.value(geometryKey).toByteArray())) {
            show();
            return;
        }
    }
    if (!isVisible()) showMaximized();
}

void TSimulationWindow::hideEvent(QHideEvent* event) {
    // Runs at each hiding, also on the way back to the launcher, so the layout is stored without
    // the program being closed.
    QSettings settings;
    settings.setValue(geometryKey, saveGeometry());
    settings.setValue(stateKey, saveState());
    QMainWindow::hideEvent(event);
}

bool TSimulationWindow::FormClose() {
    if (isRunning()) {
        // The cycle under way completes first; the window closes once the loop has returned.
        stopAndThen([this] { close(); });
        // This close is refused. The later close() comes through here again with the loop at rest
        // and goes on to the question about the nest.
        return false;
    }
    // An edited nest is offered for saving as the editor's Exit offers it; Cancel keeps the window open.
    if (!offerToSaveNest()) return false;
    stopRecording();
    // Closing this window closes the launcher too, while ExitNestBtnClick goes back to it.
    if (Launcher != nullptr) Launcher->close();
    return true;
}

void TSimulationWindow::closeEvent(QCloseEvent* event) {
    if (FormClose()) {
        event->accept();
    } else {
        event->ignore();
    }
}
