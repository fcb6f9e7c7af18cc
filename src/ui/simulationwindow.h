#pragma once
// The simulation window: where the nest is drawn and edited, where an experiment's first agents are
// dropped onto the nest, and where the colony is run and watched (the nest picture, the population table,
// the agent inspector, the population plot and the events box). It works in three modes chosen by the
// launcher: the nest editor, experiment creation and running; it drives the run loop.

#include <QMainWindow>
#include <QStyledItemDelegate>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kernel/simulation.h"
#include "text/strutils.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QRadioButton;
class QScrollArea;
class QStackedWidget;
class QTableWidget;
class QToolBar;
class QToolButton;
class TAgent;
class TNestCanvas;
class TNestView;
class TPlotPage;
class TSpeedControl;

// The cell painting of the window's grids.
class TGridDelegate : public QStyledItemDelegate {
public:
    enum class TStyle { population, inspector };
    TGridDelegate(TStyle style, QObject* parent) : QStyledItemDelegate(parent), style(style) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    TStyle style;
};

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
    int32_t graphicsPeriod = 9;
    int32_t inspectorPeriod = 9;

    // Operations called by the simulation's sinks and by the launcher.
    void logEvent(const std::string& text);
    void attachPicture();
    void refreshPicture(bool full);
    void setPictureLive(bool on);
    void notifyPopulation(TAgent& agent, bool birth);
    void enterNestEditor();
    void enterCreation();
    void enterRunMode();
    void setupPopulationTable();
    // With `leaving`, the agent whose death is being told counts no more.
    void updatePopulation(const TAgent* leaving = nullptr);
    void refreshInspector();
    void showVariables();
    void showTasks();
    void showStimuli();

    // The run loop: whether it runs now, and an action deferred until it has stopped (the loop is paused).
    bool isRunning() const { return running; }
    void stopAndThen(std::function<void()> action);
    // The agent the row of CurrentTasksMatrix refers to (none for the title row and unknown rows).
    TAgent* agentOfRow(int row) const;
    // The agent of the selected row of CurrentTasksMatrix, or none.
    TAgent* selectedAgent() const;
    const TNestCanvas* canvas() const { return picture.get(); }
    // The Start button's picture: 0 to 3.
    int startFrame() const { return frame; }
    // The Start button's picture for a frame.
    const QIcon& startImage(int at) const { return StartImages[at]; }

    // The pages of GeneralView.
    enum TPage { graphicsPage = 0, demographyPage = 1, inspectorPage = 2, plotPage = 3 };

    // Controls.
    QStackedWidget* GeneralView;
    QWidget* SimulationTab;
    QWidget* DemographyView;
    QWidget* TasksView;
    QWidget* PlotView;
    QScrollArea* SimulationScroll;
    TNestView* SimulationImage;
    QToolButton* ZoomInBtn;
    QToolButton* ZoomOutBtn;
    QToolButton* ZoomFitBtn;
    QLabel* ZoomLabel;
    QTableWidget* demographyMatrix;
    QTableWidget* CurrentTasksMatrix;
    QTableWidget* VariablesMatrix;
    QTableWidget* TasksMatrix;
    QTableWidget* StimuliMatrix;
    QCheckBox* ShowVarBtn;
    QCheckBox* ShowOtherTasksBtn;
    QCheckBox* ShowStimBtn;
    QRadioButton* weightBtn;
    QRadioButton* frequencyBtn;
    QCheckBox* IncludeDefaultBtn;
    QRadioButton* emittedStimBtn;
    QRadioButton* perceivedStimBtn;
    QRadioButton* InternalStimBtn;
    QCheckBox* ShowTasksBtn;
    QLineEdit* tasksInterval;
    TPlotPage* PopulationPlot;

    QToolBar* RunControls;
    QToolButton* StartBtn;
    QToolButton* PauseBtn;
    QToolButton* StepBtn;
    QToolButton* GraphicsBtn;
    QToolButton* InspectBtn;
    QToolButton* PopulationBtn;
    QToolButton* PlotBtn;
    TSpeedControl* SpeedControl;

    QToolBar* CreationControls;
    QLineEdit* SpeciesName;
    QLineEdit* ExperimentName;
    // ListView1 (its old name) is the creation tool bar's list of the species's classes, one icon each,
    // dragged onto the nest to place agents of that class.
    QListWidget* ListView1;
    QToolButton* ExitCreationBtn;
    QToolButton* ExpCreationBtn;

    QToolBar* NestCreationControls;
    QComboBox* Create_NestList;
    QButtonGroup* nestToolGroup;  // Obstacle, Blank, Food Location, Humidity, Light, Outside
    QToolButton* SaveNestBtn;
    QToolButton* ExitNestBtn;

    QToolBar* EventsControls;
    QCheckBox* ShowEventsBtn;
    QPlainTextEdit* EventsBox;
    QCheckBox* showTimeBtn;
    QLabel* daysTime;
    QLabel* hoursTime;
    QLabel* cyclesTime;
    QCheckBox* ShowGraphicsBtn;
    QLineEdit* graphicsInterval;

    std::vector<QIcon> StartImages;
    QFileDialog* SaveNestDlg;

