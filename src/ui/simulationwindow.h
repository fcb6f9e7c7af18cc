#pragma once
// The simulation window: where the nest is drawn and edited, where an experiment's first agents are
// dropped onto the nest, and where the colony is run and watched (the nest picture, the population table,
// the agent inspector, the population plot and the events box). It works in three modes chosen by the
// launcher: the nest editor, experiment creation and running.
//
// The window is a shell that wires its panels together: the pages (TGraphicsPage, TPopulationPage,
// TInspectorPage, TPlotPage), the tool bars of the modes (TRunControls and TEventsControls for running,
// TCreationControls, TNestCreationControls) and the run loop (TColonyRun). It keeps the nest picture and
// the state of the mode in force.

#include <QIcon>
#include <QMainWindow>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kernel/simulation.h"
#include "recorder/colonyrecorder.h"
#include "text/strutils.h"
#include "ui/runcontrols.h"

class QStackedWidget;
class QToolBar;
class TAgent;
class TColonyRun;
class TCreationControls;
class TEventsControls;
class TGraphicsPage;
class TInspectorPage;
class TNestCanvas;
class TNestCreationControls;
class TPlotPage;
class TPopulationPage;

// The setting that lets a colony run on past the end of its series (the default is to pause there).
inline constexpr const char* keepRunningKey = "simulation/keepRunningAfterSeries";

class TSimulationWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit TSimulationWindow(QWidget* parent = nullptr);
    ~TSimulationWindow() override;

    // Window state.
    std::function<void()> pictureChangeHandler;
    std::string nestTool;
    bool nestModified = false;
    bool creating = false;
    bool editingNest = false;
    // Every how many cycles the picture and the inspector are refreshed while the colony runs.
    int32_t graphicsPeriod() const;
    int32_t inspectorPeriod() const;

    // Operations called by the simulation's sinks and by the launcher.
    void logEvent(const std::string& text);
    // The end of the series of runs told in the events box and the status bar; true when the colony goes
    // on running (the setting keepRunningKey), false when it pauses there.
    bool tellSeriesEnded();
    void attachPicture();
    void refreshPicture(bool full);
    void setPictureLive(bool on);
    void notifyPopulation(TAgent& agent, bool birth);
    void enterNestEditor();
    void enterCreation();
    void enterRunMode();
    // With `leaving`, the agent whose death is being told counts no more.
    void updatePopulation(const TAgent* leaving = nullptr);
    void refreshInspector();

    // The run loop: whether it runs now, and an action deferred until it has stopped (the loop is paused).
    bool isRunning() const;
    void stopAndThen(std::function<void()> action);
    // The agent the row of CurrentTasksMatrix refers to (none for the title row and unknown rows).
    TAgent* agentOfRow(int row) const;
    // The agent of the selected row of CurrentTasksMatrix, or none.
    TAgent* selectedAgent() const;
    const TNestCanvas* canvas() const { return picture.get(); }
    // The Start button's picture: 0 to 3.
    int startFrame() const;
    // The Start button's picture for a frame.
    const QIcon& startImage(int at) const;

    // Record (windowrecording.cpp): the question Record asks (its dialog unless a test answers), the movie
    // under way, and its end, which closes the file whole. The movie also ends when the series of runs is
    // over, when another world is shown and when the window closes.
    std::function<std::optional<TRecording>(const TRecording& proposal)> askRecording;
    bool isRecording() const { return recorder != nullptr; }
    const TColonyRecorder* movie() const { return recorder.get(); }
    void stopRecording();

public slots:
    // FormCreate and FormClose keep their old names: what the window does once made (it shows the
    // Graphics page) and when asked to close.
    void FormCreate();
    // Closing the window: true when it may close now (the launcher is closed with it, which ends the
    // program); while the run loop runs, the loop is paused first and the window closes when it returns.
    bool FormClose();
    // The page of GeneralView (the stack of pages) shown runs its enter handler. The handlers keep the old
    // names of the pages: SimulationTab is Graphics, TasksView Inspect, DemographyView Population, PlotView
    // Plot. Each also sets which views the run loop refreshes.
    void GeneralViewChange();
    void SimulationTabEnter();
    void TasksViewEnter();
    void DemographyViewEnter();
    void PlotViewEnter();
    void StartSimulationBtnClick();
    void PauseBtnClick();
    void StepBtnClick();
    void RecordBtnToggled(bool on);
    void ExpCreationBtnClick();
    // A drag from `source` over the picture pixel (X, Y): whether it may be dropped there.
    bool SimulationImageDragOver(QObject* source, int X, int Y);
    void SimulationImageDragDrop(QObject* source, int X, int Y);
    // In the nest editor, edits the place with the chosen tool; while running, chooses an agent of the
    // place in the inspector.
    void SimulationImageMouseDown(Qt::MouseButton button, int X, int Y);
    void Create_NestListChange();
    void SaveNestBtnClick();
    void ExitNestBtnClick();
    void zoomBy(int steps);
    void zoomToFit();
    // File > Open an Experiment: the run is paused (a nest or a creation is left as by its Exit) and the
    // launcher shows its page "Open an Experiment".
    void openExperimentPage();
    // Shows the window as it was last left (its place, size and tool bars), maximised the first time.
    void present();

protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* buildPlotPage();
    // Adds a tool bar of a mode, hidden until its mode shows it.
    void addModeBar(QToolBar* bar, Qt::ToolBarArea area);
    void connectPanels();
    void showPage(TWindowPage page);
    // Shows a page and runs its enter handler.
    void enterPage(TWindowPage page);
    // The place of a picture pixel, by the display manager's origin and cell size.
    void placeOfPixel(int X, int Y, int32_t& x, int32_t& y) const;
    // Shows the tool bars of a mode and hides the others; the tool bar menu offers only those shown.
    void showModeBars(const std::vector<QToolBar*>& shown);
    // When the nest in the editor has changes, asks whether to save them (Yes, No, Cancel) and saves on
    // Yes: true when the editor may go on to what it was leaving for, false on Cancel or a save not made.
    bool offerToSaveNest();
    void setupPopulationTable();
    // Starts the population plot afresh with a line for each type of the population table.
    void resetPlot();
    // A world of the nest in force (nestCodes) for the nest editor, without a simulation class, with the
    // source agents on its sources, drawn in a new picture.
    void editNestInForce();
    // The title: the window's caption and what it shows.
    void showTitle(const std::string& shown);

    // The pages of GeneralView, the plot's inside PlotView.
    QStackedWidget* GeneralView;
    TGraphicsPage* graphics;
    TPopulationPage* population;
    TInspectorPage* inspector;
    TPlotPage* PopulationPlot;
    // The tool bars: run mode's two, experiment creation's, the nest editor's.
    TRunControls* RunControls;
    TEventsControls* EventsControls;
    TCreationControls* CreationControls;
    TNestCreationControls* NestCreationControls;

    // The frame of the movie under way when one is due: the Graphics page's picture at the zoom of its start.
    void recordFrame();

    std::unique_ptr<TNestCanvas> picture;
    std::unique_ptr<TColonyRecorder> recorder;
    int recordZoom = 1;
    TRecording lastRecording;
    std::unique_ptr<TColonyRun> colonyRun;
    bool restored = false;            // the remembered place of the window was applied
    std::vector<QToolBar*> modeBars;  // the tool bars of the mode in force
};

// The simulation window of the running program (form variable); not owned.
extern TSimulationWindow* SimulationWindow;
