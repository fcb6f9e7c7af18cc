// orlix: the desktop program. It starts on the launcher; closing the launcher or the simulation window
// ends it.

#include <QApplication>
#include <QMessageBox>
#include <exception>
#include <memory>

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
    int result = QApplication::exec();
    orlix.reset();
    return result;
}