public slots:
    void FormCreate();
    // Closing the window: true when it may close now (the launcher is closed with it, which ends the
    // program); while the run loop runs, the loop is paused first and the window closes when it returns.
    bool FormClose();
    void GeneralViewChange();
    void SimulationTabEnter();
    void TasksViewEnter();
    void DemographyViewEnter();
    void PlotViewEnter();
    void ShowGraphicsBtnClick();
    void ShowTasksBtnClick();
    void graphicsIntervalChange();
    void tasksIntervalChange();
    void CurrentTasksMatrixClick();
    void weightBtnClick();
    void emittedStimBtnClick();
    void StartSimulationBtnClick();
    void PauseBtnClick();
    void StepBtnClick();
    void ExpCreationBtnClick();
    // A drag from `source` over the picture pixel (X, Y): whether it may be dropped there.
    bool SimulationImageDragOver(QObject* source, int X, int Y);
    void SimulationImageDragDrop(QObject* source, int X, int Y);
    // In the nest editor, edits the place with the chosen tool; while running, chooses an agent of the
    // place in the inspector.
    void SimulationImageMouseDown(Qt::MouseButton button, int X, int Y);
    void NestBtnClick();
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
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildGraphicsPage();
    QWidget* buildDemographyPage();
    QWidget* buildInspectorPage();
    QWidget* buildPlotPage();
    void buildRunControls();
    void buildCreationControls();
    void buildNestCreationControls();
    void buildEventsControls();
    QToolBar* newToolBar(const QString& name, const QString& caption, Qt::ToolBarArea area, bool closable);
    void showPage(TPage page);
    // The place of a picture pixel, by the display manager's origin and cell size.
    void placeOfPixel(int X, int Y, int32_t& x, int32_t& y) const;
    // One run of the loop: with `single`, a single iteration (Step).
    void runCycles(bool single);
    void syncLoop(TRunLoop& loop) const;
    void finishStopping();
    // The time of a cycle count in the Events tool bar.
    void showTime(int32_t cycles);
    // Shows the tool bars of a mode and hides the others; the tool bar menu offers only those shown.
    void showModeBars(const std::vector<QToolBar*>& shown);
    // When the nest in the editor has changes, asks whether to save them, and saves on Yes.
    void offerToSaveNest();
    void showZoom();
    void fillNestList();
    void setTitleRow(QTableWidget* table, const char* first, const char* second);
    // Sets a grid to `entries` rows under its title row.
    void setEntryRows(QTableWidget* table, int entries);
    void setCell(QTableWidget* table, int row, int column, const std::string& text);
    void samplePlot();
    // Starts the population plot afresh with a line for each type of the population table.
    void resetPlot();
    // A world of the nest in force (nestCodes) for the nest editor, without a simulation class, with the
    // source agents on its sources, drawn in a new picture.
    void editNestInForce();
    // The title: the window's caption and what it shows.
    void showTitle(const std::string& shown);
    // Chooses in the inspector an agent that stands on place (x, y): after the one chosen, if it stands
    // there too.
    void selectAgentAt(int32_t x, int32_t y);

    std::unique_ptr<TNestCanvas> picture;
    std::vector<TAgent*> rowAgents;  // the agent of each row of CurrentTasksMatrix; row 0 refers to none
    int frame = 0;
    bool running = false;
    bool stepping = false;
    bool autoZoom = true;
    bool restored = false;            // the remembered place of the window was applied
    std::vector<QToolBar*> modeBars;  // the tool bars of the mode in force
    std::vector<std::function<void()>> afterStop;
};

// The simulation window of the running program (form variable); not owned.
extern TSimulationWindow* SimulationWindow;
