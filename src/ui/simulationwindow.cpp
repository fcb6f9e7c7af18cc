#include "ui/simulationwindow.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QSettings>
#include <QShortcut>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTextBlock>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QCursor>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "display/displaymanager.h"
#include "display/images.h"
#include "experiments/expmanager.h"
#include "experiments/nestfile.h"
#include "experiments/startup.h"
#include "kernel/agent.h"
#include "kernel/movingagent.h"
#include "kernel/nestcodes.h"
#include "kernel/scheduler.h"
#include "kernel/species.h"
#include "kernel/task.h"
#include "kernel/variables.h"
#include "text/system.h"
#include "text/textfile.h"
#include "ui/controls.h"
#include "ui/launcher.h"
#include "ui/nestcanvas.h"
#include "ui/plotpage.h"
#include "ui/qtsinks.h"
#include "ui/speedcontrol.h"
#include "ui/windowmenus.h"

TSimulationWindow* SimulationWindow = nullptr;

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }
std::string s(const QString& text) { return text.toStdString(); }

// A stimulus of an agent's lists: its own stimuli are held through pointers, its perceived copies side by side.
TStimulus& stimulusOf(const std::unique_ptr<TStimulus>& stimulus) { return *stimulus; }
TStimulus& stimulusOf(TStimulus& stimulus) { return stimulus; }

const char* const nothingYet = "(nothing yet)";
const char* const geometryKey = "simulationWindow/geometry";
const char* const stateKey = "simulationWindow/state";
const char* const nestModifiedQuestion = "The nest has been modified. Would you like to save it ?";

constexpr QRgb navy = qRgb(0, 0, 128);
constexpr QRgb grey = qRgb(128, 128, 128);
constexpr QRgb yellow = qRgb(255, 255, 0);

// A button of the window's tool bars, its caption under its glyph.
QToolButton* toolButton(const QString& name, const QString& caption, const QString& icon) {
    return flatButton(name, caption, icon, Qt::ToolButtonTextUnderIcon);
}

// The bold title over a page.
QLabel* pageTitle(const QString& text) {
    auto* title = new QLabel(text);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    return title;
}

QTableWidget* grid(const QString& name, int columns, int columnWidth, int rowHeight) {
    auto* table = new QTableWidget(1, columns);
    table->setObjectName(name);
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    table->horizontalHeader()->setDefaultSectionSize(columnWidth);
    table->horizontalHeader()->setMinimumSectionSize(10);
    table->verticalHeader()->setDefaultSectionSize(rowHeight);
    table->verticalHeader()->setMinimumSectionSize(10);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectItems);
    table->setShowGrid(true);
    table->setGridStyle(Qt::SolidLine);
    return table;
}

// The pixel width of a grid of fixed columns, with its frame.
int gridWidth(const QTableWidget* table) {
    int width = 2 * table->frameWidth();
    for (int column = 0; column < table->columnCount(); ++column) width += table->columnWidth(column);
    return width;
}

}  // namespace

void TGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const int row = index.row();
    const int column = index.column();
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    painter->save();
    painter->fillRect(option.rect, selected ? QColor(yellow) : QColor(Qt::white));
    QFont font = option.font;
    QColor colour(Qt::black);
    if (style == TStyle::population) {
        if (column == 0) {
            colour = QColor(grey);
            font.setBold(true);
        } else if (row == 1 || row == 2) {
            font.setItalic(true);
        } else if (row == 3) {
            colour = QColor(navy);
            font.setBold(true);
        }
    } else if (row == 0) {
        colour = QColor(grey);
        font.setBold(true);
    } else if (column == 1) {
        colour = QColor(navy);
        font.setBold(true);
    }
    painter->setFont(font);
    painter->setPen(colour);
    const QString text = index.data(Qt::DisplayRole).toString();
    if (style == TStyle::population) {
        QRect box = option.rect.adjusted(0, 3, 0, 0);
        painter->drawText(box, Qt::AlignHCenter | Qt::AlignTop, text);
    } else {
        QRect box = option.rect.adjusted(2, 2, 0, 0);
        painter->drawText(box, Qt::AlignLeft | Qt::AlignTop, text);
    }
    painter->restore();
}

TSimulationWindow::TSimulationWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("SimulationWindow"));
    setWindowTitle(QStringLiteral("Simulation Window"));
    setWindowIcon(QIcon(QStringLiteral(":/orlix/images/orlix.png")));
    setDockNestingEnabled(false);

    for (int k = 0; k < 4; ++k) StartImages.emplace_back(QStringLiteral(":/orlix/images/start%1.png").arg(k));

    GeneralView = new QStackedWidget;
    GeneralView->setObjectName(QStringLiteral("GeneralView"));
    GeneralView->addWidget(buildGraphicsPage());
    GeneralView->addWidget(buildDemographyPage());
    GeneralView->addWidget(buildInspectorPage());
    GeneralView->addWidget(buildPlotPage());
    setCentralWidget(GeneralView);

    buildRunControls();
    buildCreationControls();
    buildNestCreationControls();
    buildEventsControls();
    buildMenus(*this);

    SaveNestDlg = new QFileDialog(this, QStringLiteral("Save the nest"));
    SaveNestDlg->setObjectName(QStringLiteral("SaveNestDlg"));
    SaveNestDlg->setAcceptMode(QFileDialog::AcceptSave);
    SaveNestDlg->setDefaultSuffix(QStringLiteral("nst"));
    SaveNestDlg->setNameFilter(QStringLiteral("Orlix nest (*.nst)"));
    SaveNestDlg->setOption(QFileDialog::DontUseNativeDialog);

    // The pages also follow one another from the keyboard; the page shown then runs its enter handler.
    auto* nextPage = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown), this);
    connect(nextPage, &QShortcut::activated, this, [this] {
        GeneralView->setCurrentIndex((GeneralView->currentIndex() + 1) % GeneralView->count());
        GeneralViewChange();
    });
    auto* previousPage = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp), this);
    connect(previousPage, &QShortcut::activated, this, [this] {
        GeneralView->setCurrentIndex((GeneralView->currentIndex() + GeneralView->count() - 1) % GeneralView->count());
        GeneralViewChange();
    });

    resize(1200, 800);
    FormCreate();
}

TSimulationWindow::~TSimulationWindow() {
    if (picture && displayManager.canvas == picture.get()) {
        displayManager.canvas = nullptr;
        displayManager.displayOn = false;
    }
}

QToolBar* TSimulationWindow::newToolBar(const QString& name, const QString& caption, Qt::ToolBarArea area,
                                        bool closable) {
    auto* bar = new QToolBar(caption, this);
    bar->setObjectName(name);
    bar->setAllowedAreas(Qt::TopToolBarArea | Qt::LeftToolBarArea);
    bar->setMovable(true);
    bar->setFloatable(true);
    bar->setIconSize(QSize(24, 24));
    bar->toggleViewAction()->setEnabled(closable);
    addToolBar(area, bar);
    bar->hide();
    return bar;
}

