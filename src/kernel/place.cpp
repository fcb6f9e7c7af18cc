/*
 * Keeps the squares of the nest: which agents stand on each, which squares border it, how many
 * steps away the others are, and how it is drawn. A place owns its agents, while the stimuli lie
 * in the shared environment, which the places reach by passing themselves along. An agent's
 * arrival or departure therefore touches three things that must agree: the agent list, the count
 * per class, and the environment's entries. Distances are worked out by a search over the open
 * cells and kept in a table per place until they are forgotten.
 */
#include "kernel/place.h"

#include <algorithm>

#include "display/displaymanager.h"
#include "kernel/environment.h"
#include "kernel/simulation.h"
#include "kernel/species.h"
#include "text/system.h"

namespace {

bool drawingPossible() { return displayManager.displayOn && displayManager.canvas != nullptr; }

}  // namespace

// ---------------------------------------------------------------------------------------------------- TPlace

TPlace::TPlace(int32_t x, int32_t y) : x(x), y(y), name(std::to_string(x) + "@" + std::to_string(y)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    // The layout is checked at compile time: the coordinates, class counts and agent list must end
    // within the first cache line, and the accessible neighbours must fill the second exactly. A
    // field added or moved in the header can break this and stops the build here.
    static_assert(alignof(TPlace) == cacheLine);
    static_assert(offsetof(TPlace, y) + sizeof(y) <= cacheLine && offsetof(TPlace, classesHere) + sizeof(classesHere) <= cacheLine);
    static_assert(offsetof(TPlace, firstClasses) + sizeof(firstClasses) <= cacheLine);
    static_assert(offsetof(TPlace, agents) + sizeof(agents) <= cacheLine);
    static_assert(offsetof(TPlace, accessibleNeighbours) == cacheLine && sizeof(accessibleNeighbours) == cacheLine);
#pragma GCC diagnostic pop
    // The first place built creates the environment, and later ones share it.
    if (!environment) environment = std::make_unique<TEnvironment>();
}

// The environment may already be gone when the last places die, hence the test.
TPlace::~TPlace() {
    if (environment) environment->forgetPlace(*this);
}

// Both arrays are filled afresh in the order of `directions`, with null for a direction that leads
// nowhere. Neighbours are looked up in the simulation, so the surrounding places must exist there
// first. At 1@1 every direction with dx or dy of -1 stays null. An obstacle appears in
// `neighbours` but not in `accessibleNeighbours`.
void TPlace::findNeighbours() {
    int32_t width = TSimulation::nestWidth();
    int32_t height = TSimulation::nestHeight();
    for (int k = 0; k < 8; ++k) {
        int32_t nx = x + directions[k].dx;
        int32_t ny = y + directions[k].dy;
        neighbours[k] = nullptr;
        accessibleNeighbours[k] = nullptr;
        if (nx < 1 || nx > width || ny < 1 || ny > height || !simulation) continue;
        TAgentsPlace* neighbour = simulation->placeAt(nx, ny);
        neighbours[k] = neighbour;
        if (neighbour != nullptr && !neighbour->isObstacle()) accessibleNeighbours[k] = neighbour;
    }
}

