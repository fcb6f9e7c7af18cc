#pragma once
// The start-up of the desktop program and its windows, and their orderly end.

#include <memory>
#include <string>

class TLauncher;
class TSimulationWindow;
class TSpeciesBrowser;
class TWindowEvents;

// The windows of the running program and the sinks that tie the core to them. Created in the order of
// the start-up; the destructor pauses nothing (the run loop has returned by then), takes the sinks off
// the core, brings every global back to its start state and releases the windows.
class TOrlixApplication {
public:
    // The core's start-up on the program folder `folder`, the title "Orlix", the message boxes, then
    // the windows: the launcher (with its manager and progress window), the simulation window, the
    // species browser (with the species and the class definition dialog). An error of the core (such as
    // an unreadable kernel species) is thrown on.
    explicit TOrlixApplication(const std::string& folder);
    ~TOrlixApplication();

    // Opens the experiment `name` at its file `fileName` as the launcher's loading page does when the user
    // chooses them and clicks Start, then starts the run. Messages say what went wrong when the experiment
    // or its file does not exist; the launcher then stays open.
    void openExperiment(const std::string& name, const std::string& fileName);
    TOrlixApplication(const TOrlixApplication&) = delete;
    TOrlixApplication& operator=(const TOrlixApplication&) = delete;

    std::unique_ptr<TLauncher> launcher;
    std::unique_ptr<TSimulationWindow> simulationWindow;
    std::unique_ptr<TSpeciesBrowser> speciesBrowser;

private:
    std::unique_ptr<TWindowEvents> events;
};