QWidget* TSimulationWindow::buildGraphicsPage() {
    SimulationTab = new QWidget;
    SimulationTab->setObjectName(QStringLiteral("SimulationTab"));

    SimulationImage = new TNestView;
    SimulationImage->setObjectName(QStringLiteral("SimulationImage"));
    SimulationImage->acceptsDrop = [this](QObject* source, int x, int y) { return SimulationImageDragOver(source, x, y); };
    SimulationImage->dropped = [this](QObject* source, int x, int y) { SimulationImageDragDrop(source, x, y); };
    connect(SimulationImage, &TNestView::pressed, this, &TSimulationWindow::SimulationImageMouseDown);
    connect(SimulationImage, &TNestView::zoomRequested, this, &TSimulationWindow::zoomBy);
    SimulationImage->stackedAt = [](int32_t x, int32_t y) {
        TAgentsPlace* place = simulation ? simulation->placeAt(x, y) : nullptr;
        if (place == nullptr) return 0;
        return static_cast<int>(std::count_if(place->agents.begin(), place->agents.end(),
                                              [](const auto& agent) { return agent->isActive(); }));
    };

    SimulationScroll = new QScrollArea;
    SimulationScroll->setObjectName(QStringLiteral("SimulationScroll"));
    SimulationScroll->setWidget(SimulationImage);
    SimulationScroll->setAlignment(Qt::AlignCenter);
    SimulationScroll->setWidgetResizable(false);
    SimulationScroll->setBackgroundRole(QPalette::Base);
    SimulationScroll->setStyleSheet(QStringLiteral("QScrollArea#SimulationScroll { background: white; }"));
    SimulationScroll->viewport()->setStyleSheet(QStringLiteral("background: white;"));
    SimulationScroll->viewport()->installEventFilter(this);

    auto zoomButton = [](const QString& name, const QString& icon, const QString& tip) {
        auto* button = new QToolButton;
        button->setObjectName(name);
        button->setIcon(QIcon(icon));
        button->setToolTip(tip);
        button->setAutoRaise(true);
        return button;
    };
    ZoomOutBtn = zoomButton(QStringLiteral("ZoomOutBtn"), QStringLiteral(":/orlix/images/zoomout.png"),
                            QStringLiteral("Smaller (Ctrl + wheel)"));
    ZoomInBtn = zoomButton(QStringLiteral("ZoomInBtn"), QStringLiteral(":/orlix/images/zoomin.png"),
                           QStringLiteral("Larger (Ctrl + wheel)"));
    ZoomFitBtn = zoomButton(QStringLiteral("ZoomFitBtn"), QStringLiteral(":/orlix/images/zoomfit.png"),
                            QStringLiteral("The largest size that fits the window"));
    ZoomLabel = new QLabel;
    ZoomLabel->setObjectName(QStringLiteral("ZoomLabel"));
    ZoomLabel->setMinimumWidth(40);
    connect(ZoomOutBtn, &QToolButton::clicked, this, [this] { zoomBy(-1); });
    connect(ZoomInBtn, &QToolButton::clicked, this, [this] { zoomBy(1); });
    connect(ZoomFitBtn, &QToolButton::clicked, this, &TSimulationWindow::zoomToFit);

    auto* zoomRow = new QHBoxLayout;
    zoomRow->setContentsMargins(4, 2, 4, 2);
    zoomRow->addWidget(pageTitle(QStringLiteral("Graphics")));
    zoomRow->addStretch(1);
    zoomRow->addWidget(ZoomOutBtn);
    zoomRow->addWidget(ZoomLabel);
    zoomRow->addWidget(ZoomInBtn);
    zoomRow->addWidget(ZoomFitBtn);

    auto* layout = new QVBoxLayout(SimulationTab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(zoomRow);
    layout->addWidget(SimulationScroll, 1);
    showZoom();
    return SimulationTab;
}

QWidget* TSimulationWindow::buildDemographyPage() {
    DemographyView = new QWidget;
    DemographyView->setObjectName(QStringLiteral("DemographyView"));
    demographyMatrix = grid(QStringLiteral("demographyMatrix"), 7, 80, 24);
    demographyMatrix->setRowCount(5);
    demographyMatrix->setItemDelegate(new TGridDelegate(TGridDelegate::TStyle::population, demographyMatrix));
    demographyMatrix->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    demographyMatrix->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    demographyMatrix->setFixedSize(gridWidth(demographyMatrix), 5 * 24 + 2 * demographyMatrix->frameWidth());
    auto* layout = new QVBoxLayout(DemographyView);
    layout->addWidget(pageTitle(QStringLiteral("Demography")));
    layout->addWidget(demographyMatrix);
    layout->addStretch(1);
    return DemographyView;
}

QWidget* TSimulationWindow::buildInspectorPage() {
    TasksView = new QWidget;
    TasksView->setObjectName(QStringLiteral("TasksView"));

    CurrentTasksMatrix = grid(QStringLiteral("CurrentTasksMatrix"), 3, 108, 20);
    CurrentTasksMatrix->setColumnWidth(2, 56);
    CurrentTasksMatrix->setItemDelegate(new TGridDelegate(TGridDelegate::TStyle::inspector, CurrentTasksMatrix));
    CurrentTasksMatrix->setFixedWidth(gridWidth(CurrentTasksMatrix) + 18);
    connect(CurrentTasksMatrix, &QTableWidget::cellClicked, this, &TSimulationWindow::CurrentTasksMatrixClick);
    connect(CurrentTasksMatrix, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        if (row != previous) CurrentTasksMatrixClick();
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
    auto* taskModes = new QButtonGroup(this);
    taskModes->addButton(weightBtn);
    taskModes->addButton(frequencyBtn);
    auto* stimulusModes = new QButtonGroup(this);
    stimulusModes->addButton(emittedStimBtn);
    stimulusModes->addButton(perceivedStimBtn);
    stimulusModes->addButton(InternalStimBtn);
    connect(weightBtn, &QRadioButton::clicked, this, &TSimulationWindow::weightBtnClick);
    connect(frequencyBtn, &QRadioButton::clicked, this, &TSimulationWindow::weightBtnClick);
    connect(IncludeDefaultBtn, &QCheckBox::clicked, this, &TSimulationWindow::weightBtnClick);
    connect(emittedStimBtn, &QRadioButton::clicked, this, &TSimulationWindow::emittedStimBtnClick);
    connect(perceivedStimBtn, &QRadioButton::clicked, this, &TSimulationWindow::emittedStimBtnClick);
    connect(InternalStimBtn, &QRadioButton::clicked, this, &TSimulationWindow::emittedStimBtnClick);

    ShowTasksBtn = check(QStringLiteral("ShowTasksBtn"), QStringLiteral("Update every"), true);
    tasksInterval = new QLineEdit(QStringLiteral("9"));
    tasksInterval->setObjectName(QStringLiteral("tasksInterval"));
    tasksInterval->setFixedWidth(56);
    tasksInterval->setAlignment(Qt::AlignRight);
    connect(ShowTasksBtn, &QCheckBox::clicked, this, &TSimulationWindow::ShowTasksBtnClick);
    connect(tasksInterval, &QLineEdit::textChanged, this, &TSimulationWindow::tasksIntervalChange);

    auto* agents = new QGroupBox(QStringLiteral("Current tasks"));
    auto* agentsLayout = new QVBoxLayout(agents);
    agentsLayout->addWidget(CurrentTasksMatrix, 1);

    auto* variables = new QGroupBox(QStringLiteral("Variables"));
    auto* variablesLayout = new QVBoxLayout(variables);
    variablesLayout->addWidget(ShowVarBtn);
    variablesLayout->addWidget(VariablesMatrix, 1);

    auto* tasks = new QGroupBox(QStringLiteral("Tasks"));
    auto* tasksLayout = new QVBoxLayout(tasks);
    auto* taskOptions = new QGridLayout;
    taskOptions->addWidget(ShowOtherTasksBtn, 0, 0);
    taskOptions->addWidget(weightBtn, 0, 1);
    taskOptions->addWidget(frequencyBtn, 1, 1);
    taskOptions->addWidget(IncludeDefaultBtn, 2, 1);
    tasksLayout->addLayout(taskOptions);
    tasksLayout->addWidget(TasksMatrix, 1);

    auto* stimuli = new QGroupBox(QStringLiteral("Stimuli"));
    auto* stimuliLayout = new QVBoxLayout(stimuli);
    auto* stimulusOptions = new QGridLayout;
    stimulusOptions->addWidget(ShowStimBtn, 0, 0);
    stimulusOptions->addWidget(emittedStimBtn, 0, 1);
    stimulusOptions->addWidget(perceivedStimBtn, 1, 1);
    stimulusOptions->addWidget(InternalStimBtn, 2, 1);
    stimuliLayout->addLayout(stimulusOptions);
    stimuliLayout->addWidget(StimuliMatrix, 1);

    auto* updating = new QHBoxLayout;
    updating->addWidget(ShowTasksBtn);
    updating->addWidget(tasksInterval);
    updating->addWidget(new QLabel(QStringLiteral("cycles")));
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

    auto* layout = new QVBoxLayout(TasksView);
    layout->addLayout(updating);
    layout->addWidget(detailsArea, 1);
    return TasksView;
}

QWidget* TSimulationWindow::buildPlotPage() {
    PlotView = new QWidget;
    PlotView->setObjectName(QStringLiteral("PlotView"));
    PopulationPlot = new TPlotPage;
    auto* layout = new QVBoxLayout(PlotView);
    layout->addWidget(PopulationPlot);
    return PlotView;
}

void TSimulationWindow::buildRunControls() {
    RunControls = newToolBar(QStringLiteral("RunControls"), QStringLiteral("Controls"), Qt::TopToolBarArea, true);
    StartBtn = toolButton(QStringLiteral("StartBtn"), QStringLiteral("Start"), QStringLiteral(":/orlix/images/start0.png"));
    StartBtn->setIcon(StartImages[0]);
    PauseBtn = toolButton(QStringLiteral("PauseBtn"), QStringLiteral("Pause"), QStringLiteral(":/orlix/images/pause.png"));
    StepBtn = toolButton(QStringLiteral("StepBtn"), QStringLiteral("Step"), QStringLiteral(":/orlix/images/step.png"));
    GraphicsBtn = toolButton(QStringLiteral("GraphicsBtn"), QStringLiteral("Graphics"), QStringLiteral(":/orlix/images/graphics.png"));
    InspectBtn = toolButton(QStringLiteral("InspectBtn"), QStringLiteral("Inspect"), QStringLiteral(":/orlix/images/inspect.png"));
    PopulationBtn = toolButton(QStringLiteral("PopulationBtn"), QStringLiteral("Population"), QStringLiteral(":/orlix/images/population.png"));
    PlotBtn = toolButton(QStringLiteral("PlotBtn"), QStringLiteral("Plot"), QStringLiteral(":/orlix/images/plot.png"));
    StartBtn->setToolTip(QStringLiteral("Run the colony cycle after cycle"));
    PauseBtn->setToolTip(QStringLiteral("Stop between two cycles"));
    StepBtn->setToolTip(QStringLiteral("Run one cycle"));
    GraphicsBtn->setToolTip(QStringLiteral("The nest picture"));
    InspectBtn->setToolTip(QStringLiteral("The agents with their tasks, variables and stimuli"));
    PopulationBtn->setToolTip(QStringLiteral("The population table"));
    PlotBtn->setToolTip(QStringLiteral("The population against the simulated days"));
    SpeedControl = new TSpeedControl;
    PauseBtn->setEnabled(false);
    RunControls->addWidget(StartBtn);
    RunControls->addWidget(PauseBtn);
    RunControls->addWidget(StepBtn);
    RunControls->addSeparator();
    RunControls->addWidget(GraphicsBtn);
    RunControls->addWidget(InspectBtn);
    RunControls->addWidget(PopulationBtn);
    RunControls->addWidget(PlotBtn);
    RunControls->addSeparator();
    RunControls->addWidget(SpeedControl);
    connect(StartBtn, &QToolButton::clicked, this, &TSimulationWindow::StartSimulationBtnClick);
    connect(PauseBtn, &QToolButton::clicked, this, &TSimulationWindow::PauseBtnClick);
    connect(StepBtn, &QToolButton::clicked, this, &TSimulationWindow::StepBtnClick);
    connect(GraphicsBtn, &QToolButton::clicked, this, &TSimulationWindow::SimulationTabEnter);
    connect(InspectBtn, &QToolButton::clicked, this, &TSimulationWindow::TasksViewEnter);
    connect(PopulationBtn, &QToolButton::clicked, this, &TSimulationWindow::DemographyViewEnter);
    connect(PlotBtn, &QToolButton::clicked, this, &TSimulationWindow::PlotViewEnter);
}

void TSimulationWindow::buildCreationControls() {
    CreationControls = newToolBar(QStringLiteral("CreationControls"), QStringLiteral("Experiment creation"),
                                  Qt::TopToolBarArea, false);
    auto* names = new QWidget;
    auto* namesLayout = new QGridLayout(names);
    namesLayout->setContentsMargins(4, 2, 8, 2);
    SpeciesName = new QLineEdit;
    SpeciesName->setObjectName(QStringLiteral("SpeciesName"));
    SpeciesName->setReadOnly(true);
    SpeciesName->setFixedWidth(150);
    ExperimentName = new QLineEdit;
    ExperimentName->setObjectName(QStringLiteral("ExperimentName"));
    ExperimentName->setReadOnly(true);
    ExperimentName->setFixedWidth(150);
    namesLayout->addWidget(new QLabel(QStringLiteral("Species")), 0, 0);
    namesLayout->addWidget(SpeciesName, 0, 1);
    namesLayout->addWidget(new QLabel(QStringLiteral("Experiment")), 1, 0);
    namesLayout->addWidget(ExperimentName, 1, 1);

    auto* agents = new QWidget;
    auto* agentsLayout = new QHBoxLayout(agents);
    agentsLayout->setContentsMargins(4, 2, 4, 2);
    auto* addLabel = new QLabel(QStringLiteral("Add Agents"));
    addLabel->setToolTip(QStringLiteral("Drag a class onto the nest"));
    ListView1 = new QListWidget;
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setViewMode(QListView::IconMode);
    ListView1->setFlow(QListView::LeftToRight);
    ListView1->setWrapping(false);
    ListView1->setMovement(QListView::Static);
    ListView1->setDragEnabled(true);
    ListView1->setDragDropMode(QAbstractItemView::DragOnly);
    ListView1->setDefaultDropAction(Qt::CopyAction);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setSpacing(6);
    ListView1->setFixedHeight(84);
    ListView1->setMinimumWidth(420);
    agentsLayout->addWidget(addLabel);
    agentsLayout->addWidget(ListView1, 1);

    ExitCreationBtn = toolButton(QStringLiteral("ExitCreationBtn"), QStringLiteral("Exit"), QStringLiteral(":/orlix/images/exit.png"));
    ExpCreationBtn = toolButton(QStringLiteral("ExpCreationBtn"), QStringLiteral("Start"), QStringLiteral(":/orlix/images/start.png"));
    ExitCreationBtn->setToolTip(QStringLiteral("Abandon the new experiment and go back to the launcher"));
    ExpCreationBtn->setToolTip(QStringLiteral("Write the experiment's files and start running it"));
    connect(ExitCreationBtn, &QToolButton::clicked, this, &TSimulationWindow::ExitNestBtnClick);
    connect(ExpCreationBtn, &QToolButton::clicked, this, &TSimulationWindow::ExpCreationBtnClick);

    CreationControls->addWidget(names);
    CreationControls->addSeparator();
    CreationControls->addWidget(agents);
    CreationControls->addSeparator();
    CreationControls->addWidget(ExitCreationBtn);
    CreationControls->addWidget(ExpCreationBtn);
}

void TSimulationWindow::buildNestCreationControls() {
    NestCreationControls =
        newToolBar(QStringLiteral("NestCreationControls"), QStringLiteral("Nest creation"), Qt::TopToolBarArea, true);
    Create_NestList = choiceList(QStringLiteral("Create_NestList"), QStringLiteral("Choose a nest"));
    Create_NestList->setMinimumWidth(180);
    connect(Create_NestList, &QComboBox::activated, this, &TSimulationWindow::Create_NestListChange);
    NestCreationControls->addWidget(Create_NestList);
    NestCreationControls->addSeparator();

    nestToolGroup = new QButtonGroup(this);
    nestToolGroup->setExclusive(true);
    const struct {
        const char* caption;
        const char* name;
        const char* icon;
        const char* tip;
    } tools[] = {{"Obstacle", "ObstacleBtn", "obstacle", "Click places to wall them"},
                 {"Blank", "BlankBtn", "blank", "Click places to make them free"},
                 {"Food Location", "FoodLocationBtn", "foodlocation", "Click places to put food sources there"},
                 {"Humidity", "HumidityBtn", "humidity", "Click places to put humidity sources there"},
                 {"Light", "LightBtn", "light", "Click places to put light sources there"},
                 {"Outside", "OutsideBtn", "outside", "Click places to open them to the outside"}};
    for (const auto& tool : tools) {
        QToolButton* button = toolButton(QLatin1String(tool.name), QLatin1String(tool.caption),
                                         QStringLiteral(":/orlix/images/%1.png").arg(QLatin1String(tool.icon)));
        button->setToolTip(QLatin1String(tool.tip));
        button->setCheckable(true);
        nestToolGroup->addButton(button);
        NestCreationControls->addWidget(button);
        connect(button, &QToolButton::clicked, this, &TSimulationWindow::NestBtnClick);
    }
    NestCreationControls->addSeparator();
    SaveNestBtn = toolButton(QStringLiteral("SaveNestBtn"), QStringLiteral("Save"), QStringLiteral(":/orlix/images/save.png"));
    ExitNestBtn = toolButton(QStringLiteral("ExitNestBtn"), QStringLiteral("Exit"), QStringLiteral(":/orlix/images/exit.png"));
    SaveNestBtn->setToolTip(QStringLiteral("Save the nest in a file of NESTS"));
    ExitNestBtn->setToolTip(QStringLiteral("Leave the nest editor for the launcher"));
    NestCreationControls->addWidget(SaveNestBtn);
    NestCreationControls->addWidget(ExitNestBtn);
    connect(SaveNestBtn, &QToolButton::clicked, this, &TSimulationWindow::SaveNestBtnClick);
    connect(ExitNestBtn, &QToolButton::clicked, this, &TSimulationWindow::ExitNestBtnClick);
}

void TSimulationWindow::buildEventsControls() {
    EventsControls = newToolBar(QStringLiteral("EventsControls"), QStringLiteral("Events"), Qt::LeftToolBarArea, false);
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("EventsPanel"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(6, 4, 6, 6);

    ShowEventsBtn = new QCheckBox(QStringLiteral("Show Events"));
    ShowEventsBtn->setObjectName(QStringLiteral("ShowEventsBtn"));
    ShowEventsBtn->setChecked(true);
    EventsBox = new QPlainTextEdit(QString::fromLatin1(nothingYet));
    EventsBox->setObjectName(QStringLiteral("EventsBox"));
    EventsBox->setReadOnly(true);
    EventsBox->setLineWrapMode(QPlainTextEdit::NoWrap);
    EventsBox->setMinimumWidth(250);
    QFont fixed(QStringLiteral("Monospace"));
    fixed.setStyleHint(QFont::TypeWriter);
    fixed.setPointSizeF(EventsBox->font().pointSizeF() * 0.95);
    EventsBox->setFont(fixed);

    showTimeBtn = new QCheckBox(QStringLiteral("Show Time"));
    showTimeBtn->setObjectName(QStringLiteral("showTimeBtn"));
    showTimeBtn->setChecked(true);
    auto timeLabel = [](const QString& name) {
        auto* label = new QLabel(QStringLiteral("0"));
        label->setObjectName(name);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
        label->setStyleSheet(QStringLiteral("color: #000080;"));
        return label;
    };
    daysTime = timeLabel(QStringLiteral("daysTime"));
    hoursTime = timeLabel(QStringLiteral("hoursTime"));
    cyclesTime = timeLabel(QStringLiteral("cyclesTime"));
    auto* time = new QGridLayout;
    time->setContentsMargins(18, 0, 0, 0);
    time->addWidget(new QLabel(QStringLiteral("Days :")), 0, 0);
    time->addWidget(daysTime, 0, 1);
    time->addWidget(new QLabel(QStringLiteral("Hours :")), 1, 0);
    time->addWidget(hoursTime, 1, 1);
    time->addWidget(new QLabel(QStringLiteral("Cycles :")), 2, 0);
    time->addWidget(cyclesTime, 2, 1);

    ShowGraphicsBtn = new QCheckBox(QStringLiteral("Update graphics"));
    ShowGraphicsBtn->setObjectName(QStringLiteral("ShowGraphicsBtn"));
    ShowGraphicsBtn->setChecked(true);
    graphicsInterval = new QLineEdit(QStringLiteral("9"));
    graphicsInterval->setObjectName(QStringLiteral("graphicsInterval"));
    graphicsInterval->setFixedWidth(56);
    graphicsInterval->setAlignment(Qt::AlignRight);
    auto* every = new QHBoxLayout;
    every->setContentsMargins(18, 0, 0, 0);
    every->addWidget(new QLabel(QStringLiteral("every")));
    every->addWidget(graphicsInterval);
    every->addStretch(1);
    connect(ShowGraphicsBtn, &QCheckBox::clicked, this, &TSimulationWindow::ShowGraphicsBtnClick);
    connect(graphicsInterval, &QLineEdit::textChanged, this, &TSimulationWindow::graphicsIntervalChange);

    layout->addWidget(ShowEventsBtn);
    layout->addWidget(EventsBox, 1);
    layout->addSpacing(6);
    layout->addWidget(showTimeBtn);
    layout->addLayout(time);
    layout->addSpacing(6);
    layout->addWidget(ShowGraphicsBtn);
    layout->addLayout(every);
    EventsControls->addWidget(panel);
}

// --- pages ---

void TSimulationWindow::FormCreate() { showPage(graphicsPage); }

void TSimulationWindow::showPage(TPage page) { GeneralView->setCurrentIndex(page); }

void TSimulationWindow::GeneralViewChange() {
    switch (GeneralView->currentIndex()) {
        case graphicsPage: SimulationTabEnter(); break;
        case demographyPage: DemographyViewEnter(); break;
        case inspectorPage: TasksViewEnter(); break;
        default: PlotViewEnter(); break;
    }
}

void TSimulationWindow::SimulationTabEnter() {
    showPage(graphicsPage);
    ShowTasksBtn->setChecked(false);
    // The page shows a live picture: the other pages untick its updating.
    ShowGraphicsBtn->setChecked(true);
    if (picture) refreshPicture(true);
}

void TSimulationWindow::TasksViewEnter() {
    showPage(inspectorPage);
    refreshInspector();
    ShowGraphicsBtn->setChecked(false);
}

void TSimulationWindow::DemographyViewEnter() {
    showPage(demographyPage);
    ShowGraphicsBtn->setChecked(false);
    ShowTasksBtn->setChecked(false);
}

void TSimulationWindow::PlotViewEnter() {
    showPage(plotPage);
    ShowGraphicsBtn->setChecked(false);
    ShowTasksBtn->setChecked(false);
}

void TSimulationWindow::ShowGraphicsBtnClick() {
    if (ShowGraphicsBtn->isChecked()) SimulationTabEnter();
}

void TSimulationWindow::ShowTasksBtnClick() {
    if (ShowTasksBtn->isChecked()) TasksViewEnter();
}

void TSimulationWindow::graphicsIntervalChange() { graphicsPeriod = textToInt(s(graphicsInterval->text())); }

void TSimulationWindow::tasksIntervalChange() { inspectorPeriod = textToInt(s(tasksInterval->text())); }

// --- the nest picture ---

void TSimulationWindow::attachPicture() {
    // Nothing of an earlier world stays in the events box or the time; a loaded world shows its own time.
    EventsBox->setPlainText(QString::fromLatin1(nothingYet));
    showTime(cycleCount);
    if (!editingNest) {
        setupPopulationTable();
        rowAgents.assign(1, nullptr);
        setTitleRow(CurrentTasksMatrix, "Agent", "Current Task");
        setCell(CurrentTasksMatrix, 0, 2, "Place");
        setTitleRow(TasksMatrix, "Name", "Weight");
        setTitleRow(VariablesMatrix, "Name", "Value");
        setTitleRow(StimuliMatrix, "Name", "Intensity");
        // Nothing of an earlier world stays in the inspector.
        for (QTableWidget* table : {CurrentTasksMatrix, TasksMatrix, VariablesMatrix, StimuliMatrix}) {
            setEntryRows(table, 0);
        }
    }
    int side = displayManager.cellSize;
    auto newPicture = std::make_unique<TNestCanvas>(displayManager.nestWidth * side, displayManager.nestHeight * side);
    SimulationImage->setPicture(&newPicture->image);
    newPicture->onChange = [this] { SimulationImage->repaintPicture(picture->takeChanges()); };
    SimulationImage->placeOrigin = QPoint(displayManager.originX, displayManager.originY);
    SimulationImage->placeSide = displayManager.cellSize;
    displayManager.canvas = newPicture.get();
    displayManager.displayOn = true;
    picture = std::move(newPicture);
    if (simulation) drawNest();
    pictureChangeHandler = picture->onChange;
    if (autoZoom) zoomToFit();
}

void TSimulationWindow::refreshPicture(bool full) {
    if (!picture) return;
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
    auto down = [side](int value) { return value >= 0 ? value / side : -((-value + side - 1) / side); };
    x = down(X - displayManager.originX) + 1;
    y = down(Y - displayManager.originY) + 1;
}

void TSimulationWindow::zoomBy(int steps) {
    autoZoom = false;
    SimulationImage->setZoom(SimulationImage->zoom() + steps);
    showZoom();
}

void TSimulationWindow::zoomToFit() {
    autoZoom = true;
    const QImage* shown = SimulationImage->picture();
    if (shown == nullptr || shown->width() <= 0 || shown->height() <= 0) return;
    QSize room = SimulationScroll->viewport()->size();
    int factor = std::min(room.width() / shown->width(), room.height() / shown->height());
    SimulationImage->setZoom(std::max(factor, 1));
    showZoom();
}

void TSimulationWindow::showZoom() {
    ZoomLabel->setText(QStringLiteral("\u00d7%1").arg(SimulationImage->zoom()));
    ZoomOutBtn->setEnabled(SimulationImage->zoom() > 1);
    ZoomInBtn->setEnabled(SimulationImage->zoom() < TNestView::maxZoom);
}

bool TSimulationWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == SimulationScroll->viewport() && event->type() == QEvent::Resize && autoZoom) zoomToFit();
    return QMainWindow::eventFilter(watched, event);
}

// --- events and population ---

void TSimulationWindow::logEvent(const std::string& text) {
    if (!ShowEventsBtn->isChecked()) return;
    QString line = q(intToPadded(cycleCount, 8) + ": " + text);
    if (EventsBox->document()->firstBlock().text() == QLatin1String(nothingYet)) {
        EventsBox->setPlainText(line);
    } else {
        EventsBox->appendPlainText(line);
    }
}

void TSimulationWindow::setCell(QTableWidget* table, int row, int column, const std::string& text) {
    QTableWidgetItem* item = table->item(row, column);
    if (item == nullptr) {
        item = new QTableWidgetItem;
        table->setItem(row, column, item);
    }
    item->setText(q(text));
}

void TSimulationWindow::setTitleRow(QTableWidget* table, const char* first, const char* second) {
    if (table->rowCount() < 1) table->setRowCount(1);
    setCell(table, 0, 0, first);
    setCell(table, 0, 1, second);
}

void TSimulationWindow::setEntryRows(QTableWidget* table, int entries) {
    table->setRowCount(entries + 1);
    // The title row stays in place and cannot be chosen whenever entries follow it.
    for (int column = 0; column < table->columnCount(); ++column) {
        if (QTableWidgetItem* title = table->item(0, column)) {
            title->setFlags(entries > 0 ? Qt::ItemIsEnabled : (Qt::ItemIsEnabled | Qt::ItemIsSelectable));
        }
    }
}

void TSimulationWindow::setupPopulationTable() {
    demographyMatrix->clearContents();
    static const char* const rowTitles[5] = {"Type", "Born", "Dead", "Number", "Next in"};
    for (int row = 0; row < 5; ++row) setCell(demographyMatrix, row, 0, rowTitles[row]);
    TStringList types = species ? species->userTypes() : TStringList{};
    for (size_t i = 0; i < types.size() && i + 1 < static_cast<size_t>(demographyMatrix->columnCount()); ++i) {
        int column = static_cast<int>(i) + 1;
        setCell(demographyMatrix, 0, column, types[i]);
        for (int row = 1; row <= 4; ++row) setCell(demographyMatrix, row, column, "0");
    }
    resetPlot();
}

void TSimulationWindow::resetPlot() {
    TStringList shown;
    for (int column = 1; column < demographyMatrix->columnCount(); ++column) {
        if (QTableWidgetItem* item = demographyMatrix->item(0, column)) shown.push_back(s(item->text()));
    }
    PopulationPlot->reset(shown);
}

void TSimulationWindow::notifyPopulation(TAgent& agent, bool birth) {
    const std::string& type = agent.typeName();
    logEvent(std::string(birth ? "Birth" : "Death") + " of one " + type);
    // A type without a column (beyond the sixth) leaves the population table as it is.
    const int row = birth ? 1 : 2;
    bool counted = false;
    for (int column = 1; column < demographyMatrix->columnCount(); ++column) {
        QTableWidgetItem* title = demographyMatrix->item(0, column);
        if (title == nullptr || s(title->text()) != type) continue;
        QTableWidgetItem* cell = demographyMatrix->item(row, column);
        int32_t count = cell != nullptr ? textToInt(s(cell->text())) : 0;
        setCell(demographyMatrix, row, column, std::to_string(count + 1));
        counted = true;
    }
    if (counted) updatePopulation(birth ? nullptr : &agent);
    if (!agent.isMoving() && !agent.isBrood()) return;
    if (birth) {
        int newRow = CurrentTasksMatrix->rowCount();
        CurrentTasksMatrix->setRowCount(newRow + 1);
        setCell(CurrentTasksMatrix, newRow, 0, intToPadded(cycleCount, 8) + ": " + type);
        rowAgents.resize(static_cast<size_t>(newRow) + 1, nullptr);
        rowAgents[newRow] = &agent;
        setEntryRows(CurrentTasksMatrix, newRow);
    } else {
        auto found = std::find(rowAgents.begin() + 1, rowAgents.end(), &agent);
        if (found == rowAgents.end()) return;
        int dying = static_cast<int>(found - rowAgents.begin());
        int lastRow = CurrentTasksMatrix->rowCount() - 1;
        if (dying != lastRow) {
            QTableWidgetItem* lastCell = CurrentTasksMatrix->item(lastRow, 0);
            setCell(CurrentTasksMatrix, dying, 0, lastCell != nullptr ? s(lastCell->text()) : std::string());
            rowAgents[dying] = rowAgents[lastRow];
        }
        CurrentTasksMatrix->setRowCount(lastRow);
        rowAgents.resize(lastRow);
        setEntryRows(CurrentTasksMatrix, lastRow - 1);
    }
}

void TSimulationWindow::updatePopulation(const TAgent* leaving) {
    TStringList counts = scheduler ? scheduler->countByType() : TStringList{};
    // An agent destroyed outside the scheduler's purge is still in its lists when its death is told.
    bool leavingListed = leaving != nullptr && scheduler && leaving->isActive() &&
                         (std::find(scheduler->activeAgents.begin(), scheduler->activeAgents.end(), leaving) !=
                              scheduler->activeAgents.end() ||
                          std::find(scheduler->newAgents.begin(), scheduler->newAgents.end(), leaving) !=
                              scheduler->newAgents.end());
    for (int column = 1; column < demographyMatrix->columnCount(); ++column) {
        QTableWidgetItem* title = demographyMatrix->item(0, column);
        if (title == nullptr) continue;
        const std::string type = s(title->text());
        int32_t number = 0;
        for (const std::string& entry : counts) {
            if (entry.size() > type.size() && entry.compare(0, type.size(), type) == 0 && entry[type.size()] == '=') {
                number = textToInt(std::string_view(entry).substr(type.size() + 1));
            }
        }
        if (leavingListed && leaving->typeName() == type) --number;
        setCell(demographyMatrix, 3, column, number > 0 ? std::to_string(number) : std::string("- 0 -"));

        constexpr double none = 6000000.0;
        double best = none;
        if (scheduler && species) {
            auto ofType = [&type](const std::string& className) {
                TClassDescriptor* target = className.empty() ? nullptr : species->classes.atKey(className);
                return target != nullptr && target->type == type;
            };
            for (TAgent* agent : scheduler->activeAgents) {
                if (agent == nullptr || agent == leaving || agent->classDescriptor == nullptr) continue;
                if (ofType(agent->classDescriptor->next)) {
                    if (TVariable* lifeTime = agent->variables.atKey("lifeTime")) {
                        double left = lifeTime->getMax() - lifeTime->value;
                        if (left < std::trunc(best)) best = left;
                    }
                }
                if (agent->isReproductive() && ofType(agent->classDescriptor->gives)) {
                    if (TVariable* interval = agent->variables.atKey("reproducingInterval")) {
                        if (interval->value < std::trunc(best)) best = interval->value;
                    }
                }
            }
        }
        setCell(demographyMatrix, 4, column, best == none ? std::string(" - ") : realToText(8, best));
    }
}

// --- the inspector ---

TAgent* TSimulationWindow::agentOfRow(int row) const {
    if (row < 1 || row >= static_cast<int>(rowAgents.size())) return nullptr;
    return rowAgents[row];
}

TAgent* TSimulationWindow::selectedAgent() const { return agentOfRow(CurrentTasksMatrix->currentRow()); }

void TSimulationWindow::refreshInspector() {
    for (int row = 1; row < static_cast<int>(rowAgents.size()); ++row) {
        if (TAgent* agent = rowAgents[row]) {
            setCell(CurrentTasksMatrix, row, 1, agent->currentTaskName());
            setCell(CurrentTasksMatrix, row, 2, agent->place != nullptr ? agent->place->name : std::string("carried"));
        }
    }
    showVariables();
    showStimuli();
    showTasks();
}

void TSimulationWindow::CurrentTasksMatrixClick() {
    showVariables();
    showStimuli();
}

void TSimulationWindow::weightBtnClick() { showTasks(); }

void TSimulationWindow::emittedStimBtnClick() { showStimuli(); }

void TSimulationWindow::showVariables() {
    TAgent* agent = selectedAgent();
    if (!ShowVarBtn->isChecked() || agent == nullptr) return;
    setEntryRows(VariablesMatrix, agent->variables.count());
    int row = 1;
    for (const auto& [name, variable] : agent->variables) {
        setCell(VariablesMatrix, row, 0, name);
        setCell(VariablesMatrix, row, 1, realToText(8, variable->value));
        ++row;
    }
}

void TSimulationWindow::showTasks() {
    TAgent* agent = selectedAgent();
    if (!ShowOtherTasksBtn->isChecked() || agent == nullptr) return;
    if (weightBtn->isChecked()) {
        setCell(TasksMatrix, 0, 1, "Weight");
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
    auto* moving = dynamic_cast<TMovingAgent*>(agent);
    if (moving == nullptr) return;
    setCell(TasksMatrix, 0, 1, "Frequency");
    const TStringList& counts = moving->taskCounts();
    const int entries = static_cast<int>(counts.size());
    setEntryRows(TasksMatrix, entries);
    const int first = IncludeDefaultBtn->isChecked() ? 0 : 1;
    int64_t sum = 0;
    for (int i = first; i < entries; ++i) sum += textToInt(textAfter(counts[i], "="));
    int row = 1;
    for (int i = first; i < entries; ++i, ++row) {
        int32_t count = textToInt(textAfter(counts[i], "="));
        int32_t percent = sum == 0 ? 0 : roundToInt(count * 100.0 / static_cast<double>(sum));
        setCell(TasksMatrix, row, 0, textBefore(counts[i], "="));
        setCell(TasksMatrix, row, 1, std::to_string(percent) + "%");
    }
    for (; row <= entries; ++row) {
        setCell(TasksMatrix, row, 0, "");
        setCell(TasksMatrix, row, 1, "");
    }
}

void TSimulationWindow::showStimuli() {
    TAgent* agent = selectedAgent();
    if (!ShowStimBtn->isChecked() || agent == nullptr) return;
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

// --- modes ---

void TSimulationWindow::fillNestList() {
    Create_NestList->clear();
    for (const std::string& name : TLauncher::listFiles("NESTS\\*.NST")) Create_NestList->addItem(q(name));
    Create_NestList->setCurrentIndex(-1);
}

void TSimulationWindow::showModeBars(const std::vector<QToolBar*>& shown) {
    modeBars = shown;
    for (QToolBar* bar : {RunControls, CreationControls, NestCreationControls, EventsControls}) {
        const bool ofMode = std::find(shown.begin(), shown.end(), bar) != shown.end();
        bar->setVisible(ofMode);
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
    nestToolGroup->setExclusive(false);
    for (QAbstractButton* button : nestToolGroup->buttons()) button->setChecked(false);
    nestToolGroup->setExclusive(true);
    fillNestList();
    TTextReader file = TTextReader::open(programPath("PRIVATE\\blank.nst"), "PRIVATE/blank.nst");
    fileInNest(file);
    editNestInForce();
    showPage(graphicsPage);
}

void TSimulationWindow::editNestInForce() {
    simulation.reset();
    simulation = std::make_unique<TSimulation>(nullptr, nestCodes);
    simulation->installSources();
    attachPicture();
}

void TSimulationWindow::enterCreation() {
    showModeBars({CreationControls});
    showTitle((expManager != nullptr ? expManager->name : std::string()) + " (new experiment)");
    ExperimentName->setText(q(expManager != nullptr ? expManager->name : std::string()));
    SpeciesName->setText(q(species ? species->name : std::string()));
    ListView1->clear();
    const int side = std::max<int>(displayManager.cellSize, 1);
    const int shown = side <= 24 ? 2 * side : side;
    ListView1->setIconSize(QSize(shown, shown));
    if (species) {
        for (const auto& [name, classDescriptor] : species->classes) {
            if (classDescriptor->readOnly) continue;
            auto* item = new QListWidgetItem(QIcon(classPicture(*classDescriptor, shown)), q(name));
            item->setToolTip(QStringLiteral("%1 (%2): drag it onto the nest").arg(q(name), q(classDescriptor->type)));
            ListView1->addItem(item);
        }
    }
    if (ListView1->count() > 0) ListView1->setCurrentRow(0);
    showPage(graphicsPage);
}

void TSimulationWindow::enterRunMode() {
    showModeBars({RunControls, EventsControls});
    showTitle(expManager != nullptr ? expManager->name : std::string());
    graphicsPeriod = 9;
    inspectorPeriod = 9;
    resetPlot();
    samplePlot();
    StartBtn->setEnabled(true);
    StepBtn->setEnabled(true);
    PauseBtn->setEnabled(false);
}

void TSimulationWindow::ExpCreationBtnClick() {
    if (expManager == nullptr || !simulation) return;
    creating = false;
    editingNest = false;
    try {
        expManager->startCreatedExperiment();
    } catch (const std::exception& error) {
        creating = true;
        showErrorBox(error);
        return;
    }
    enterRunMode();
}

// --- dropping agents ---

bool TSimulationWindow::SimulationImageDragOver(QObject* source, int X, int Y) {
    if (source != ListView1 || !simulation) return false;
    int32_t x = 0;
    int32_t y = 0;
    placeOfPixel(X, Y, x, y);
    return x >= 1 && x <= displayManager.nestWidth && y >= 1 && y <= displayManager.nestHeight &&
           !simulation->isObstacleAt(x, y);
}

void TSimulationWindow::SimulationImageDragDrop(QObject* source, int X, int Y) {
    QListWidgetItem* item = ListView1->currentItem();
    if (!creating || item == nullptr || !SimulationImageDragOver(source, X, Y)) return;
    int32_t x = 0;
    int32_t y = 0;
    placeOfPixel(X, Y, x, y);
    std::string caption = s(item->text());
    std::string className = lastWord(caption);
    simulation->placeAgent(species->createAgent(className, 0), x, y);
    item->setText(q(std::to_string(textToInt(caption) + 1) + " " + className));
    refreshPicture(false);
}

// --- the nest editor ---

void TSimulationWindow::selectAgentAt(int32_t x, int32_t y) {
    TAgentsPlace* place = simulation ? simulation->placeAt(x, y) : nullptr;
    if (place == nullptr) return;
    // The agents of the place in the order of their rows; a click again takes the next of them.
    std::vector<int> rows;
    for (int row = 1; row < static_cast<int>(rowAgents.size()); ++row) {
        if (rowAgents[row] != nullptr && rowAgents[row]->place == place) rows.push_back(row);
    }
    if (rows.empty()) return;
    auto next = std::upper_bound(rows.begin(), rows.end(), CurrentTasksMatrix->currentRow());
    const int row = next != rows.end() ? *next : rows.front();
    CurrentTasksMatrix->setCurrentCell(row, 0);
    refreshInspector();
    QTableWidgetItem* agent = CurrentTasksMatrix->item(row, 0);
    QToolTip::showText(QCursor::pos(), QStringLiteral("%1 at %2: chosen in the inspector")
                                           .arg(agent != nullptr ? agent->text() : QString(), q(place->name)));
}

void TSimulationWindow::SimulationImageMouseDown(Qt::MouseButton, int X, int Y) {
    int32_t x = 0;
    int32_t y = 0;
    placeOfPixel(X, Y, x, y);
    if (!editingNest && !creating) {
        selectAgentAt(x, y);
        return;
    }
    if (!editingNest || nestTool.empty() || !simulation) return;
    if (x < 1 || x > displayManager.nestWidth || y < 1 || y > displayManager.nestHeight) return;
    nestModified = true;
    if (nestTool == "Obstacle") {
        simulation->makeObstacle(x, y);
    } else {
        simulation->makeBlank(x, y);
        if (nestTool != "Blank") simulation->putAgent(species->createAgent(nestTool, 0), x, y);
    }
    refreshPicture(true);
}

void TSimulationWindow::NestBtnClick() {
    auto* button = qobject_cast<QToolButton*>(sender());
    if (button == nullptr) return;
    std::string caption = s(button->text());
    caption.erase(std::remove(caption.begin(), caption.end(), ' '), caption.end());
    nestTool = caption;
}

void TSimulationWindow::Create_NestListChange() {
    // The nest chosen, before a save refills the list and shows the saved file in it.
    const std::string chosen = s(Create_NestList->currentText());
    if (nestModified && askConfirmation(nestModifiedQuestion)) SaveNestBtnClick();
    Create_NestList->setCurrentIndex(Create_NestList->findText(q(chosen)));
    Launcher->nestFileName = chosen;
    if (!Launcher->nestChosen()) return;
    try {
        TTextReader file = TTextReader::open(Launcher->fullPath(Launcher->nestFileName), "NESTS/" + Launcher->nestFileName);
        reloadNest(file);
        editNestInForce();
        refreshPicture(true);
        nestModified = false;
    } catch (const std::exception& error) {
        showErrorBox(error);
    }
}

void TSimulationWindow::SaveNestBtnClick() {
    SaveNestDlg->setDirectory(q(programPath("NESTS")));
    if (SaveNestDlg->exec() != QDialog::Accepted || SaveNestDlg->selectedFiles().isEmpty()) return;
    const std::string path = s(SaveNestDlg->selectedFiles().first());
    try {
        simulation->exportCodes(nestCodes);
        collectSources();
        TTextWriter file(path, TTextWriter::Mode::atomic);
        fileOutNest(file, true);
        file.close();
    } catch (const std::exception& error) {
        showErrorBox(error);
        return;
    }
    fillNestList();
    Create_NestList->setCurrentIndex(Create_NestList->findText(QFileInfo(q(path)).fileName()));
    nestModified = false;
}

void TSimulationWindow::offerToSaveNest() {
    if (editingNest && nestModified && askConfirmation(nestModifiedQuestion)) SaveNestBtnClick();
}

void TSimulationWindow::ExitNestBtnClick() {
    NestCreationControls->hide();
    CreationControls->hide();
    offerToSaveNest();
    editingNest = false;
    creating = false;
    simulation.reset();
    hide();
    Launcher->show();
}

// --- the run loop ---

void TSimulationWindow::syncLoop(TRunLoop& loop) const {
    loop.graphicsUpdating = ShowGraphicsBtn->isChecked();
    loop.graphicsInterval = graphicsPeriod;
    loop.inspectorUpdating = ShowTasksBtn->isChecked();
    loop.inspectorInterval = inspectorPeriod;
    loop.timeShowing = showTimeBtn->isChecked();
}

void TSimulationWindow::samplePlot() {
    if (scheduler) PopulationPlot->sample(cycleCount, scheduler->countByType());
}

void TSimulationWindow::showTime(int32_t cycles) {
    cyclesTime->setText(QString::number(cycles));
    hoursTime->setText(QString::number(hourOfDay(cycles)));
    daysTime->setText(QString::number(dayOf(cycles)));
}

void TSimulationWindow::runCycles(bool single) {
    // Only the world of the experiment being run may run: in the nest editor and during a creation there
    // are no files of its own to save to.
    if (running || !simulation || creating || editingNest) return;
    running = true;
    stepping = single;
    StartBtn->setEnabled(false);
    StepBtn->setEnabled(false);
    PauseBtn->setEnabled(!single);
    TRunLoop loop;
    syncLoop(loop);
    loop.frame = frame;
    loop.refreshGraphics = [this] { refreshPicture(false); };
    loop.clearEvents = [this] { EventsBox->clear(); };
    loop.refreshInspector = [this] { refreshInspector(); };
    loop.showTime = [this](int32_t cycles, int32_t, int32_t) { showTime(cycles); };
    loop.showFrame = [this](int32_t next) {
        frame = next;
        StartBtn->setIcon(StartImages[next]);
    };
    loop.processEvents = [this, &loop] {
        if (PopulationPlot->lastCycle() > cycleCount) samplePlot();
        if (cycleCount % std::max(1, graphicsPeriod) == 0) samplePlot();
        if (stepping && simulation) simulation->paused = true;
        QCoreApplication::processEvents();
        if (!stepping) SpeedControl->pace([this] { return !simulation || simulation->paused; });
        syncLoop(loop);
    };
    // A file of the run that cannot be written pauses the run with one box that names it.
    loop.stopped = [](const std::string& message) { showErrorBox(message); };
    if (PopulationPlot->lastCycle() < 0) samplePlot();
    SpeedControl->restart();
    runLoop(loop);
    frame = loop.frame;
    if (single) {
        // The cycle that ran shows at once, whatever the refresh intervals.
        if (showTimeBtn->isChecked()) showTime(cycleCount);
        if (ShowGraphicsBtn->isChecked()) refreshPicture(false);
        if (ShowTasksBtn->isChecked()) refreshInspector();
    }
    running = false;
    stepping = false;
    StartBtn->setEnabled(true);
    StepBtn->setEnabled(true);
    PauseBtn->setEnabled(false);
    finishStopping();
}

void TSimulationWindow::StartSimulationBtnClick() { runCycles(false); }

void TSimulationWindow::StepBtnClick() { runCycles(true); }

void TSimulationWindow::PauseBtnClick() {
    if (simulation) simulation->paused = true;
}

void TSimulationWindow::stopAndThen(std::function<void()> action) {
    afterStop.push_back(std::move(action));
    PauseBtnClick();
    if (!running) finishStopping();
}

void TSimulationWindow::finishStopping() {
    std::vector<std::function<void()>> actions;
    actions.swap(afterStop);
    for (auto& action : actions) action();
}

void TSimulationWindow::openExperimentPage() {
    stopAndThen([this] {
        if (editingNest || creating) {
            ExitNestBtnClick();
        } else {
            hide();
            Launcher->show();
        }
        Launcher->showPage(1);
    });
}

void TSimulationWindow::present() {
    if (!restored) {
        restored = true;
        QSettings settings;
        // The places of the tool bars come back; which of them show is the mode's.
        restoreState(settings.value(stateKey).toByteArray());
        showModeBars(modeBars);
        if (restoreGeometry(settings.value(geometryKey).toByteArray())) {
            show();
            return;
        }
    }
    if (!isVisible()) showMaximized();
}

void TSimulationWindow::hideEvent(QHideEvent* event) {
    QSettings settings;
    settings.setValue(geometryKey, saveGeometry());
    settings.setValue(stateKey, saveState());
    QMainWindow::hideEvent(event);
}

bool TSimulationWindow::FormClose() {
    if (running) {
        // The cycle under way completes first; the window closes once the loop has returned.
        stopAndThen([this] { close(); });
        return false;
    }
    // An edited nest is offered for saving as the editor's Exit offers it.
    offerToSaveNest();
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
