// Building a world's neighbourhoods with the distance work of its first cycles, on two 100 x 100 nests: an
// open arena with food locations along its edge, and a colony nest of chambers joined by corridors. The
// counters give the distance tables computed and the memory they take.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "display/displaymanager.h"
#include "kernel/agentkinds.h"
#include "kernel/environment.h"
#include "kernel/nestcodes.h"
#include "kernel/scheduler.h"
#include "kernel/simulation.h"
#include "kernel/species.h"
#include "kernel/stimdescriptor.h"
#include "kernel/task.h"
#include "text/system.h"

namespace {

constexpr int32_t side = 100;

void startNest() {
    displayManager.nestWidth = side;
    displayManager.nestHeight = side;
    lightSources.clear();
    humiditySources.clear();
    foodLocations.clear();
    outsidePlaces.clear();
}

void setCode(int32_t x, int32_t y, int32_t code) {
    nestCodes[x][y] = code;
    if (code == codeLight) lightSources.emplace_back(x, y);
    if (code == codeHumidity) humiditySources.emplace_back(x, y);
    if (code == codeFoodLocation) foodLocations.emplace_back(x, y);
    if (code == codeOutside) outsidePlaces.emplace_back(x, y);
}

// Free places, with a food location on every place of the edge.
void openArena() {
    startNest();
    for (int32_t x = 1; x <= side; ++x) {
        for (int32_t y = 1; y <= side; ++y) {
            bool edge = x == 1 || y == 1 || x == side || y == side;
            setCode(x, y, edge ? codeFoodLocation : codeFree);
        }
    }
}

// An open strip outside (rows 1 to 6, with food locations and outside places), an entrance with a light, and
// below it three rows of three chambers of 26 x 26 places joined by corridors two places wide, with
// humidity in four chambers.
void colonyNest() {
    startNest();
    for (int32_t x = 1; x <= side; ++x) {
        for (int32_t y = 1; y <= side; ++y) nestCodes[x][y] = y <= 6 ? codeFree : codeObstacle;
    }
    auto carve = [](int32_t left, int32_t top, int32_t width, int32_t height) {
        for (int32_t x = left; x < left + width; ++x) {
            for (int32_t y = top; y < top + height; ++y) nestCodes[x][y] = codeFree;
        }
    };
    const int32_t room = 26;
    const int32_t lefts[3] = {5, 37, 69};
    const int32_t tops[3] = {12, 42, 72};
    for (int32_t left : lefts) {
        for (int32_t top : tops) carve(left, top, room, room);
    }
    for (int i = 0; i < 3; ++i) {
        carve(lefts[0] + room, tops[i] + 12, lefts[1] - lefts[0] - room, 2);  // corridors between columns
        carve(lefts[1] + room, tops[i] + 12, lefts[2] - lefts[1] - room, 2);
        carve(lefts[i] + 12, tops[0] + room, 2, tops[1] - tops[0] - room);  // corridors between rows
        carve(lefts[i] + 12, tops[1] + room, 2, tops[2] - tops[1] - room);
    }
    carve(49, 7, 2, 5);  // the entrance
    for (int32_t x = 5; x <= side; x += 10) setCode(x, 2, codeFoodLocation);
    for (int32_t x = 1; x <= side; x += 7) setCode(x, 1, codeOutside);
    setCode(50, 9, codeLight);
    const int32_t humid[4][2] = {{18, 55}, {50, 85}, {82, 55}, {50, 25}};
    for (const auto& h : humid) setCode(h[0], h[1], codeHumidity);
}

void startUpOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    setProgramDir(ORLIX_PROGRAM_DIR);
    seedRandom(1);
    createDefaultStimulus();
    createPrimitiveNames();
    registerAgentKinds();
    species = std::make_unique<TSpecies>();
}

