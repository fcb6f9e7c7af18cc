/*
 * Lays out the buttons of run mode and turns clicks on them into signals, leaving the run loop,
 * the movie and the pages to whoever connects to those signals. State comes back the other way:
 * showRunning, showFrame and showRecording change how the buttons look and start nothing
 * themselves.
 */
#include "ui/runcontrols.h"

#include <QSignalBlocker>
#include <QToolButton>

#include "ui/speedcontrol.h"

TRunControls::TRunControls(QWidget* parent)
    : TModeBar(QStringLiteral("RunControls"), QStringLiteral("Controls"), true, parent) {
    // The four pictures are loaded once; the index is the frame number that showFrame and
    // startImage take, which must stay within 0 to 3.
    for (int k = 0; k < 4; ++k) StartImages.emplace_back(QStringLiteral(":/orlix/images/start%1.png").arg(k));
    // A button with its glyph IMAGES/icon.png and its tool tip, that calls `clicked`.
    auto button = [this](const char* name, const char* caption, const char* icon, const char* tip, auto clicked) {
        QToolButton* made = toolButton(QLatin1String(name), QLatin1String(caption),
                                       QStringLiteral(":/orlix/images/%1.png").arg(QLatin1String(icon)));
        made->setToolTip(QLatin1String(tip));
        connect(made, &QToolButton::clicked, this, clicked);
        return made;
    };
    // The page is captured by value because the click comes after this call has returned.
    auto page = [this](TWindowPage chosen) { return [this, chosen] { emit pageChosen(chosen); }; };
    StartBtn = button("StartBtn", "Start", "start0", "Run the colony cycle after cycle", &TRunControls::startClicked);
    StartBtn->setIcon(StartImages[0]);
    PauseBtn = button("PauseBtn", "Pause", "pause", "Stop between two cycles", &TRunControls::pauseClicked);
    StepBtn = button("StepBtn", "Step", "step", "Run one cycle", &TRunControls::stepClicked);
    // Record listens to toggled, which also fires on setChecked, so it is made without the helper
    // above.
    RecordBtn = toolButton(QStringLiteral("RecordBtn"), QStringLiteral("Record"), QStringLiteral(":/orlix/images/record.png"));
    RecordBtn->setToolTip(QStringLiteral("Write a movie of the nest picture, one frame every few cycles"));
    RecordBtn->setCheckable(true);
    connect(RecordBtn, &QToolButton::toggled, this, &TRunControls::recordToggled);
    GraphicsBtn = button("GraphicsBtn", "Graphics", "graphics", "The nest picture", page(graphicsPage));
    InspectBtn = button("InspectBtn", "Inspect", "inspect", "The agents with their tasks, variables and stimuli",
                        page(inspectorPage));
    PopulationBtn = button("PopulationBtn", "Population", "population", "The population table", page(demographyPage));
    PlotBtn = button("PlotBtn", "Plot", "plot", "The population against the simulated days", page(plotPage));
    SpeedControl = new TSpeedControl;
    PauseBtn->setEnabled(false);
    addWidget(StartBtn);
    addWidget(PauseBtn);
    addWidget(StepBtn);
    addWidget(RecordBtn);
    addSeparator();
    addWidget(GraphicsBtn);
    addWidget(InspectBtn);
    addWidget(PopulationBtn);
    addWidget(PlotBtn);
    addSeparator();
    addWidget(SpeedControl);
}

void TRunControls::showRunning(bool running, bool single) {
    StartBtn->setEnabled(!running);
    StepBtn->setEnabled(!running);
    // A single step ends by itself, so during it Start, Step and Pause are disabled together.
    PauseBtn->setEnabled(running && !single);
}

void TRunControls::showFrame(int frame) { StartBtn->setIcon(StartImages[frame]); }

void TRunControls::showRecording(bool on) {
    // Without the blocker setChecked would emit toggled, and recordToggled would go out as if the
    // user had pressed Record.
    const QSignalBlocker quiet(RecordBtn);
    RecordBtn->setChecked(on);
}
