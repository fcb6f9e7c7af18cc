/*
 * Builds the nest as a grid of places, moves agents and their ownership into it, and drives the
 * cycles that run there. Work on a nest goes in order: the constructor fills the grid,
 * buildNeighbourhoods links the places and sets placesReady, and from then on placed agents are
 * scheduled and edits repair the links around them. Places own their agents, while the scheduler
 * is handed plain pointers, so it is told to forget agents before the grid destroys them. Distance
 * tables are made on demand under a budget and dropped whenever the layout changes. runLoop
 * repeats step on the global simulation and turns file and memory errors into a pause with a
 * message.
 */
#include "kernel/simulation.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <string>

#include "display/displaymanager.h"
#include "display/images.h"
#include "kernel/bioagent.h"
#include "kernel/environment.h"
#include "kernel/events.h"
#include "kernel/marks.h"
#include "kernel/nestcodes.h"
#include "kernel/scheduler.h"
#include "kernel/species.h"
#include "kernel/variables.h"
#include "text/errors.h"
#include "text/system.h"

std::unique_ptr<TSimulation> simulation;

namespace {

// The count layoutVersion is taken from.
uint64_t nextLayoutVersion() {
    // The first number given is 1, so it differs from the 0 that layoutVersion holds until
    // neighbourhoods are built or a place is replaced.
    static std::atomic<uint64_t> versions = 0;
    return ++versions;
}

std::string placeName(int32_t x, int32_t y) { return std::to_string(x) + "@" + std::to_string(y); }

// A missing class and a missing variable both give 0, which a caller cannot tell from a variable
// set to 0. The value is looked up on each call, so a change to the variable counts from the next
// call.
int32_t variableValue(const TClassDescriptor* simulationClass, const char* name) {
    if (simulationClass == nullptr) return 0;
    const TVarDescriptor* variable = simulationClass->variables.atKey(name);
    return variable != nullptr ? roundToInt(variable->value) : 0;
}

}  // namespace

TSimulation::TSimulation(TClassDescriptor* simulationClass, const TCodeTable& codes) {
    // reset empties the global pointer before it destroys the old simulation, so code run by that
    // destruction, and by the construction below, finds no current simulation.
    simulation.reset();
    marks.clear();
    paused = true;
    placesReady = false;
    buildGrid(codes);
    displayManager.displayOn = false;
    // The parameter hides the field of the same name; without "this->" it would be assigned to
    // itself.
    this->simulationClass = simulationClass;
    scheduler = std::make_unique<TScheduler>();
}

TSimulation::~TSimulation() {
    // Every agent goes with its place; the scheduler's lists are let go first, in one piece.
    if (scheduler) scheduler->forgetAllAgents();
    // Walks the whole array rather than nestWidth by nestHeight, because those follow the display
    // manager and may have changed since the grid was built.
    for (auto& column : grid) {
        for (auto& cell : column) cell.reset();
    }
    scheduler.reset();
    environment.reset();
}

// The size is read from the display manager at each call and not kept here, so a change there
// changes at once which cells placeAt reaches. The clamp keeps x within the grid's array.
int32_t TSimulation::nestWidth() { return std::clamp(displayManager.nestWidth, 0, maxNestSide); }

int32_t TSimulation::nestHeight() { return std::clamp(displayManager.nestHeight, 0, maxNestSide); }

// Row and column 0 of the grid are unused. The result is also null for a cell inside the nest that
// was never filled, so callers test the pointer even when their loops stay in range.
TAgentsPlace* TSimulation::placeAt(int32_t x, int32_t y) const {
    if (x < 1 || x > nestWidth() || y < 1 || y > nestHeight()) return nullptr;
    return grid[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)].get();
}

