// Start-up: the core's start-up and createExperiment of the demo species in a nest (argument: the nest file
// of the program folder's NESTS/, e.g. arena.nst): the species with the kernel, the nest, the simulation,
// the sources and the neighbourhoods. Prints "seconds S". The process's peak memory is measured around it
// (bench/run.sh). Works in a copy of the program folder.

#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>

#include "benchhome.h"
#include "experiments/expmanager.h"
#include "experiments/startup.h"
#include "text/errors.h"
#include "text/system.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: orlix_bench_startup NEST\n";
        return 2;
    }
    const std::string home = makeBenchHome();
    if (home.empty()) return 1;
    int status = 0;
    try {
        auto start = std::chrono::steady_clock::now();
        startUp(home);
        seedRandom(1);
        TExpManager manager;
        manager.name = "startup";
        expManager = &manager;
        manager.createExperiment(programPath("SPECIES/harvesters.spc"), programPath(std::string("NESTS/") + argv[1]));
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::cout << "seconds " << seconds << "\n";
        resetWorld();
    } catch (const EInOutError& error) {
        std::cerr << error.what() << "\n";
        status = 1;
    }
    fs::remove_all(home);
    return status;
}
