#pragma once
// The places of the nest grid: TPlace (coordinates, neighbours, distances, emission and perception),
// TAgentsPlace (a place agents stand on; it owns them) and TObstacle (a wall piece no agent enters).

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "display/canvas.h"
#include "kernel/agent.h"
#include "kernel/agentptr.h"
#include "kernel/cachelines.h"
#include "kernel/nestcodes.h"
#include "kernel/stimulus.h"

class TAgentsPlace;
class TClassDescriptor;
class TPlace;

// The eight directions: 0 up, then clockwise. Rows grow downwards.
struct TDirection {
    int32_t dx;
    int32_t dy;
};
inline constexpr TDirection directions[8] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};

// Up to eight neighbouring places, in the order they were found; they belong to the simulation. A list of a
// fixed size, so that walking allocates nothing. A list of neighbours of one place also holds the direction of
// each from that place, so that the environment finds their cells without reading the places.
class TPlaceRefs {
public:
    explicit TPlaceRefs(const TPlace* centre = nullptr) : around(centre) {}
    void push_back(TAgentsPlace* place) {
        around = nullptr;
        items[count++] = place;
    }
    // The neighbour of `centre()` in that direction (0 to 7).
    void pushNeighbour(TAgentsPlace* place, uint8_t direction) {
        towards[count] = direction;
        items[count++] = place;
    }
    void clear() { count = 0; }
    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    TAgentsPlace* operator[](std::size_t i) const { return items[i]; }
    TAgentsPlace* const* begin() const { return items.data(); }
    TAgentsPlace* const* end() const { return items.data() + count; }
    // The place all of these are neighbours of, or none; and their directions from it.
    const TPlace* centre() const { return around; }
    const uint8_t* neighbourDirections() const { return towards.data(); }

private:
    std::array<TAgentsPlace*, 8> items;
    std::array<uint8_t, 8> towards;
    std::size_t count = 0;
    const TPlace* around;
};

// A place starts a cache line, which holds what a look at a neighbouring place reads and what an agent's step
// to or from it changes: the coordinates, the agents standing there and their classes; the next line holds
// the neighbours an agent steps to (checked by the constructor's static_asserts).
class alignas(cacheLine) TPlace {
public:
    // Stores the coordinates and the name "x@y"; creates the environment when there is none.
    TPlace(int32_t x, int32_t y);
    // Withdraws everything emitted here.
    virtual ~TPlace();
    TPlace(const TPlace&) = delete;
    TPlace& operator=(const TPlace&) = delete;

    int32_t x = 0;                                   // column, 1 to the nest width
    int32_t y = 0;                                   // row, 1 to the nest height

protected:
    // The classes of the agents standing on a place for agents, with how many of each (kept by TAgentsPlace):
    // whether a type stands here is known without a walk over the agents. The first is kept here.
    struct TClassCount {
        const TClassDescriptor* agentClass = nullptr;
        int32_t count = 0;
    };
    static constexpr std::size_t classesInPlace = 1;
    uint32_t classesHere = 0;
    std::array<TClassCount, classesInPlace> firstClasses{};

public:
    // The agents standing on a place for agents, in order of arrival; owned (changed only by TAgentsPlace's
    // addAgent, removeAgent, moveAgent and clear). Always empty on other places.
    std::vector<TAgentPtr> agents;

    TAgentsPlace* accessibleNeighbours[8] = {};      // the neighbours that are not obstacles; none otherwise
    TPlace* neighbours[8] = {};                      // one step away in each direction; none outside the nest
    std::string name;                                // "x@y"

    // --- virtual operations, in slot order ---
    virtual bool isObstacle() const { return false; }
    virtual void markShapeStale() {}
    virtual void draw() = 0;
    // Takes the agent: empty when the place took it, the agent itself when the place refuses agents.
    virtual TAgentPtr addAgent(TAgentPtr agent) { return agent; }
    // Hands the agent back (empty when it does not stand here).
    virtual TAgentPtr removeAgent(TAgent* /*agent*/) { return {}; }
    virtual void clear() {}
    // This place as a place agents stand on, or none.
    virtual TAgentsPlace* agentsPlace() { return nullptr; }

    // The neighbours in the simulation's grid (first pass of the neighbourhoods).
    void findNeighbours();
    // The breadth-first search over accessible neighbours that fills this place's distance table now.
    void computeDistances();
    // Drops the distance table; it is computed again when next asked for.
    void forgetDistances();
    bool hasDistances() const { return distanceTable != nullptr; }
    // The entry (x, y) of the distance table: steps from this place to (x, y), diagonal steps counting one;
    // 0 for this place, for obstacles, for unreachable places and outside the nest. The table is computed
    // when first asked for after the neighbourhoods were built.
    int32_t distanceTo(int32_t toX, int32_t toY) {
        if (distanceTable && toX >= 1 && toX <= tableWidth && toY >= 1 && toY <= tableHeight) {
            distanceUse = ++distanceClock;
            return distanceTable[static_cast<std::size_t>(toX - 1) * static_cast<std::size_t>(tableHeight) +
                                 static_cast<std::size_t>(toY - 1)];
        }
        return distanceWithoutTable(toX, toY);
    }
    // The bytes this place's distance table takes (0 when it has none).
    std::size_t distanceBytes() const;

