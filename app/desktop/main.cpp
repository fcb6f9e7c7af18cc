// orlix: the desktop program. It starts on the launcher; closing the launcher or the simulation window
// ends it.
//
//   orlix [--home DIR]                        the launcher
//   orlix [--home DIR] EXPERIMENT [FILE]      the experiment of EXP/ opened at FILE (seed.exp when not given)
//                                             and running, as if chosen on the launcher's page "Open an
//                                             Experiment" and started
//   orlix --help | --version

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "experiments/programfolder.h"
#include "text/system.h"
#include "ui/application.h"
#include "ui/launcher.h"

namespace {

std::string usageText() {
    return "usage: orlix [--home DIR] [EXPERIMENT [FILE]]\n"
           "\n"
           "Starts Orlix on its launcher. With EXPERIMENT, opens that experiment of the program folder's EXP/ at\n"
           "FILE (seed.exp when not given) and starts it running.\n"
           "\n"
           "options:\n"
           "  --home DIR             use DIR as the program folder (default: see below)\n"
           "  --help                 print this text\n"
           "  --version              print the version and the program folder in use\n"
           "\n" +
           programFolderHelp("orlix") +
           "The options of Qt (such as -platform offscreen) are taken as well.\n"
           "Exit status: 0 when the program ends normally, 1 when it cannot start, 2 on bad arguments.\n";
}

struct TDesktopArguments {
    bool help = false;
    bool version = false;
    std::string home;
    std::vector<std::string> operands;  // EXPERIMENT [FILE]
    std::string error;                  // the first word not understood
};

TDesktopArguments parseArguments(int argc, char** argv) {
    TDesktopArguments arguments;
    auto refuse = [&arguments](const std::string& reason) {
        if (arguments.error.empty()) arguments.error = reason;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--help") {
            arguments.help = true;
        } else if (word == "--version") {
            arguments.version = true;
        } else if (word == "--home") {
            if (i + 1 < argc) {
                arguments.home = argv[++i];
            } else {
                refuse("option --home needs a value (DIR)");
            }
        } else if (word.rfind("--home=", 0) == 0) {
            arguments.home = word.substr(7);
        } else if (word.size() > 1 && word[0] == '-') {
            refuse("unknown option " + word);
        } else if (arguments.operands.size() < 2) {
            arguments.operands.push_back(word);
        } else {
            refuse("too many operands: " + word);
        }
    }
    return arguments;
}

}  // namespace

int main(int argc, char** argv) {
    // --help and --version need no display: they are answered before Qt starts (and takes its own options).
    const TDesktopArguments early = parseArguments(argc, argv);
    if (early.help) {
        std::cout << usageText();
        return 0;
    }
    if (early.version) {
        try {
            std::cout << versionText("orlix", locateProgramFolder(early.home, executableDir()));
        } catch (const std::exception& error) {
            std::cerr << "orlix: " << error.what() << "\n";
            return 1;
        }
        return 0;
    }

    QApplication application(argc, argv);
    // The menu entry that the desktop's panel shows for the windows (Wayland's application id).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.orlix.Orlix"));
    const TDesktopArguments arguments = parseArguments(argc, argv);
    if (!arguments.error.empty()) {
        std::cerr << "orlix: " << arguments.error << "\n\n" << usageText();
        return 2;
    }
    std::unique_ptr<TOrlixApplication> orlix;
    try {
        orlix = std::make_unique<TOrlixApplication>(openProgramFolder(arguments.home, executableDir()).path);
    } catch (const std::exception& error) {
        QMessageBox::critical(nullptr, QStringLiteral("Orlix"),
                              QStringLiteral("Orlix cannot start: %1").arg(QString::fromStdString(error.what())));
        return 1;
    }
    orlix->launcher->show();
    if (!arguments.operands.empty()) {
        const std::string name = arguments.operands[0];
        const std::string fileName = arguments.operands.size() > 1 ? arguments.operands[1] : "seed.exp";
        QTimer::singleShot(0, [&orlix, name, fileName] { orlix->openExperiment(name, fileName); });
    }
    int result = QApplication::exec();
    orlix.reset();
    return result;
}
