#include "ui/runcontrols.h"

#include <QToolButton>

#include "ui/speedcontrol.h"

TRunControls::TRunControls(QWidget* parent)
    : TModeBar(QStringLiteral("RunControls"), QStringLiteral("Controls"), true, parent) {
    for (int k = 0; k < 4; ++k) StartImages.emplace_back(QStringLiteral(":/orlix/images/start%1.png").arg(k));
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
    addWidget(StartBtn);
    addWidget(PauseBtn);
    addWidget(StepBtn);
    addSeparator();
    addWidget(GraphicsBtn);
    addWidget(InspectBtn);
    addWidget(PopulationBtn);
    addWidget(PlotBtn);
    addSeparator();
    addWidget(SpeedControl);
    connect(StartBtn, &QToolButton::clicked, this, &TRunControls::startClicked);
    connect(PauseBtn, &QToolButton::clicked, this, &TRunControls::pauseClicked);
    connect(StepBtn, &QToolButton::clicked, this, &TRunControls::stepClicked);
    connect(GraphicsBtn, &QToolButton::clicked, this, &TRunControls::graphicsClicked);
    connect(InspectBtn, &QToolButton::clicked, this, &TRunControls::inspectClicked);
    connect(PopulationBtn, &QToolButton::clicked, this, &TRunControls::populationClicked);
    connect(PlotBtn, &QToolButton::clicked, this, &TRunControls::plotClicked);
}

void TRunControls::showRunning(bool running, bool single) {
    StartBtn->setEnabled(!running);
    StepBtn->setEnabled(!running);
    PauseBtn->setEnabled(running && !single);
}

void TRunControls::showFrame(int frame) { StartBtn->setIcon(StartImages[frame]); }
