// orlix-plot nest FILE.exp: loads the nest, the species and the agents of the file into a world of the
// program folder (nothing is written into the experiment) and draws its picture through the window's own
// painting, so that the window and this command give the same pixels for one state.

#include "nest.h"
#include "offscreen.h"

#include <QFileInfo>
#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "experiments/expmanager.h"
#include "experiments/programfolder.h"
#include "experiments/startup.h"
#include "kernel/species.h"
#include "picture/nestpicture.h"
#include "text/errors.h"
#include "text/system.h"

namespace {

const char* const usage =
    "usage: orlix-plot nest FILE.exp [--out PICTURE.png|PICTURE.svg] [--zoom N | --size WxH] [--seed N]\n"
    "                       [--home DIR]\n"
    "\n"
    "Draws the nest of a snapshot or experiment file as the simulation window's Graphics page shows it:\n"
    "each place at N times its size (1 by default), or fitted into W x H pixels, with the count of the agents\n"
    "where two or more stand on one place. The species' pictures come from the program folder (--home DIR, or\n"
    "the one orlix-run uses). Each agent stands at a random spot of its place, drawn from --seed N (by\n"
    "default the clock). The picture goes to --out, by default FILE with the extension .png. Exit status:\n"
    "0 when the picture was written, 1 when the file could not be read or the picture written, 2 on bad\n"
    "arguments.\n";

// seed has a flag of its own because 0 is a valid seed. size starts as Qt's invalid QSize, which
// marks --size as not given.
struct TNestOptions {
    std::string file;
    std::string out;
    std::string home;
    int zoom = 1;
    QSize size;
    bool seeded = false;
    uint64_t seed = 0;
};

// The first number must end exactly at the x and the second at the end of the text, so "800x600"
// passes and "80 x600" does not. A missing number needs no test of its own: in "x600" or "800x"
// strtol gives 0, which is below 16. size is set only on success.
bool parseSize(const std::string& text, QSize& size) {
    const std::size_t x = text.find('x');
    if (x == std::string::npos) return false;
    char* end = nullptr;
    const long width = std::strtol(text.c_str(), &end, 10);
    if (end != text.c_str() + x) return false;
    const long height = std::strtol(text.c_str() + x + 1, &end, 10);
    if (*end != '\0' || width < 16 || height < 16 || width > 8000 || height > 8000) return false;
    size = QSize(static_cast<int>(width), static_cast<int>(height));
    return true;
}

// Starts at argv[2], after the word "nest". As in the main command, error must be empty on entry,
// and a false leaves options partly filled.
bool parseNestOptions(int argc, char** argv, TNestOptions& options, std::string& error) {
    // Needed besides options.zoom, whose default of 1 is also a value the user may give: --zoom 1
    // with --size must still be refused.
    bool zoomGiven = false;
    for (int i = 2; i < argc; ++i) {
        const std::string word = argv[i];
        const bool valued = word == "--out" || word == "--zoom" || word == "--size" || word == "--home" || word == "--seed";
        if (valued && i + 1 >= argc) {
            error = "option " + word + " needs a value";
            return false;
        }
        if (word == "--out") {
            options.out = argv[++i];
        } else if (word == "--home") {
            options.home = argv[++i];
        } else if (word == "--seed") {
            const std::string value = argv[++i];
            char* end = nullptr;
            options.seed = std::strtoull(value.c_str(), &end, 10);
            // strtoull accepts a minus sign and wraps the number round, turning "-1" into
            // 18446744073709551615, so the sign is refused by hand.
            if (value.empty() || value[0] == '-' || *end != '\0') {
                error = "--seed takes a whole number of 0 or more";
                return false;
            }
            options.seeded = true;
        } else if (word == "--zoom") {
            const std::string value = argv[++i];
            char* end = nullptr;
            const long zoom = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || zoom < 1 || zoom > 64) {
                error = "--zoom takes a whole number from 1 to 64";
                return false;
            }
            options.zoom = static_cast<int>(zoom);
            zoomGiven = true;
        } else if (word == "--size") {
            if (!parseSize(argv[++i], options.size)) {
                error = "--size takes WxH, each from 16 to 8000";
                return false;
            }
        } else if (!word.empty() && word[0] == '-') {
            error = "unknown option " + word;
            return false;
        } else if (options.file.empty()) {
            options.file = word;
        } else {
            error = "one file at a time";
            return false;
        }
    }
    if (options.file.empty()) error = "no file given";
    if (zoomGiven && options.size.isValid()) error = "--zoom or --size, not both";
    return error.empty();
}

}  // namespace

int nestCommand(int argc, char** argv) {
    if (argc == 3 && std::string(argv[2]) == "--help") {
        std::cout << usage;
        return 0;
    }
    TNestOptions options;
    std::string error;
    if (!parseNestOptions(argc, argv, options, error)) {
        std::cerr << "orlix-plot nest: " << error << "\n\n"
                  << usage;
        return 2;
    }
    if (options.out.empty()) {
        // Cuts only the last extension: "demo/a.001.exp" gives "demo/a.001.png".
        const QFileInfo file(QString::fromStdString(options.file));
        options.out = (file.path() + "/" + file.completeBaseName() + ".png").toStdString();
    }
    // The environment has to be set before the application object exists, as Qt picks its platform
    // while constructing it. No widgets are used here, so QGuiApplication is enough.
    prepareOffscreen();
    QGuiApplication application(argc, argv);
    try {
        // An empty home leaves the choice of the program folder to openProgramFolder.
        startUp(openProgramFolder(options.home, executableDir()).path);
        // Must come before the nest is drawn, since the agents' spots within their places depend
        // on the seed: the same file and seed give the same picture.
        if (options.seeded) seedRandom(options.seed);
        TExpManager manager;
        // The manager and a fresh species are put into the globals before fileInExperiment loads
        // the file, so that the load finds both in place.
        expManager = &manager;
        species = std::make_unique<TSpecies>();
        manager.saves[saveSnapshot].fileName = options.file;
        manager.fileInExperiment();
        // Parsing lets through at most one of --zoom and --size, so either the zoom is the default
        // 1 or the size is invalid.
        TNestFrame frame{drawWorldNest(), worldLayout(), options.zoom, options.size};
        writeFrame(frame, options.out);
        // The world is emptied inside the try block, while the manager that loaded it still
        // exists.
        resetWorld();
    } catch (const std::exception& failure) {
        // A load that fails midway can leave part of a world behind, so it is emptied on this path
        // too. Any standard exception ends here, and the status is 1.
        resetWorld();
        std::cerr << "orlix-plot: " << failure.what() << "\n";
        return 1;
    }
    // Reached only after the picture was written, so a path on standard output means success.
    std::cout << options.out << "\n";
    return 0;
}
