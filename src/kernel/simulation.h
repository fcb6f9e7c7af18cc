#pragma once
// TSimulation: the world of one experiment (or of the nest editor). It owns the grid of places built from a
// code table, creates the scheduler, builds the neighbourhoods, puts agents on places, installs the nest's
// sources, supplies food, and edits the nest place by place. runLoop repeats cycles until paused.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kernel/agent.h"
#include "kernel/agentptr.h"
#include "kernel/place.h"

class TClassDescriptor;

// A table of place codes indexed [x][y] from 1: 0 blank, 1 obstacle, 2 light, 3 humidity, 4 food location,
// 5 outside.
using TCodeTable = int32_t[maxNestSide + 1][maxNestSide + 1];

class TSimulation {
public:
    // paused; places not ready; the grid from the codes; the display switched off; the class stored; a new
    // scheduler (cycleCount 0). There is one simulation at a time: a previous one is destroyed first.
    TSimulation(TClassDescriptor* simulationClass, const TCodeTable& codes);
    // The places (with the agents on them), then the scheduler, then the environment.
    ~TSimulation();
    TSimulation(const TSimulation&) = delete;
    TSimulation& operator=(const TSimulation&) = delete;

    // grid[x][y], x the column and y the row, from 1 to the nest width and height; every cell of the nest
    // holds an agents place or an obstacle.
    std::array<std::array<std::unique_ptr<TAgentsPlace>, maxNestSide + 1>, maxNestSide + 1> grid;
    TClassDescriptor* simulationClass = nullptr;
    bool placesReady = false;
    bool paused = true;
    // Raised whenever the neighbourhoods are built or a place is replaced: what depends on the nest's layout
    // is computed again. Taken from one count for every simulation of the process, so that a later simulation
    // made where an earlier one lay is not taken for it.
    uint64_t layoutVersion = 0;

    // The nest size of the display manager, limited to 1..100.
    static int32_t nestWidth();
    static int32_t nestHeight();
    // The place at (x, y), or none outside the nest.
    TAgentsPlace* placeAt(int32_t x, int32_t y) const;

    // Code 1 gives an obstacle, any other code an agents place (a code outside 0..5 is noted in debug.txt).
    void buildGrid(const TCodeTable& codes);
    void step();
    // Destroys every agent of every place (sources included), then resets the scheduler.
    void clearAgents();
    void exportCodes(TCodeTable& codes) const;
    // Neighbours, then distances (progress moved on from its current position), then the agents already on
    // places emit.
    void buildNeighbourhoods();
    // The agent enters the place at (x, y); it is scheduled once the places are ready, and an active agent's
    // birth is announced. An agent that cannot stand there (outside the nest, an obstacle) is destroyed and
    // debug.txt says so. The result refers to the agent placed, or is none.
    TAgent* placeAgent(TAgentPtr agent, int32_t x, int32_t y);
    // Why an agent cannot stand at (x, y) ("outside the nest", "an obstacle"), or "" when it can.
    std::string refusalAt(int32_t x, int32_t y) const;
    // The same without scheduling and without birth notice (source agents).
    TAgent* putAgent(TAgentPtr agent, int32_t x, int32_t y);
    // Source agents of "Humidity", "Light", "FoodLocation" and "Outside" on the nest's source points.
    void installSources();
    void makeObstacle(int32_t x, int32_t y);
    void makeBlank(int32_t x, int32_t y);
    bool isObstacleAt(int32_t x, int32_t y) const;
    void refreshAround(int32_t x, int32_t y);
    // The "value" of the variables of the class "Simulation", rounded (halves to even); 0 without them.
    int32_t feedingTime() const;
    int32_t foodPerAgent() const;
    // The action of the "Adding Food" hook: foodPerAgent food agents per moving agent, at the food locations
    // in turn. A supply that cannot fit in memory is refused before its first food agent is made, and one that
    // runs memory short on its way stops there: an EInOutError naming Simulation.foodPerAgent says so.
    void supplyFood();
    // Why the supply of the "Adding Food" hook due in the next cycle, counted with the moving agents of now,
    // cannot fit in memory; "" when it can or none is due. For a runner, to end a run before that cycle.
    std::string nextFoodSupplyRefusal() const;

    // The distance tables kept at once, in table entries; the least recently read tables beyond it are dropped
    // and computed again when asked for.
    std::size_t distanceBudget = std::size_t{1} << 24;
    // Gives the place its distance table (within the budget) when it has none.
    void provideDistances(TPlace& place);
    // The bytes taken by the distance tables kept now.
    std::size_t distanceBytes() const;
    // The number of distance tables computed since the simulation was created.
    int64_t distanceSearches = 0;
    // The map the distance searches walk: entry x * (height + 2) + y, for x from 0 to width + 1 and y from 0 to
    // height + 1, is 1 for a place of the nest that is not an obstacle (one that agents may step on), else 0.
    const std::vector<uint8_t>& openCells();

private:
    void replacePlace(int32_t x, int32_t y, std::unique_ptr<TAgentsPlace> newPlace);
    TAgent* enterPlace(TAgentPtr agent, int32_t x, int32_t y);
    std::size_t distanceEntries = 0;
    std::vector<uint8_t> openMap;  // openCells, empty until first needed after the nest changed
};

extern std::unique_ptr<TSimulation> simulation;

// The run loop of the Start command, with its refresh points as callbacks (an empty one is skipped).
// Each iteration, with c the cycle count before the step: graphics when graphicsUpdating and c mod
// max(1, graphicsInterval) = 0; the events emptied when c mod 50000 = 0; the inspector when inspectorUpdating
// and c mod max(1, inspectorInterval) = 0; when c mod 200 = 0 the time (timeShowing) or the next frame of the
// Start button; one cycle; then pending events. The loop ends when the simulation is paused (or gone) at the
// start of an iteration; an error inside an iteration is discarded.
// The simulated time: 500 cycles make an hour, 12000 a day.
inline constexpr int32_t cyclesPerHour = 500;
inline constexpr int32_t cyclesPerDay = 12000;
inline constexpr int32_t hourOfDay(int32_t cycles) { return (cycles / cyclesPerHour) % 24; }
inline constexpr int32_t dayOf(int32_t cycles) { return cycles / cyclesPerDay; }

struct TRunLoop {
    bool graphicsUpdating = true;
    int32_t graphicsInterval = 9;
    bool inspectorUpdating = true;
    int32_t inspectorInterval = 9;
    bool timeShowing = true;
    int32_t frame = 0;  // the Start button's picture, 0 to 3

    std::function<void()> refreshGraphics;
    std::function<void()> clearEvents;
    std::function<void()> refreshInspector;
    std::function<void(int32_t cycles, int32_t hours, int32_t days)> showTime;
    std::function<void(int32_t frame)> showFrame;
    std::function<void()> processEvents;
    // An input/output error inside an iteration (a file of the run that cannot be written) or memory running
    // out pauses the loop, which tells it here with the error's text; any other error of an iteration is
    // discarded.
    std::function<void(const std::string& message)> stopped;
};
void runLoop(TRunLoop& loop);

// The nest picture, drawn through the display manager (its canvas and geometry) with the species' image table.
// Every place of the simulation's grid draws itself, column by column; nothing without a simulation.
void drawNest();
// Picture `number` (from 1) of the species' set `name`, with its top-left corner `dx`, `dy` pixels inside the
// cell of place (x, y); only while the display is on and a species is loaded.
void drawShiftedAt(const std::string& name, int32_t number, int32_t x, int32_t y, int32_t dx, int32_t dy);
void drawAt(const std::string& name, int32_t number, int32_t x, int32_t y);
