#pragma once
// The run loop of the simulation window: the colony of the experiment in force run cycle after cycle
// (Start) or for one cycle (Step) until paused, the pages, the time, the plot and Start's picture kept up
// to date as the tool bars ask, at the pace of the speed control.

#include <cstdint>
#include <functional>
#include <vector>

struct TRunLoop;
class TEventsControls;
class TInspectorPage;
class TPlotPage;
class TRunControls;

class TColonyRun {
public:
    struct TParts {
        TRunControls& controls;
        TEventsControls& events;
        TInspectorPage& inspector;
        TPlotPage& plot;
        std::function<void()> refreshPicture;  // shows what was drawn on the nest picture since the last time
        std::function<void()> afterCycle;      // after each cycle, before pending events
        // Once when the series of runs has ended: tells the user, and gives whether the colony goes on.
        std::function<bool()> seriesEnded;
    };
    explicit TColonyRun(TParts parts) : parts(std::move(parts)) {}

    bool isRunning() const { return running; }
    // The Start button's picture: 0 to 3.
    int frame() const { return startFrame; }
    // One run of the loop, with `single` a single iteration; nothing while the loop runs or without a world.
    void run(bool single);
    void pause();
    // An action deferred until the loop has stopped (the loop is paused).
    void stopAndThen(std::function<void()> action);
    // The population of the cycle in force on the plot.
    void samplePlot();

private:
    void syncLoop(TRunLoop& loop) const;
    void finishStopping();

    TParts parts;
    int startFrame = 0;
    bool running = false;
    bool stepping = false;
    bool seriesTold = false;  // the end of the series in force was told
    std::vector<std::function<void()>> afterStop;
};