// Light, humidity, food location and outside codes give the same plain place as a blank one; the
// source agents come separately, from installSources.
void TSimulation::buildGrid(const TCodeTable& codes) {
    int32_t width = nestWidth();
    int32_t height = nestHeight();
    int32_t unknown = 0;
    std::string firstUnknown;
    for (int32_t x = 1; x <= width; ++x) {
        for (int32_t y = 1; y <= height; ++y) {
            int32_t code = codes[x][y];
            if (code == codeObstacle) {
                grid[x][y] = std::make_unique<TObstacle>(x, y);
            } else {
                grid[x][y] = std::make_unique<TAgentsPlace>(x, y);
                if (code < codeFree || code > codeOutside) {
                    // One log line covers the whole table: the first unknown place is named and
                    // the rest are counted. Code 7 at x 3, y 4 is noted as "3@4 (code 7)".
                    if (unknown == 0) firstUnknown = placeName(x, y) + " (code " + std::to_string(code) + ")";
                    ++unknown;
                }
            }
        }
    }
    // A code the nest does not know still gives the cell a place, an empty one, so that every cell of the
    // nest has a place.
    if (unknown > 0) {
        debugLog("Nest codes outside 0..5 at " + std::to_string(unknown) + " places, the first at " + firstUnknown +
                 ": empty places there");
    }
}

void TSimulation::step() {
    // The marks evaporate and spread at the start of each cycle, before the agents live.
    if (!marks.empty()) marks.step();
    scheduler->step();
}

void TSimulation::clearAgents() {
    // The scheduler lets go first, since the places destroy the agents its lists point to.
    if (scheduler) scheduler->forgetAllAgents();
    for (int32_t x = 1; x <= nestWidth(); ++x) {
        for (int32_t y = 1; y <= nestHeight(); ++y) {
            if (TAgentsPlace* place = placeAt(x, y)) place->clear();
        }
    }
    if (scheduler) scheduler->reset();
}

// Writes just the cells inside the nest; the rest of the caller's table keeps what it held.
void TSimulation::exportCodes(TCodeTable& codes) const {
    for (int32_t x = 1; x <= nestWidth(); ++x) {
        for (int32_t y = 1; y <= nestHeight(); ++y) {
            if (const TAgentsPlace* place = placeAt(x, y)) codes[x][y] = place->placeCode();
        }
    }
}

void TSimulation::buildNeighbourhoods() {
    // From here on placeAgent schedules what it places, and replacePlace repairs the links around
    // a changed cell.
    placesReady = true;
    int32_t width = nestWidth();
    int32_t height = nestHeight();
    if (width == 0 || height == 0) return;
    int32_t start = progress().position();
    // Two passes over the nest share what is left of the progress bar. Starting at 20 with a 10 by
    // 10 nest, each place adds 80 / 200 = 0.4. The sum is kept as a double because steps this
    // small would vanish if rounded one by one.
    double stepSize = (100.0 - start) / (2.0 * width * height);
    double position = start;
    auto advance = [&position, stepSize]() {
        position += stepSize;
        progress().setPosition(roundToInt(position));
    };
    for (int32_t x = 1; x <= width; ++x) {
        for (int32_t y = 1; y <= height; ++y) {
            if (TAgentsPlace* place = placeAt(x, y)) place->findNeighbours();
            advance();
        }
    }
    // The distance tables are computed when first read (provideDistances), from the neighbours just found.
    openMap.clear();
    layoutVersion = nextLayoutVersion();
    for (int32_t x = 1; x <= width; ++x) {
        for (int32_t y = 1; y <= height; ++y) {
            if (TAgentsPlace* place = placeAt(x, y)) place->forgetDistances();
            advance();
        }
    }
    // Every table was just dropped, so the count kept for the budget starts again from nothing.
    distanceEntries = 0;
    // Emission waits for a pass of its own, so that no agent emits while some places still lack
    // neighbours or hold distances of an older layout.
    for (int32_t x = 1; x <= width; ++x) {
        for (int32_t y = 1; y <= height; ++y) {
            TAgentsPlace* place = placeAt(x, y);
            if (place == nullptr) continue;
            for (std::size_t i = 0; i < place->agents.size(); ++i) place->emitAgentStimuli(*place->agents[i]);
        }
    }
}

