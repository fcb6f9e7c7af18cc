/*
 * Gives the core its Qt message boxes, event sink and progress window. Warnings and confirmations
 * go through the handler that installQtMessageBoxes() registers. The error box and the save
 * question first look for a replacement function and open a modal box only when none is set.
 * Events pass straight on to the simulation window, while the progress window keeps its own
 * position and copies it to the dialog only when that is visible.
 */
#include "ui/qtsinks.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QProgressDialog>
#include <algorithm>

#include "kernel/species.h"
#include "text/system.h"
#include "ui/simulationwindow.h"

namespace {

// Null when no window of the application is active; the box then opens without a parent.
QWidget* boxParent() { return QApplication::activeWindow(); }

// Returned by reference, so that setting and calling share one function object. As a local static
// it is built on first use, whatever the order in which other static objects are initialised.
std::function<void(const std::string&)>& errorBoxHandler() {
    static std::function<void(const std::string&)> handler;
    return handler;
}

std::function<TSaveAnswer(const std::string&)>& saveQuestionHandler() {
    static std::function<TSaveAnswer(const std::string&)> handler;
    return handler;
}

}  // namespace

TSaveAnswer askToSave(const std::string& question) {
    if (saveQuestionHandler()) return saveQuestionHandler()(question);
    const QMessageBox::StandardButton answer =
        QMessageBox::question(boxParent(), QStringLiteral("Confirm"), QString::fromStdString(question),
                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (answer == QMessageBox::Yes) return TSaveAnswer::save;
    // Any answer but Yes or No ends as cancel, so dismissing the box never loses changes.
    return answer == QMessageBox::No ? TSaveAnswer::discard : TSaveAnswer::cancel;
}

void setSaveQuestionHandler(std::function<TSaveAnswer(const std::string&)> handler) {
    saveQuestionHandler() = std::move(handler);
}

void installQtMessageBoxes() {
    TMessageHandler handler;
    handler.warning = [](const std::string& message) {
        QMessageBox::warning(boxParent(), QStringLiteral("Orlix"), QString::fromStdString(message));
    };
    // Every question may delete, overwrite or drop something: No, the safe answer, is the default, so that
    // neither Return nor Space (the simulation window's Start key) says Yes to it.
    handler.confirmation = [](const std::string& message) {
        return QMessageBox::question(boxParent(), QStringLiteral("Confirm"), QString::fromStdString(message),
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    };
    setMessageHandler(std::move(handler));
}

void showErrorBox(const std::string& message) {
    if (errorBoxHandler()) {
        errorBoxHandler()(message);
        return;
    }
    QMessageBox::critical(boxParent(), QStringLiteral("Error"), QString::fromStdString(message));
}

void showErrorBox(const std::exception& error) { showErrorBox(std::string(error.what())); }

void setErrorBoxHandler(std::function<void(const std::string&)> handler) { errorBoxHandler() = std::move(handler); }

void warnWithoutOwnClasses(const std::string& fileShown) {
    // Without a species in force there is nothing to judge, and no warning is given.
    if (species && species->userTypes().empty()) {
        showWarning(fileShown + " holds no class of its own: only the kernel's classes were read");
    }
}

// The window is not owned and not tested for null, so it must outlive this sink.
void TWindowEvents::logEvent(const std::string& event) { window->logEvent(event); }

void TWindowEvents::agentBorn(TAgent& agent) { window->notifyPopulation(agent, true); }

void TWindowEvents::agentDied(TAgent& agent) { window->notifyPopulation(agent, false); }

TProgressWindow::TProgressWindow(QWidget* parent) : window(new QProgressDialog(parent)) {
    window->setObjectName(QStringLiteral("CreateProgress"));
    window->setWindowTitle(QStringLiteral("Progress"));
    window->setLabelText(QStringLiteral("Progress"));
    window->setWindowModality(Qt::ApplicationModal);
    window->setRange(0, 100);
    window->setCancelButton(nullptr);
    window->setMinimumDuration(0);
    // Without these two settings the dialog would hide and reset itself on reaching 100; here
    // close() decides when it goes.
    window->setAutoClose(false);
    window->setAutoReset(false);
    window->setMinimumWidth(360);
    // A new QProgressDialog runs a timer that shows it unasked. reset() stops that timer, so it
    // has to come after setMinimumDuration().
    window->reset();
    window->hide();
}

TProgressWindow::~TProgressWindow() = default;

void TProgressWindow::show() {
    // Brings in a position that was set while the window was hidden.
    window->setValue(current);
    window->show();
    // Lets the window paint during a long task that does not return to the event loop. Clicks and
    // keys are held back, so no command can start in the middle of it.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TProgressWindow::close() { window->hide(); }

void TProgressWindow::setCaption(const std::string& caption) {
    QString text = QString::fromStdString(caption);
    window->setWindowTitle(text);
    window->setLabelText(text);
    // The window repaints when its caption changes.
    if (window->isVisible()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TProgressWindow::setPosition(int position) {
    // Values out of range are pulled in: 130 becomes 100 and -5 becomes 0.
    current = std::clamp(position, 0, 100);
    // A hidden window keeps the position only: the dialog would show itself when given a value.
    if (window->isVisible() && current != window->value()) window->setValue(current);
}

// Read from the own field, because the dialog's value lags behind while it is hidden.
int TProgressWindow::position() const { return current; }