// The free places where the agents of a colony of `count` stand, spread over the nest.
std::vector<TAgentsPlace*> agentPlaces(int32_t count) {
    std::vector<TAgentsPlace*> places;
    for (int32_t x = 1; x <= side; ++x) {
        for (int32_t y = 1; y <= side; ++y) {
            TAgentsPlace* place = simulation->placeAt(x, y);
            if (!place->isObstacle()) places.push_back(place);
        }
    }
    std::vector<TAgentsPlace*> chosen;
    for (int32_t i = 0; i < count; ++i) chosen.push_back(places[static_cast<std::size_t>(randomInt(static_cast<int32_t>(places.size())))]);
    return chosen;
}

// One cycle's perception and gradient reading for agents at `places`: a perception at each, and the
// intensity of one name at its eight neighbours, as a follower reads it.
float perceiveAll(const std::vector<TAgentsPlace*>& places, const char* followed) {
    float total = 0.0F;
    for (TAgentsPlace* place : places) {
        for (const auto& stimulus : place->perceivedStimuli()) total += stimulus->intensity;
        for (TAgentsPlace* neighbour : place->accessibleNeighbours) {
            if (neighbour != nullptr) total += neighbour->perceivedIntensity(followed);
        }
    }
    return total;
}

void buildWorld() {
    simulation = std::make_unique<TSimulation>(species->classes.atKey("Simulation"), nestCodes);
    simulation->installSources();
    simulation->buildNeighbourhoods();
}

void reportTables(benchmark::State& state) {
    state.counters["tables"] = static_cast<double>(simulation->distanceSearches);
    state.counters["tableMB"] = static_cast<double>(simulation->distanceBytes()) / (1024.0 * 1024.0);
    state.counters["fullTablesMB"] = 10000.0 * 10000.0 * 4.0 / (1024.0 * 1024.0);
}

// Creating the world, building its neighbourhoods and the first cycle of 500 agents: every emitting place's
// distance table is computed here.
void neighbourhoods(benchmark::State& state, void (*nest)(), const char* followed) {
    startUpOnce();
    nest();
    for (auto _ : state) {
        cycleCount = 0;
        buildWorld();
        std::vector<TAgentsPlace*> places = agentPlaces(500);
        ++cycleCount;
        benchmark::DoNotOptimize(perceiveAll(places, followed));
        state.PauseTiming();
        reportTables(state);
        simulation.reset();
        state.ResumeTiming();
    }
}

// The distance work of a later cycle, with the tables in place: the cache rebuilt and 500 agents perceiving.
void laterCycle(benchmark::State& state, void (*nest)(), const char* followed) {
    startUpOnce();
    nest();
    cycleCount = 0;
    buildWorld();
    std::vector<TAgentsPlace*> places = agentPlaces(500);
    ++cycleCount;
    perceiveAll(places, followed);
    for (auto _ : state) {
        ++cycleCount;
        benchmark::DoNotOptimize(perceiveAll(places, followed));
    }
    reportTables(state);
    simulation.reset();
}

// One distance table of a place in the middle of the nest.
void distanceTable(benchmark::State& state, void (*nest)()) {
    startUpOnce();
    nest();
    cycleCount = 0;
    buildWorld();
    TAgentsPlace* middle = simulation->placeAt(50, 50);
    for (auto _ : state) {
        middle->computeDistances();
        benchmark::DoNotOptimize(middle->distanceTo(1, 1));
    }
    simulation.reset();
}

void BM_OpenArenaDistanceTable(benchmark::State& state) { distanceTable(state, openArena); }
void BM_ColonyNestDistanceTable(benchmark::State& state) { distanceTable(state, colonyNest); }
void BM_OpenArenaNeighbourhoods(benchmark::State& state) { neighbourhoods(state, openArena, "loc_food"); }
void BM_ColonyNestNeighbourhoods(benchmark::State& state) { neighbourhoods(state, colonyNest, "humidity"); }
void BM_OpenArenaLaterCycle(benchmark::State& state) { laterCycle(state, openArena, "loc_food"); }
void BM_ColonyNestLaterCycle(benchmark::State& state) { laterCycle(state, colonyNest, "humidity"); }

BENCHMARK(BM_OpenArenaDistanceTable)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ColonyNestDistanceTable)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenArenaNeighbourhoods)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColonyNestNeighbourhoods)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenArenaLaterCycle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColonyNestLaterCycle)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