// The table runs column by column: the steps to cx@cy are at (cx - 1) * height + cy - 1. A 0
// stands both for this place itself and for a cell that cannot be reached.
void TPlace::computeDistances() {
    int32_t width = TSimulation::nestWidth();
    int32_t height = TSimulation::nestHeight();
    std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (!distanceTable || tableWidth != width || tableHeight != height) {
        distanceTable = std::make_unique<uint16_t[]>(size);
        tableWidth = width;
        tableHeight = height;
    }
    uint16_t* table = distanceTable.get();
    // Zeroed before the early return, so a place outside the nest, or one without a simulation,
    // still ends with a valid table of zeros.
    std::fill_n(table, size, uint16_t{0});
    if (!simulation || x < 1 || x > width || y < 1 || y > height) return;

    // Breadth-first over accessible neighbours, on the simulation's map of open cells (a border of closed cells
    // around the nest spares the bound checks): a place is entered once, at its smallest number of steps.
    // This place itself keeps 0.
    const std::vector<uint8_t>& open = simulation->openCells();
    // Each column has one border cell at either end. With height 10 the stride is 12, so 3@4 is
    // cell 3 * 12 + 4 = 40 and its right-hand neighbour 4@4 is cell 52.
    const int32_t stride = height + 2;
    const int32_t start = x * stride + y;
    int32_t offsets[8];
    for (int k = 0; k < 8; ++k) offsets[k] = directions[k].dx * stride + directions[k].dy;
    // The buffers are kept between calls to spare allocations, so two searches must not run at
    // once. The steps have to be zeroed each time, because 0 means not yet entered; the queue
    // needs no clearing, since only entries below `tail` are read.
    static std::vector<uint16_t> stepsBuffer;
    static std::vector<int32_t> queueBuffer;
    stepsBuffer.assign(open.size(), 0);
    queueBuffer.resize(open.size() + 1);
    uint16_t* steps = stepsBuffer.data();
    const uint8_t* isOpen = open.data();
    int32_t* queue = queueBuffer.data();
    std::size_t tail = 0;
    queue[tail++] = start;
    for (std::size_t head = 0; head < tail; ++head) {
        int32_t cell = queue[head];
        auto next = static_cast<uint16_t>(steps[cell] + 1);
        for (int32_t offset : offsets) {
            int32_t around = cell + offset;
            // The start keeps 0 steps and would look unentered, so it needs its own test. Whether
            // the start is open is not asked: the search also sets out from an obstacle.
            if (isOpen[around] == 0 || steps[around] != 0 || around == start) continue;
            steps[around] = next;
            queue[tail++] = around;
        }
    }
    // Copies each column without its border cells. With height 10, column 3 is read from cell 37
    // and written from table entry 20.
    for (int32_t cx = 1; cx <= width; ++cx) {
        const uint16_t* column = steps + static_cast<std::size_t>(cx * stride + 1);
        std::copy_n(column, height, table + static_cast<std::size_t>(cx - 1) * height);
    }
}

void TPlace::forgetDistances() {
    distanceTable.reset();
    tableWidth = 0;
    tableHeight = 0;
}

// Provides the table on first need and then asks again. Once a table exists the answer is 0 at
// once, which also ends the exchange with distanceTo for a target the table does not cover.
int32_t TPlace::distanceWithoutTable(int32_t toX, int32_t toY) {
    if (distanceTable) return 0;  // outside the nest
    if (!simulation || !simulation->placesReady) return 0;
    simulation->provideDistances(*this);
    return distanceTable ? distanceTo(toX, toY) : 0;
}

std::size_t TPlace::distanceBytes() const {
    return distanceTable ? static_cast<std::size_t>(tableWidth) * tableHeight * sizeof(uint16_t) : 0;
}

// The stimulus learns its place before the environment receives it, and does so even when there is
// no environment.
void TPlace::emitStimulus(TStimulus& stimulus) {
    stimulus.place = this;
    if (environment) environment->emit(stimulus);
}

void TPlace::withdrawStimulus(const TStimulus& stimulus) {
    if (environment) environment->withdraw(stimulus, *this);
}

void TPlace::withdrawAllStimuli() {
    if (environment) environment->removePlace(*this);
}

TStimulusCopies* TPlace::stimuliHere(const std::string& stimulusName) const {
    return environment ? environment->stimuliAt(stimulusName, *this) : nullptr;
}

// An emitter may have died or moved on while its stimulus is still listed, so both are checked. An
// agent with two copies in the list appears twice.
TAgentRefs TPlace::livingEmittersHere(const std::string& stimulusName) const {
    TAgentRefs emitters;
    if (const TStimulusCopies* list = stimuliHere(stimulusName)) {
        for (const auto& stimulus : *list) {
            TAgent* emitter = stimulus.emitter;
            if (emitter != nullptr && !emitter->isDead() && emitter->place == this) emitters.push_back(emitter);
        }
    }
    return emitters;
}

