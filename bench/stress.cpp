// The stress scenario: the species file given (bench/scenarios/stress.spc) in the 100 x 100 arena with the
// agents read from standard input as bench/scenarios/stress_agents.sh writes them ("--agent CLASS@X,Y"),
// created as the creation window starts an experiment and run for the number of cycles given. Prints the
// seconds the cycles took, the cycles per second, the active agents lived per second (agent-cycles), and the
// active agents at the end.
// Works in a copy of the program folder.

#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>

#include "benchhome.h"
#include "experiments/expmanager.h"
#include "experiments/startup.h"
#include "kernel/scheduler.h"
#include "kernel/simulation.h"
#include "kernel/species.h"
#include "text/errors.h"
#include "text/system.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: bench/scenarios/stress_agents.sh N | orlix_bench_stress SPECIES CYCLES\n";
        return 2;
    }
    const std::string speciesFile = fs::absolute(argv[1]).string();
    const int32_t cycles = std::stoi(argv[2]);
    const std::string home = makeBenchHome();
    if (home.empty()) return 1;
    int status = 0;
    try {
        startUp(home);
        seedRandom(1);
        TExpManager manager;
        manager.name = "stress";
        manager.duration = cycles;
        manager.repeat = 1;
        expManager = &manager;
        manager.createExperiment(speciesFile, programPath("NESTS/arena.nst"));
        for (std::string word; std::cin >> word;) {
            if (word == "--agent") continue;
            std::size_t at = word.rfind('@');
            std::size_t comma = word.find(',', at);
            simulation->placeAgent(species->createAgent(word.substr(0, at), 0), std::stoi(word.substr(at + 1, comma - at - 1)),
                                   std::stoi(word.substr(comma + 1)));
        }
        manager.prepareFiles();
        manager.writeSeed();
        simulation->supplyFood();
        int64_t agentCycles = 0;
        auto start = std::chrono::steady_clock::now();
        for (int32_t cycle = 0; cycle < cycles; ++cycle) {
            simulation->step();
            agentCycles += static_cast<int64_t>(scheduler->activeAgents.size());
        }
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::cout << "seconds " << seconds << "\n";
        std::cout << "cycles_per_second " << cycles / seconds << "\n";
        std::cout << "agent_cycles_per_second " << static_cast<double>(agentCycles) / seconds << "\n";
        std::cout << "active_agents " << scheduler->activeAgents.size() << "\n";
        resetWorld();
    } catch (const EInOutError& error) {
        std::cerr << error.what() << "\n";
        status = 1;
    }
    fs::remove_all(home);
    return status;
}
