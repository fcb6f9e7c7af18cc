#include "ui/colonyrun.h"

#include <QCoreApplication>
#include <algorithm>

#include "experiments/expmanager.h"
#include "experiments/startup.h"
#include "kernel/scheduler.h"
#include "kernel/simulation.h"
#include "ui/eventsdock.h"
#include "ui/inspectorpage.h"
#include "ui/plotpage.h"
#include "ui/qtsinks.h"
#include "ui/refreshsetting.h"
#include "ui/runcontrols.h"
#include "ui/speedcontrol.h"

void TColonyRun::syncLoop(TRunLoop& loop) const {
    loop.graphicsUpdating = parts.events.pictureRefresh().isOn();
    loop.graphicsInterval = parts.events.pictureRefresh().period();
    loop.inspectorUpdating = parts.inspector.refreshSetting().isOn();
    loop.inspectorInterval = parts.inspector.refreshSetting().period();
    loop.timeShowing = parts.events.timeShowing();
}

void TColonyRun::samplePlot() {
    if (scheduler) parts.plot.sample(cycleCount, scheduler->countByType());
}

void TColonyRun::run(bool single) {
    if (running || !simulation) return;
    running = true;
    stepping = single;
    parts.controls.showRunning(true, single);
    TRunLoop loop;
    syncLoop(loop);
    loop.frame = startFrame;
    loop.refreshGraphics = [this] { parts.refreshPicture(); };
    loop.clearEvents = [this] { parts.events.clearEvents(); };
    loop.refreshInspector = [this] { parts.inspector.refresh(); };
    loop.showTime = [this](int32_t cycles, int32_t, int32_t) { parts.events.showTime(cycles); };
    loop.showFrame = [this](int32_t next) {
        startFrame = next;
        parts.controls.showFrame(next);
    };
    loop.processEvents = [this, &loop] {
        if (parts.afterCycle) parts.afterCycle();
        // The end of the series is told once, and the colony pauses there unless it is to go on.
        const bool over = expManager != nullptr && expManager->seriesOver;
        if (over && !seriesTold) {
            seriesTold = true;
            if (!parts.seriesEnded || !parts.seriesEnded()) simulation->paused = true;
        }
        if (!over) seriesTold = false;
        if (parts.plot.lastCycle() > cycleCount) samplePlot();
        if (cycleCount % std::max(1, parts.events.pictureRefresh().period()) == 0) samplePlot();
        if (stepping && simulation) simulation->paused = true;
        QCoreApplication::processEvents();
        if (!stepping) parts.controls.speed().pace([] { return !simulation || simulation->paused; });
        syncLoop(loop);
    };
    // A file of the run that cannot be written pauses the run with one box that names it.
    loop.stopped = [](const std::string& message) { showErrorBox(message); };
    if (parts.plot.lastCycle() < 0) samplePlot();
    parts.controls.speed().restart();
    runLoop(loop);
    startFrame = loop.frame;
    // The cycle the colony stopped at shows at once, whatever the refresh intervals: after a step and after
    // a pause, the time, the picture and the inspector when it is in view.
    if (parts.events.timeShowing()) parts.events.showTime(cycleCount);
    if (parts.events.pictureRefresh().isOn()) parts.refreshPicture();
    if (parts.inspector.refreshSetting().isOn() || parts.inspector.isVisible()) parts.inspector.refresh();
    running = false;
    stepping = false;
    parts.controls.showRunning(false, single);
    finishStopping();
}

void TColonyRun::pause() {
    if (simulation) simulation->paused = true;
}

void TColonyRun::stopAndThen(std::function<void()> action) {
    afterStop.push_back(std::move(action));
    pause();
    if (!running) finishStopping();
}

void TColonyRun::finishStopping() {
    std::vector<std::function<void()>> actions;
    // Taken out first, because an action may itself call stopAndThen, which would change the list
    // during the walk.
    actions.swap(afterStop);
    for (auto& action : actions) action();
}
