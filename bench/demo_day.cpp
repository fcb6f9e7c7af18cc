// The bundled demo colony for one simulated day (12,000 cycles), headless: cycles per second and active agents
// lived per second (agent-cycles). The demo is loaded from its seed, with its own settings, in a copy of the
// program folder, so that its run files go nowhere else.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "benchhome.h"
#include "experiments/expmanager.h"
#include "experiments/startup.h"
#include "kernel/scheduler.h"
#include "kernel/simulation.h"
#include "kernel/species.h"
#include "text/system.h"
#include "text/textfile.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t oneDay = 12000;

void DemoOneDay(benchmark::State& state) {
    const std::string home = makeBenchHome();
    if (home.empty()) {
        state.SkipWithError("cannot make a temporary program folder");
        return;
    }
    int64_t cycles = 0;
    int64_t agentCycles = 0;
    std::size_t activeAtEnd = 0;
    for (auto _ : state) {
        state.PauseTiming();
        startUp(home);
        seedRandom(1);
        TExpManager manager;
        {
            TTextReader seed = TTextReader::open(programPath("EXP/demo/seed.exp"));
            manager.fileInManager(seed);
        }
        manager.name = "demo";
        manager.duration = oneDay;
        manager.deleteFormerFiles("demo", true);
        expManager = &manager;
        species = std::make_unique<TSpecies>();
        manager.loadExperiment("demo", "seed.exp");
        state.ResumeTiming();
        for (int32_t cycle = 0; cycle < oneDay; ++cycle) {
            simulation->step();
            agentCycles += static_cast<int64_t>(scheduler->activeAgents.size());
        }
        cycles += oneDay;
        state.PauseTiming();
        activeAtEnd = scheduler->activeAgents.size();
        resetWorld();
        state.ResumeTiming();
    }
    state.counters["cycles_per_second"] = benchmark::Counter(static_cast<double>(cycles), benchmark::Counter::kIsRate);
    state.counters["agent_cycles_per_second"] =
        benchmark::Counter(static_cast<double>(agentCycles), benchmark::Counter::kIsRate);
    state.counters["active_agents_at_end"] = static_cast<double>(activeAtEnd);
    fs::remove_all(home);
}

}  // namespace

BENCHMARK(DemoOneDay)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
