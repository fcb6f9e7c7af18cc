// The simulation window's Record: a movie of what the Graphics page shows, one frame every N cycles.

#include <QDir>
#include <QStandardPaths>

#include "experiments/expmanager.h"
#include "experiments/startup.h"
#include "picture/nestpicture.h"
#include "ui/eventsdock.h"
#include "ui/graphicspage.h"
#include "ui/nestcanvas.h"
#include "ui/qtsinks.h"
#include "ui/recorddialog.h"
#include "ui/simulationwindow.h"

namespace {

// The picture of the nest as the Graphics page shows it at `zoom`: its pixels and the counts of its places.
QImage shownPicture(const QImage& picture, int zoom) {
    TNestFrame frame;
    frame.base = picture;
    frame.layout = worldLayout();
    frame.zoom = zoom;
    return frameImage(frame);
}

}  // namespace

void TSimulationWindow::RecordBtnToggled(bool on) {
    if (!on) {
        stopRecording();
        return;
    }
    if (recorder || !picture || !simulation) {
        RunControls->showRecording(recorder != nullptr);
        return;
    }
    TRecording proposal = lastRecording;
    if (proposal.path.empty()) {
        // The user's movies folder when there is one, else their home.
        QString folder = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
        if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
        const std::string name = expManager != nullptr && !expManager->name.empty() ? expManager->name : "colony";
        proposal.path = QDir(folder).filePath(QString::fromStdString(name + ".mp4")).toStdString();
    }
    proposal.frameEvery = graphicsPeriod();
    const std::optional<TRecording> chosen =
        askRecording ? askRecording(proposal) : ::askRecording(this, proposal);
    if (!chosen) {
        RunControls->showRecording(false);
        return;
    }
    lastRecording = *chosen;
    try {
        recordZoom = graphics->view().zoom();
        const QImage first = shownPicture(picture->image, recordZoom);
        recorder = std::make_unique<TColonyRecorder>(*chosen, first.size());
        logEvent("Recording the movie " + chosen->path);
        recorder->offer(cycleCount, [&first] { return first; });
    } catch (const std::exception& error) {
        recorder.reset();
        RunControls->showRecording(false);
        showErrorBox(error);
        return;
    }
    RunControls->showRecording(true);
}

void TSimulationWindow::recordFrame() {
    if (!recorder || !picture) return;
    try {
        recorder->offer(cycleCount, [this] { return shownPicture(picture->image, recordZoom); });
    } catch (const std::exception& error) {
        // The movie cannot go on (a full disk): what was written goes with it, and the box says why.
        recorder.reset();
        RunControls->showRecording(false);
        showErrorBox(error);
        return;
    }
    if (expManager != nullptr && expManager->seriesOver) stopRecording();
}

void TSimulationWindow::stopRecording() {
    if (!recorder) return;
    std::unique_ptr<TColonyRecorder> ending = std::move(recorder);
    RunControls->showRecording(false);
    try {
        ending->finish();
        logEvent("Movie " + ending->recording().path + " written: " + std::to_string(ending->frameCount()) + " frames");
    } catch (const std::exception& error) {
        showErrorBox(error);
    }
}