std::string TSimulation::refusalAt(int32_t x, int32_t y) const {
    const TAgentsPlace* place = placeAt(x, y);
    if (place == nullptr) return "outside the nest";
    if (place->isObstacle()) return "an obstacle";
    return {};
}

// Takes ownership of the agent, which must not be null. The agent ends either in the place or
// destroyed, so a caller never has to clean up after a null result.
TAgent* TSimulation::enterPlace(TAgentPtr agent, int32_t x, int32_t y) {
    // Kept because the owning pointer is moved away below, while the object itself stays where it
    // is.
    TAgent* entering = agent.get();
    std::string refusal = refusalAt(x, y);
    if (refusal.empty()) {
        // setPlace hands the agent back when the place refuses it; an empty pointer means the
        // place has taken it.
        agent = entering->setPlace(placeAt(x, y), std::move(agent));
        if (!agent) return entering;
        refusal = "the place refused it";
    }
    // The message needs the agent's class name, so it is written before the agent is discarded.
    debugLog("Agent " + entering->className() + " not placed at " + placeName(x, y) + ": " + refusal);
    discardUnborn(std::move(agent));
    return nullptr;
}

TAgent* TSimulation::placeAgent(TAgentPtr agent, int32_t x, int32_t y) {
    if (!agent) return nullptr;
    TAgent* placed = enterPlace(std::move(agent), x, y);
    if (placed == nullptr) return nullptr;
    // An agent placed before buildNeighbourhoods is not scheduled here; that method later lets it
    // emit but does not add it to the scheduler either.
    if (placesReady) scheduler->addNewAgent(placed);
    if (placed->isActive()) simulationEvents().agentBorn(*placed);
    return placed;
}

TAgent* TSimulation::putAgent(TAgentPtr agent, int32_t x, int32_t y) {
    if (!agent) return nullptr;
    return enterPlace(std::move(agent), x, y);
}

void TSimulation::installSources() {
    if (!species) return;
    const std::pair<const std::vector<TApoint>*, const char*> sources[] = {
        {&humiditySources, "Humidity"}, {&lightSources, "Light"}, {&foodLocations, "FoodLocation"}, {&outsidePlaces, "Outside"}};
    for (const auto& [points, className] : sources) {
        // A source point outside the nest or on an obstacle is logged and skipped by enterPlace,
        // and the remaining points are still installed.
        for (const TApoint& point : *points) putAgent(species->createAgent(className, 0), point.x, point.y);
    }
}

// Expects coordinates inside the nest and a place that is not null, and checks neither;
// makeObstacle and makeBlank test the cell with placeAt first.
void TSimulation::replacePlace(int32_t x, int32_t y, std::unique_ptr<TAgentsPlace> newPlace) {
    grid[x][y] = std::move(newPlace);
    // Before the neighbourhoods exist there are no links or tables to repair; buildNeighbourhoods
    // will work from the new cell.
    if (!placesReady) return;
    // Once the neighbourhoods are built, the places around refer to the new place instead of the destroyed
    // one, and the distance tables, which describe the old nest, are computed again when next read.
    grid[x][y]->findNeighbours();
    for (const TDirection& direction : directions) {
        if (TAgentsPlace* around = placeAt(x + direction.dx, y + direction.dy)) around->findNeighbours();
    }
    openMap.clear();
    layoutVersion = nextLayoutVersion();
    // Tables are dropped across the whole nest, not just nearby, because opening or closing one
    // cell can change the shortest way between distant places.
    for (int32_t i = 1; i <= nestWidth(); ++i) {
        for (int32_t j = 1; j <= nestHeight(); ++j) {
            if (TAgentsPlace* place = placeAt(i, j)) place->forgetDistances();
        }
    }
    distanceEntries = 0;
}

