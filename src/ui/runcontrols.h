#pragma once
// The simulation window's Controls tool bar of run mode: Start (its picture turning while the colony
// runs), Pause and Step, the Record toggle, the buttons of the four pages, and the speed control.

#include <QIcon>
#include <vector>

#include "ui/modebar.h"

class TSpeedControl;

// The pages of the simulation window, in the order of its stack of pages (GeneralView).
enum TWindowPage { graphicsPage = 0, demographyPage = 1, inspectorPage = 2, plotPage = 3 };

class TRunControls : public TModeBar {
    Q_OBJECT
public:
    explicit TRunControls(QWidget* parent);

    // Start and Step are enabled while the colony is not running, Pause while it runs cycle after cycle.
    void showRunning(bool running, bool single);
    // The Start button's picture: 0 to 3.
    void showFrame(int frame);
    const QIcon& startImage(int frame) const { return StartImages[frame]; }
    // Shows whether a movie is being recorded, without telling recordToggled.
    void showRecording(bool on);
    TSpeedControl& speed() const { return *SpeedControl; }

signals:
    void startClicked();
    void pauseClicked();
    void stepClicked();
    // Record was pressed (on) or released (off).
    void recordToggled(bool on);
    // Graphics, Inspect, Population or Plot was clicked.
    void pageChosen(TWindowPage page);

private:
    QToolButton* StartBtn;
    QToolButton* PauseBtn;
    QToolButton* StepBtn;
    QToolButton* RecordBtn;
    QToolButton* GraphicsBtn;
    QToolButton* InspectBtn;
    QToolButton* PopulationBtn;
    QToolButton* PlotBtn;
    TSpeedControl* SpeedControl;
    std::vector<QIcon> StartImages;
};