    // Sets the stimulus's place to this one and registers it with the environment.
    void emitStimulus(TStimulus& stimulus);
    // Removes, at this place, the emission of the same name by the same agent.
    void withdrawStimulus(const TStimulus& stimulus);
    // Forgets everything emitted at this place.
    void withdrawAllStimuli();
    // The environment's list of stimuli of that name emitted here (its own list), or none.
    TStimulusCopies* stimuliHere(const std::string& stimulusName) const;
    // The emitters of `stimuliHere`, in order, that are not dead and stand on this place.
    TAgentRefs livingEmittersHere(const std::string& stimulusName) const;
    // Whether livingEmittersHere would find one.
    bool hasLivingEmitterHere(const std::string& stimulusName) const;
    // The same for a name's number (stimulusNameId).
    bool hasLivingEmitterHere(int32_t nameId) const;
    // The emitters of `stimuliHere` standing here (dead or not), reduced at random to at most `limit`.
    TAgentRefs emittersHere(const std::string& stimulusName, int32_t limit) const;
    // For each stimulus name at most one copy, the strongest felt here, with a positive whole intensity.
    TStimulusList perceivedStimuli();
    // The same into `copies`, whose stimuli are reused.
    void perceiveInto(TPerceivedCopies& copies);
    // The strongest intensity of that name felt here, 0 or more.
    float perceivedIntensity(const std::string& stimulusName);
    // The same for the name's number (stimulusNameId).
    float perceivedIntensity(int32_t nameId);

private:
    friend class TSimulation;
    int32_t distanceWithoutTable(int32_t toX, int32_t toY);
    static inline uint64_t distanceClock = 0;  // orders the reads of tables, for the simulation's budget
    std::unique_ptr<uint16_t[]> distanceTable;  // sized to the nest, by cellIndex
    int32_t tableWidth = 0;
    int32_t tableHeight = 0;
    uint64_t distanceUse = 0;  // when the table was last read, for the simulation's table budget
};

class TAgentsPlace : public TPlace {
public:
    // Also the empty agents list, the cell rectangle from the display manager's geometry, and white.
    TAgentsPlace(int32_t x, int32_t y);
    // Destroys the agents standing here.
    ~TAgentsPlace() override;

    TRect rect;
    TColour colour = clWhite;

    void draw() override;
    // Appends the agent; once the places are ready its stimuli are emitted here; then it draws itself.
    TAgentPtr addAgent(TAgentPtr agent) override;
    // Withdraws the agent's stimuli, takes it off the list and redraws the place.
    TAgentPtr removeAgent(TAgent* agent) override;
    // Destroys every agent standing here and forgets everything emitted here.
    void clear() override;
    TAgentsPlace* agentsPlace() override { return this; }

    // An agent's step from this place to `target` (another place, or this one again): what removeAgent here
    // and then addAgent there do, the ownership going straight from one list to the other, and the agent's
    // place becoming `target`. False when the agent did not stand here: its stimuli are withdrawn here all
    // the same, and it enters no place.
    bool moveAgent(TAgent& agent, TAgentsPlace& target);
    void emitAgentStimuli(TAgent& agent);
    void withdrawAgentStimuli(TAgent& agent);
    bool isEmpty() const { return agents.empty(); }
    bool hasAgentOfType(const std::string& type) const { return agentOfType(type) != nullptr; }
    // Whether an agent of the same type as `like` stands here.
    bool hasAgentLike(const TAgent& like) const;
    // The first agent whose type equals `type` exactly, or none.
    TAgent* agentOfType(const std::string& type) const;
    TAgentRefs agentsOfType(const std::string& type) const;
    // The number of agents whose type equals `type` exactly, from the counts of their classes.
    int32_t countOfType(std::string_view type) const;
    // 1 obstacle, else 3 humidity, 2 light, 4 food location, 5 outside (tested in that order), else 0.
    int32_t placeCode() const;

private:
    // The classes beyond the first few kept in TPlace.
    std::vector<TClassCount> moreClasses;
    TClassCount& classAt(std::size_t i) { return i < classesInPlace ? firstClasses[i] : moreClasses[i - classesInPlace]; }
    const TClassCount& classAt(std::size_t i) const { return i < classesInPlace ? firstClasses[i] : moreClasses[i - classesInPlace]; }
    void countClass(const TClassDescriptor* agentClass, int32_t change);
    // Takes the agent off `agents` (none when it does not stand here).
    TAgentPtr takeAgent(TAgent& agent);
    bool typeStandsHere(const std::string& type) const;
};

class TObstacle : public TAgentsPlace {
public:
    TObstacle(int32_t x, int32_t y);

    bool shapeStale = true;
    int32_t shape = 1;  // 8 N + 4 S + 2 W + E + 1, from the orthogonal obstacle neighbours

    bool isObstacle() const override { return true; }
    void markShapeStale() override { shapeStale = true; }
    // Recomputes a stale shape, then draws the "obstacle" picture of that shape.
    void draw() override;
    // Obstacles refuse agents.
    TAgentPtr addAgent(TAgentPtr agent) override { return agent; }
    void updateShape();
};