void TSimulation::makeObstacle(int32_t x, int32_t y) {
    TAgentsPlace* place = placeAt(x, y);
    if (place == nullptr || place->isObstacle()) return;
    replacePlace(x, y, std::make_unique<TObstacle>(x, y));
    refreshAround(x, y);
}

// Unlike makeObstacle, this also replaces a place that is already blank, which leaves a fresh
// place without the agents that stood there.
void TSimulation::makeBlank(int32_t x, int32_t y) {
    if (placeAt(x, y) == nullptr) return;
    replacePlace(x, y, std::make_unique<TAgentsPlace>(x, y));
    refreshAround(x, y);
}

bool TSimulation::isObstacleAt(int32_t x, int32_t y) const {
    const TAgentsPlace* place = placeAt(x, y);
    return place != nullptr && place->isObstacle();
}

void TSimulation::refreshAround(int32_t x, int32_t y) {
    if (TAgentsPlace* place = placeAt(x, y)) place->draw();
    // Just the four places that share an edge are visited, not the diagonal ones. isObstacleAt is
    // false outside the nest, so placeAt cannot give null after it.
    const TDirection around[] = {{0, -1}, {-1, 0}, {0, 1}, {1, 0}};
    for (const TDirection& d : around) {
        if (!isObstacleAt(x + d.dx, y + d.dy)) continue;
        TAgentsPlace* obstacle = placeAt(x + d.dx, y + d.dy);
        obstacle->markShapeStale();
        obstacle->draw();
    }
}

int32_t TSimulation::feedingTime() const { return variableValue(simulationClass, "feedingTime"); }

int32_t TSimulation::foodPerAgent() const { return variableValue(simulationClass, "foodPerAgent"); }

namespace {

// The least a food agent takes: the agent itself and its entries in its place's and the scheduler's lists.
constexpr double leastFoodBytes = sizeof(TAgent) + 2 * sizeof(TAgent*);
// A supply below this many bytes is not weighed against the memory free.
constexpr double smallSupplyBytes = 64.0 * 1024 * 1024;
// The memory a supply leaves free, and the food agents made between two looks at it.
constexpr uint64_t supplyReserveBytes = 64ull * 1024 * 1024;
constexpr int64_t foodBetweenLooks = 4096;

// Counts in tenths of a gigabyte and puts the point before the last digit: 2.34e9 bytes give 23
// and so "2.3 GB". A single digit gets a leading 0, as in "0.1 GB".
std::string gigabytes(double bytes) {
    const std::string text = std::to_string(static_cast<int64_t>(bytes / 1e8 + 0.5));
    return (text.size() > 1 ? text.substr(0, text.size() - 1) : "0") + "." + text.back() + " GB";
}

// Why `count` food agents for `moving` moving agents cannot fit in memory, or "".
std::string supplyRefusal(int64_t count, int32_t moving, int32_t perAgent) {
    // A lower bound, so a refusal is certain while a pass is not; supplyFood therefore keeps
    // watching as it goes. A zero or negative count falls under the small limit and is not
    // refused.
    const double least = static_cast<double>(count) * leastFoodBytes;
    if (least < smallSupplyBytes) return {};
    const uint64_t free = memoryAvailable();
    if (least <= static_cast<double>(free)) return {};
    return "the food supply of " + std::to_string(count) + " food agents (" + std::to_string(moving) +
           " moving agents times " + std::to_string(perAgent) + ") cannot fit in memory: it needs at least " +
           gigabytes(least) + ", and " + gigabytes(static_cast<double>(free)) + " are free";
}

}  // namespace

