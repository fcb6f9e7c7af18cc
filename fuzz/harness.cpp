/*
 * Gives a fuzzing process its own program folder and runs inputs through the global world one
 * after another. The folder is made once and its path kept in a string that later calls build on,
 * so start-up must come first. An experiment is written to disk, loaded from there and stepped,
 * and the world is then reset for the next input.
 */
#include "harness.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "experiments/expmanager.h"
#include "experiments/startup.h"
#include "kernel/simulation.h"
#include "kernel/species.h"
#include "text/errors.h"
#include "text/system.h"

namespace fs = std::filesystem;

namespace {

std::string home;
unsigned inputsSinceLogEmptied = 0;

void removeHome() {
    // With an error code, a failed removal at process exit does not throw.
    std::error_code ignored;
    if (!home.empty()) fs::remove_all(home, ignored);
}

}  // namespace

void fuzzStartUp() {
    if (!home.empty()) return;
    fs::path folder = fs::temp_directory_path() / ("orlix-fuzz-" + std::to_string(::getpid()));
    // Leftovers of an earlier process with the same id would otherwise mix with the copy.
    fs::remove_all(folder);
    fs::copy(ORLIX_DATA_DIR, folder, fs::copy_options::recursive);
    fs::create_directories(folder / "EXP");
    home = folder.string() + "/";
    std::atexit(removeHome);
    startUp(home);
    seedRandom(1);
    setMessageHandler({[](const std::string&) {}, [](const std::string&) { return false; }});
}

const std::string& fuzzHome() { return home; }

std::string inputText(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

std::string writeHomeFile(const std::string& relative, const std::string& bytes) {
    fs::path path = fs::path(home) / relative;
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

void fuzzEndInput() {
    resetWorld();
    seedRandom(1);
    // Inputs 1 to 999 only count up; the 1000th restarts the count.
    if (++inputsSinceLogEmptied >= 1000) {
        inputsSinceLogEmptied = 0;
        setProgramDir(home);
    }
}

void loadAndRunExperiment(const std::string& bytes, int cycles) {
    writeHomeFile("EXP/fuzz/input.exp", bytes);
    writeHomeFile("EXP/fuzz/seed.exp", bytes);
    TExpManager manager;
    manager.name = "fuzz";
    for (int k = 1; k <= saveKindCount; ++k) manager.saves[k] = {true, 1, {}};
    manager.duration = 2;
    manager.repeat = -1;
    manager.rewriteFiles = true;
    expManager = &manager;
    try {
        species = std::make_unique<TSpecies>();
        manager.loadExperiment("fuzz", "input.exp");
        for (int i = 0; i < cycles; ++i) {
            try {
                simulation->step();
            } catch (const EInOutError&) {
                // Goes to the outer handler, so the remaining cycles are skipped.
                throw;
            } catch (const std::exception&) {
                // As the run loop does: the cycle is cut short and the run goes on.
            }
        }
    } catch (const EInOutError&) {
        // Refused with a message.
    }
    // Must run while manager is in scope, as expManager points to that local object.
    fuzzEndInput();
}
