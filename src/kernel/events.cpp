/*
 * Routes event and progress calls to the installed sink, or to a silent object when none is
 * installed, so that callers use the returned reference without a null test.
 */
#include "kernel/events.h"

namespace {

class TSilentEvents : public TSimulationEvents {
public:
    void logEvent(const std::string&) override {}
    void agentBorn(TAgent&) override {}
    void agentDied(TAgent&) override {}
};

class TSilentProgress : public TProgress {
public:
    void show() override {}
    void close() override {}
    void setCaption(const std::string&) override {}
    void setPosition(int value) override { current = value; }
    int position() const override { return current; }

private:
    int current = 0;
};

TSilentEvents silentEvents;
TSilentProgress silentProgress;
// A sink must be uninstalled before it is destroyed, or the accessors would return a dangling
// reference.
TSimulationEvents* installedEvents = nullptr;
TProgress* installedProgress = nullptr;

}  // namespace

TSimulationEvents& simulationEvents() { return installedEvents != nullptr ? *installedEvents : silentEvents; }

TProgress& progress() { return installedProgress != nullptr ? *installedProgress : silentProgress; }

void setSimulationEvents(TSimulationEvents* sink) { installedEvents = sink; }

void setProgress(TProgress* sink) { installedProgress = sink; }
