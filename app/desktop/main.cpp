// orlix: the desktop program. It starts on the launcher; closing the launcher or the simulation window
// ends it.
//
//   orlix                        the launcher
//   orlix EXPERIMENT [FILE]      the experiment of EXP/ opened at FILE (seed.exp when not given) and running,
//                                as if chosen on the launcher's page "Open an Experiment" and started

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <exception>
#include <memory>
#include <string>

#include "text/system.h"
#include "ui/application.h"
#include "ui/launcher.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    std::unique_ptr<TOrlixApplication> orlix;
    try {
        orlix = std::make_unique<TOrlixApplication>(executableDir());
    } catch (const std::exception& error) {
        QMessageBox::critical(nullptr, QStringLiteral("Orlix"),
                              QStringLiteral("Orlix cannot start: %1").arg(QString::fromStdString(error.what())));
        return 1;
    }
    orlix->launcher->show();
    if (argc > 1) {
        const std::string name = argv[1];
        const std::string fileName = argc > 2 ? argv[2] : "seed.exp";
        QTimer::singleShot(0, [&orlix, name, fileName] { orlix->openExperiment(name, fileName); });
    }
    int result = QApplication::exec();
    orlix.reset();
    return result;
}
