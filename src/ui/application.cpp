#include "ui/application.h"

#include <QApplication>
#include <QIcon>

#include "experiments/startup.h"
#include "kernel/events.h"
#include "text/system.h"
#include "ui/launcher.h"
#include "ui/qtsinks.h"
#include "ui/simulationwindow.h"
#include "ui/speciesbrowser.h"

// The pictures of the windows live in the orlix_ui library, whose resources must be registered by name
// (outside any namespace, where the resource's registration function is).
static void registerPictures() { Q_INIT_RESOURCE(resources); }

TOrlixApplication::TOrlixApplication(const std::string& folder) {
    registerPictures();
    startUp(folder);
    QApplication::setApplicationName(QStringLiteral("Orlix"));
    // Where the windows remember their places and the user's choices (tests give a name of their own).
    if (QApplication::organizationName().isEmpty()) QApplication::setOrganizationName(QStringLiteral("Orlix"));
    QApplication::setApplicationDisplayName(QStringLiteral("Orlix"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/orlix/images/orlix.png")));
    installQtMessageBoxes();

    launcher = std::make_unique<TLauncher>();
    Launcher = launcher.get();
    setProgress(launcher->progressWindow());

    simulationWindow = std::make_unique<TSimulationWindow>();
    SimulationWindow = simulationWindow.get();
    events = std::make_unique<TWindowEvents>(SimulationWindow);
    setSimulationEvents(events.get());

    speciesBrowser = std::make_unique<TSpeciesBrowser>();
    launcher->setSpeciesBrowser(speciesBrowser.get());
    QObject::connect(speciesBrowser.get(), &TSpeciesBrowser::leaving, launcher.get(), &QWidget::show);
}

TOrlixApplication::~TOrlixApplication() {
    setSimulationEvents(nullptr);
    setProgress(nullptr);
    resetWorld();
    speciesBrowser.reset();
    SimulationWindow = nullptr;
    simulationWindow.reset();
    Launcher = nullptr;
    launcher.reset();
    setMessageHandler({});
    setErrorBoxHandler({});
}

void TOrlixApplication::openExperiment(const std::string& name, const std::string& fileName) {
    launcher->chooseExperiment(name, fileName);
    if (!launcher->experimentExists() || !launcher->expFileChosen()) {
        showWarning("The name of the experiment file is not correct !");
        return;
    }
    launcher->closeAndRunLoading();
    if (simulationWindow->isVisible()) simulationWindow->StartSimulationBtnClick();
}
