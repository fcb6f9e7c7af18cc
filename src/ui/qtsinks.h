#pragma once
// The Qt faces of the core's outside interfaces: modal message boxes for showWarning and
// askConfirmation, the error box, the events sink that feeds the simulation window, and the progress
// window.

#include <QObject>
#include <QPointer>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "kernel/events.h"

class QProgressDialog;
class QWidget;
class TSimulationWindow;

// Warnings and Yes/No confirmations as modal message boxes over the active window.
void installQtMessageBoxes();

// The application's default error box: the message of an input/output error (or any other failure
// that aborts a command). Replaceable, so that tests can read what the user would have seen.
void showErrorBox(const std::string& message);
void showErrorBox(const std::exception& error);
void setErrorBoxHandler(std::function<void(const std::string&)> handler);  // empty: the message box
// A "save changes?" question: Yes saves, No drops the changes, Cancel leaves everything as it is (also the
// answer of Escape and of the box's close button). Replaceable like the error box.
enum class TSaveAnswer { save,
                         discard,
                         cancel };
TSaveAnswer askToSave(const std::string& question);
void setSaveQuestionHandler(std::function<TSaveAnswer(const std::string&)> handler);  // empty: the message box
// After a species was read from a file (a species file or an experiment file, named as the user knows
// it): a warning when the file gave the species no class of its own, which a reader that skips what it
// does not know leaves unsaid.
void warnWithoutOwnClasses(const std::string& fileShown);

// Hands the simulation's events to the simulation window: the events box and the population table.
class TWindowEvents : public TSimulationEvents {
public:
    explicit TWindowEvents(TSimulationWindow* window) : window(window) {}
    void logEvent(const std::string& event) override;
    void agentBorn(TAgent& agent) override;
    void agentDied(TAgent& agent) override;

private:
    TSimulationWindow* window;
};

// CreateProgress: a modal window with a caption and a bar from 0 to 100, centred on its parent.
class TProgressWindow : public TProgress {
public:
    explicit TProgressWindow(QWidget* parent);
    ~TProgressWindow() override;

    void show() override;
    void close() override;
    void setCaption(const std::string& caption) override;
    void setPosition(int position) override;
    int position() const override;

    QProgressDialog* dialog() const { return window; }

private:
    QProgressDialog* window;  // owned by its parent widget
    int current = 0;
};