void TSimulation::supplyFood() {
    if (foodLocations.empty() || !species) return;
    int32_t moving = scheduler->countMovingAgents();
    if (moving == 0) return;
    const int32_t perAgent = foodPerAgent();
    // Widened before multiplying: 100000 moving agents times 30000 would be 3000000000, beyond 32
    // bits.
    int64_t count = static_cast<int64_t>(moving) * perAgent;
    const std::string refusal = supplyRefusal(count, moving, perAgent);
    // Thrown before anything is created, so a refused supply leaves the nest as it was. In runLoop
    // this error pauses the run.
    if (!refusal.empty()) throw EInOutError("Simulation.foodPerAgent", refusal);
    const bool watched = static_cast<double>(count) * leastFoodBytes >= smallSupplyBytes;
    for (int64_t k = 0; k < count; ++k) {
        // Looks fall at k = 4095, 8191 and so on. At that point k agents have been made, which is
        // the number the message gives; they stay in the nest.
        if (watched && k % foodBetweenLooks == foodBetweenLooks - 1 && memoryAvailable() < supplyReserveBytes) {
            throw EInOutError("Simulation.foodPerAgent", "memory ran short after " + std::to_string(k) + " of the " +
                                                             std::to_string(count) + " food agents of the food supply");
        }
        // Goes round the food locations: with three of them, k = 0, 1, 2, 3, 4 uses locations 0,
        // 1, 2, 0, 1.
        const TApoint& point = foodLocations[static_cast<std::size_t>(k % static_cast<int64_t>(foodLocations.size()))];
        placeAgent(species->createAgent("Food", 40), point.x, point.y);
    }
}

std::string TSimulation::nextFoodSupplyRefusal() const {
    if (foodLocations.empty() || !species || !scheduler) return {};
    const int64_t next = static_cast<int64_t>(cycleCount) + 1;
    for (int32_t i = 0; i < scheduler->hookCount; ++i) {
        const THookRec& hook = scheduler->hooks[i];
        // The interval test must come before the remainder, which would divide by zero for an
        // interval of 0. With cycleCount 499 and interval 500, next is 500 and the hook is due.
        if (hook.name != addingFoodHook || hook.interval < 1 || next % hook.interval != 0) continue;
        const int32_t moving = scheduler->countMovingAgents();
        const int32_t perAgent = foodPerAgent();
        const std::string refusal = supplyRefusal(static_cast<int64_t>(moving) * perAgent, moving, perAgent);
        if (!refusal.empty()) return "Simulation.foodPerAgent: " + refusal;
    }
    return {};
}

// Call it for a place that has no table yet: it does not check, and would add the entries to the
// count a second time.
void TSimulation::provideDistances(TPlace& place) {
    std::size_t size = static_cast<std::size_t>(nestWidth()) * static_cast<std::size_t>(nestHeight());
    if (size == 0) return;
    // Beyond the budget, the tables read least recently make room.
    while (distanceEntries > 0 && distanceEntries + size > distanceBudget) {
        TPlace* oldest = nullptr;
        for (int32_t x = 1; x <= nestWidth(); ++x) {
            for (int32_t y = 1; y <= nestHeight(); ++y) {
                TPlace* candidate = placeAt(x, y);
                if (candidate == nullptr || candidate == &place || !candidate->hasDistances()) continue;
                if (oldest == nullptr || candidate->distanceUse < oldest->distanceUse) oldest = candidate;
            }
        }
        // No other place has a table to give up, so the new one is computed even beyond the
        // budget; without this exit the loop could not end.
        if (oldest == nullptr) break;
        // The size must be read before the table is forgotten. The min keeps the unsigned count
        // from wrapping below zero.
        distanceEntries -= std::min(distanceEntries, oldest->distanceBytes() / sizeof(uint16_t));
        oldest->forgetDistances();
    }
    place.computeDistances();
    distanceEntries += size;
    ++distanceSearches;
}

const std::vector<uint8_t>& TSimulation::openCells() {
    if (!openMap.empty()) return openMap;
    int32_t width = nestWidth();
    int32_t height = nestHeight();
    // The extra rows and columns form a border of zeros, so a search stepping off the nest meets a
    // closed cell instead of needing a bounds test. In a nest 10 wide and 8 high, place (3, 4) is
    // entry 3 * 10 + 4 = 34.
    openMap.assign(static_cast<std::size_t>(width + 2) * static_cast<std::size_t>(height + 2), 0);
    for (int32_t x = 1; x <= width; ++x) {
        for (int32_t y = 1; y <= height; ++y) {
            const TAgentsPlace* place = placeAt(x, y);
            if (place != nullptr && !place->isObstacle()) openMap[static_cast<std::size_t>(x * (height + 2) + y)] = 1;
        }
    }
    return openMap;
}