namespace {

// Whether a copy of the list (one place's, or none) comes from a living agent standing on the place.
bool hasLivingEmitterOn(const TStimulusCopies* list, const TPlace& place) {
    if (list == nullptr) return false;
    for (const auto& stimulus : *list) {
        TAgent* emitter = stimulus.emitter;
        if (emitter != nullptr && !emitter->isDead() && emitter->place == &place) return true;
    }
    return false;
}

}  // namespace

bool TPlace::hasLivingEmitterHere(const std::string& stimulusName) const { return hasLivingEmitterOn(stimuliHere(stimulusName), *this); }

bool TPlace::hasLivingEmitterHere(int32_t nameId) const {
    return hasLivingEmitterOn(environment ? environment->stimuliAt(nameId, *this) : nullptr, *this);
}

// Dead emitters count here, unlike in livingEmittersHere.
TAgentRefs TPlace::emittersHere(const std::string& stimulusName, int32_t limit) const {
    TAgentRefs emitters;
    if (const TStimulusCopies* list = stimuliHere(stimulusName)) {
        for (const auto& stimulus : *list) {
            TAgent* emitter = stimulus.emitter;
            if (emitter != nullptr && emitter->place == this) emitters.push_back(emitter);
        }
    }
    // Random entries are dropped until `limit` remain, the others keeping their order. Five
    // emitters with limit 2 take three draws, over 5, 4 and 3 entries; a list within the limit
    // takes none, which matters for the sequence of random numbers. A limit of 0 or less empties
    // the list.
    while (!emitters.empty() && static_cast<int64_t>(emitters.size()) > limit) {
        emitters.erase(emitters.begin() + randomInt(static_cast<int32_t>(emitters.size())));
    }
    return emitters;
}

TStimulusList TPlace::perceivedStimuli() { return environment ? environment->perceivedStimuliAt(*this) : TStimulusList{}; }

void TPlace::perceiveInto(TPerceivedCopies& copies) {
    if (environment) {
        environment->perceiveInto(*this, copies);
    } else {
        // The caller's list may hold copies from an earlier place, so it is emptied rather than
        // left as it was.
        copies.clear();
    }
}

float TPlace::perceivedIntensity(const std::string& stimulusName) {
    return environment ? environment->perceivedIntensityAt(*this, stimulusName) : 0.0F;
}

float TPlace::perceivedIntensity(int32_t nameId) { return environment ? environment->perceivedIntensityAt(*this, nameId) : 0.0F; }

// ----------------------------------------------------------------------------------------------- TAgentsPlace

TAgentsPlace::TAgentsPlace(int32_t x, int32_t y) : TPlace(x, y) {
    // Coordinates start at 1. With cells of 10 and origin 0, column 3 spans 20 to 30, and its
    // right edge is the left edge of column 4.
    int32_t cell = displayManager.cellSize;
    rect.left = displayManager.originX + (x - 1) * cell;
    rect.top = displayManager.originY + (y - 1) * cell;
    rect.right = displayManager.originX + x * cell;
    rect.bottom = displayManager.originY + y * cell;
}

// The agents are moved out and the counts zeroed before any agent is destroyed, so code run by a
// dying agent finds an empty place instead of a list half torn down.
TAgentsPlace::~TAgentsPlace() {
    std::vector<TAgentPtr> doomed = std::move(agents);
    agents.clear();
    classesHere = 0;
    moreClasses.clear();
    for (TAgentPtr& agent : doomed) agent.reset();
}

void TAgentsPlace::draw() {
    if (!drawingPossible()) return;
    displayManager.canvas->fillRect(rect, colour);
    // Agents are drawn in order of arrival, so a later one covers an earlier one.
    for (const TAgentPtr& agent : agents) agent->draw();
}

// Takes ownership of an agent that must not be null, and returns an empty pointer. The agent's own
// `place` is not set here; moveAgent, for one, sets it before calling.
TAgentPtr TAgentsPlace::addAgent(TAgentPtr agent) {
    TAgent& added = *agent;
    countClass(added.classDescriptor, 1);
    agents.push_back(std::move(agent));
    // Until the places are ready an added agent emits nothing.
    if (simulation && simulation->placesReady) emitAgentStimuli(added);
    // An agent draws itself only on a picture.
    if (drawingPossible()) added.draw();
    return {};
}

