#pragma once
// What the core tells the program around it: the events of the simulation (the simulation window's
// events box, births and deaths) and the progress of long operations. The programs install their own
// sinks; the defaults do nothing.

#include <string>

class TAgent;

class TSimulationEvents {
public:
    virtual ~TSimulationEvents() = default;
    // One event line; the sink prefixes the cycle ("00001000: Saving data").
    virtual void logEvent(const std::string& event) = 0;
    // An active agent entered the running world (placed with placeAgent).
    virtual void agentBorn(TAgent& agent) = 0;
    // An active agent is about to be destroyed.
    virtual void agentDied(TAgent& agent) = 0;
};

class TProgress {
public:
    virtual ~TProgress() = default;
    virtual void show() = 0;
    virtual void close() = 0;
    virtual void setCaption(const std::string& caption) = 0;
    virtual void setPosition(int position) = 0;  // 0 to 100
    virtual int position() const = 0;
};

// The installed sinks; never null (a silent default stands in when nothing is installed).
TSimulationEvents& simulationEvents();
TProgress& progress();
// Installs a sink (nullptr restores the silent default). The caller keeps ownership.
void setSimulationEvents(TSimulationEvents* sink);
void setProgress(TProgress* sink);