std::size_t TSimulation::distanceBytes() const {
    std::size_t bytes = 0;
    for (int32_t x = 1; x <= nestWidth(); ++x) {
        for (int32_t y = 1; y <= nestHeight(); ++y) {
            if (const TAgentsPlace* place = placeAt(x, y)) bytes += place->distanceBytes();
        }
    }
    return bytes;
}

namespace {

// Sets the pause without leaving the loop: runLoop still handles pending events, then ends at its
// next test.
void stop(TRunLoop& loop, const std::string& message) {
    if (simulation) simulation->paused = true;
    if (loop.stopped) loop.stopped(message);
}

}  // namespace

void runLoop(TRunLoop& loop) {
    if (!simulation) return;
    simulation->paused = false;
    // The pointer is tested again on each turn because a callback may pause the simulation or
    // destroy it.
    while (simulation && !simulation->paused) {
        try {
            // Read once before the step, so the refresh points below all judge the same cycle.
            int32_t c = cycleCount;
            // The max keeps an interval of 0 from dividing by zero and makes it refresh on each
            // iteration. With interval 9, cycles 0, 9 and 18 refresh.
            if (loop.graphicsUpdating && c % std::max(1, loop.graphicsInterval) == 0 && loop.refreshGraphics) {
                loop.refreshGraphics();
            }
            if (c % 50000 == 0 && loop.clearEvents) loop.clearEvents();
            if (loop.inspectorUpdating && c % std::max(1, loop.inspectorInterval) == 0 && loop.refreshInspector) {
                loop.refreshInspector();
            }
            if (c % 200 == 0) {
                if (loop.timeShowing) {
                    if (loop.showTime) loop.showTime(c, hourOfDay(c), dayOf(c));
                } else {
                    // The frame lives in the loop record, so the animation goes on from where it
                    // was after a pause: 0, 1, 2, 3, then 0 again.
                    loop.frame = (loop.frame + 1) % 4;
                    if (loop.showFrame) loop.showFrame(loop.frame);
                }
            }
            simulation->step();
        } catch (const EInOutError& error) {
            // A file that cannot be written would leave the run unrecorded: the loop pauses and says which.
            stop(loop, error.what());
        } catch (const std::bad_alloc&) {
            stop(loop, "out of memory while running cycle " + std::to_string(cycleCount));
        } catch (...) {
            // Any other error inside an iteration is discarded; the loop goes on with the next one.
        }
        // Pending events are processed also after a discarded error, so that Pause is always heard.
        try {
            if (loop.processEvents) loop.processEvents();
        } catch (...) {
        }
    }
}

// ------------------------------------------------------------------------------------------------ drawing

void drawNest() {
    if (!simulation || !displayManager.canvas) return;
    // Only the upper limit matters here: a size of 0 or less simply leaves the loops without a
    // turn, while one above maxNestSide would index past the grid.
    const int32_t width = std::min(displayManager.nestWidth, maxNestSide);
    const int32_t height = std::min(displayManager.nestHeight, maxNestSide);
    for (int32_t x = 1; x <= width; ++x) {
        for (int32_t y = 1; y <= height; ++y) {
            if (TAgentsPlace* place = simulation->grid[x][y].get()) place->draw();
        }
    }
}

void drawShiftedAt(const std::string& name, int32_t number, int32_t x, int32_t y, int32_t dx, int32_t dy) {
    if (!species || !species->images) return;
    displayManager.drawPicture(*species->images, name, number, x, y, dx, dy);
}

void drawAt(const std::string& name, int32_t number, int32_t x, int32_t y) { drawShiftedAt(name, number, x, y, 0, 0); }