// The result owns the agent, so dropping it destroys the agent. It is empty when the agent does
// not stand here, though the stimuli are withdrawn even then.
TAgentPtr TAgentsPlace::removeAgent(TAgent* agent) {
    withdrawAgentStimuli(*agent);
    TAgentPtr removed = takeAgent(*agent);
    draw();
    return removed;
}

// Changes only the list and the class count; stimuli and drawing are left to the callers. The
// remaining agents keep their order.
TAgentPtr TAgentsPlace::takeAgent(TAgent& agent) {
    TAgentPtr removed;
    auto found = std::find_if(agents.begin(), agents.end(), [&agent](const TAgentPtr& a) { return a.get() == &agent; });
    if (found != agents.end()) {
        removed = std::move(*found);
        agents.erase(found);
        countClass(agent.classDescriptor, -1);
    }
    return removed;
}

// Asks for the stimuli to withdraw while the agent still refers to this place. If the agent is not
// in the list, its stimuli are withdrawn here, its `place` stays unchanged and the result is
// false.
bool TAgentsPlace::moveAgent(TAgent& agent, TAgentsPlace& target) {
    const TStimulusList& withdrawn = agent.stimuliToWithdraw();
    TAgentPtr moving = takeAgent(agent);
    if (!moving || !environment) {
        for (const auto& stimulus : withdrawn) withdrawStimulus(*stimulus);
        draw();
        if (!moving) return false;
        agent.place = &target;
        target.addAgent(std::move(moving));
        return true;
    }
    // The registry changes once both lists are: neither the drawing nor the agent's emission reads it.
    draw();
    agent.place = &target;
    target.countClass(agent.classDescriptor, 1);
    target.agents.push_back(std::move(moving));
    if (simulation && simulation->placesReady) {
        // The new emission is asked for after `place` points to the target. Old and new stimuli
        // then go to the environment in one call, in place of a withdrawal followed by separate
        // emissions.
        TEmission emission = agent.emittedStimuli();
        environment->moveEmissions(withdrawn, *this, emission.stimuli(), target);
    } else {
        for (const auto& stimulus : withdrawn) environment->withdraw(*stimulus, *this);
    }
    if (drawingPossible()) agent.draw();
    return true;
}

// Empties the place as the destructor does, but the place lives on, so everything still registered
// on it must be withdrawn too.
void TAgentsPlace::clear() {
    std::vector<TAgentPtr> doomed = std::move(agents);
    agents.clear();
    classesHere = 0;
    moreClasses.clear();
    for (TAgentPtr& agent : doomed) agent.reset();
    withdrawAllStimuli();
}

void TAgentsPlace::emitAgentStimuli(TAgent& agent) {
    TEmission emission = agent.emittedStimuli();
    for (const auto& stimulus : emission.stimuli()) emitStimulus(*stimulus);
}

void TAgentsPlace::withdrawAgentStimuli(TAgent& agent) {
    for (const auto& stimulus : agent.stimuliToWithdraw()) withdrawStimulus(*stimulus);
}

// Keeps one entry per class, in no fixed order: the first `classesInPlace` in the fixed array, the
// rest in `moreClasses`. No entry stays with a count of 0 or less, so an entry's presence means
// that the class stands here.
void TAgentsPlace::countClass(const TClassDescriptor* agentClass, int32_t change) {
    for (std::size_t i = 0; i < classesHere; ++i) {
        TClassCount& entry = classAt(i);
        if (entry.agentClass != agentClass) continue;
        entry.count += change;
        if (entry.count <= 0) {
            // The last entry takes the place of the one that goes.
            entry = classAt(classesHere - 1);
            --classesHere;
            // After the decrement `classesHere` is the index of the entry just moved. If that is
            // `classesInPlace` or more, the entry lay in `moreClasses`, and its old copy must go.
            if (classesHere >= classesInPlace) moreClasses.pop_back();
        }
        return;
    }
    // Lowering a class that has no entry changes nothing.
    if (change <= 0) return;
    if (classesHere < classesInPlace) {
        firstClasses[classesHere] = {agentClass, change};
    } else {
        moreClasses.push_back({agentClass, change});
    }
    ++classesHere;
}

// Looks at one entry per class rather than at each agent. A missing class counts as the empty
// type.
bool TAgentsPlace::typeStandsHere(const std::string& type) const {
    static const std::string none;
    for (std::size_t i = 0; i < classesHere; ++i) {
        const TClassDescriptor* agentClass = classAt(i).agentClass;
        if (sameSpelling(agentClass != nullptr ? agentClass->type : none, type)) return true;
    }
    return false;
}

int32_t TAgentsPlace::countOfType(std::string_view type) const {
    static const std::string none;
    int32_t n = 0;
    for (std::size_t i = 0; i < classesHere; ++i) {
        const TClassCount& counted = classAt(i);
        // Different classes can share a type, so the counts are summed over all entries.
        if (sameSpelling(counted.agentClass != nullptr ? counted.agentClass->type : none, type)) n += counted.count;
    }
    return n;
}

// Returns the earliest arrival of the type. The class entries rule out an absent type without
// reading the agents.
TAgent* TAgentsPlace::agentOfType(const std::string& type) const {
    if (!typeStandsHere(type)) return nullptr;
    for (const TAgentPtr& agent : agents) {
        // Agents of one class share the class's type text.
        const std::string& agentType = agent->typeName();
        if (&agentType == &type || agentType == type) return agent.get();
    }
    return nullptr;
}

// The same class settles it by pointer alone; otherwise the type text decides, since another class
// may have the same type.
bool TAgentsPlace::hasAgentLike(const TAgent& like) const {
    if (classesHere == 0) return false;
    for (std::size_t i = 0; i < classesHere; ++i) {
        if (classAt(i).agentClass == like.classDescriptor) return true;
    }
    return typeStandsHere(like.typeName());
}

TAgentRefs TAgentsPlace::agentsOfType(const std::string& type) const {
    TAgentRefs found;
    for (const TAgentPtr& agent : agents) {
        if (agent->typeName() == type) found.push_back(agent.get());
    }
    return found;
}

// The order of the tests is the precedence: a place with both a humidity and a light source gives
// codeHumidity. Other agents do not matter, so a place holding only those is codeFree.
int32_t TAgentsPlace::placeCode() const {
    if (isObstacle()) return codeObstacle;
    if (hasAgentOfType("humidity")) return codeHumidity;
    if (hasAgentOfType("light")) return codeLight;
    if (hasAgentOfType("loc_food")) return codeFoodLocation;
    if (hasAgentOfType("outside")) return codeOutside;
    return codeFree;
}

// -------------------------------------------------------------------------------------------------- TObstacle

TObstacle::TObstacle(int32_t x, int32_t y) : TAgentsPlace(x, y) {}

void TObstacle::updateShape() {
    shapeStale = false;
    if (!simulation) return;
    int32_t n = simulation->isObstacleAt(x, y - 1) ? 1 : 0;
    int32_t s = simulation->isObstacleAt(x, y + 1) ? 1 : 0;
    int32_t w = simulation->isObstacleAt(x - 1, y) ? 1 : 0;
    int32_t e = simulation->isObstacleAt(x + 1, y) ? 1 : 0;
    // The four sides give a picture number from 1 to 16. Obstacles above and to the right give 8 +
    // 1 + 1 = 10; one standing alone gives 1.
    shape = 8 * n + 4 * s + 2 * w + e + 1;
}

// The shape is worked out only when a drawing needs it, so several changes around the obstacle
// cost one look at its neighbours. Unlike other places, it paints neither a background nor agents.
void TObstacle::draw() {
    if (!drawingPossible()) return;
    if (shapeStale) updateShape();
    drawAt("obstacle", shape, x, y);
}
