// The simulation: its grid, putting agents on places, the sources, the food supply, nest edits, and the run
// loop with its refresh points.

#include <new>
#include <stdexcept>

#include "kernel/agentkinds.h"
#include "kernel/simulation_fixture.h"
#include "text/errors.h"

using namespace worldtest;

namespace {

// A progress bar without a window. Each position set is both appended to positions, so a test can
// compare the whole sequence, and kept as the current value, which position() hands back. A test
// may also preset current to make a build start from a bar that is already partly filled.
struct TRecordedProgress : TProgress {
    int current = 0;
    std::vector<int> positions;
    void show() override {}
    void close() override {}
    void setCaption(const std::string&) override {}
    void setPosition(int value) override {
        current = value;
        positions.push_back(value);
    }
    int position() const override { return current; }
};

// Tests choose between two worlds. buildWorld of the base gives a simulation without a class, and
// by default with its neighbourhoods built. buildKernelWorld gives one with the kernel's class and
// leaves the neighbourhoods to the test, which must call buildNeighbourhoods itself when it needs
// ready places.
class WorldSimulation : public TWorldTest {
protected:
    // The kernel species with the real agent kinds, and a simulation of its class "Simulation" on the nest.
    void buildKernelWorld(const std::vector<std::string>& rows) {
        registerAgentKinds();
        species = std::make_unique<TSpecies>();
        loadNest(rows);
        // The simulation receives a pointer to a class looked up in the species, so the species
        // has to be made first. TearDown keeps the reverse order and drops the simulation before
        // the species.
        simulation = std::make_unique<TSimulation>(species->classes.atKey("Simulation"), nestCodes);
    }
    // Writes into the class descriptor itself, so the simulation sees the new value at its next
    // read and needs no rebuild. The name must be a variable of the kernel's Simulation class,
    // since the looked-up pointer is used without a check.
    static void setSimulationVariable(const char* name, float value) {
        species->classes.atKey("Simulation")->variables.atKey(name)->value = value;
    }
};

TEST_F(WorldSimulation, EveryCellOfTheNestGetsAPlace) {
    buildWorld({"#.7", "..#"}, false);
    EXPECT_TRUE(simulation->paused);
    EXPECT_FALSE(simulation->placesReady);
    EXPECT_FALSE(displayManager.displayOn);
    EXPECT_EQ(cycleCount, 0);
    // buildWorld makes no scheduler of its own: constructing the simulation fills the global one.
    ASSERT_TRUE(scheduler);
    // Places are numbered from 1 in both directions, so the two rows of three characters cover x
    // 1..3 and y 1..2.
    for (int32_t x = 1; x <= 3; ++x) {
        for (int32_t y = 1; y <= 2; ++y) ASSERT_NE(simulation->placeAt(x, y), nullptr) << x << "@" << y;
    }
    EXPECT_TRUE(simulation->isObstacleAt(1, 1));
    EXPECT_TRUE(simulation->isObstacleAt(3, 2));
    EXPECT_FALSE(simulation->isObstacleAt(3, 1));  // code 7: an empty place
    // Outside the nest the answer is also false, so "no obstacle" does not prove that a place
    // exists. Only a non-null placeAt does.
    EXPECT_FALSE(simulation->isObstacleAt(0, 1));
    EXPECT_FALSE(simulation->isObstacleAt(4, 1));
    EXPECT_EQ(simulation->placeAt(4, 1), nullptr);
    EXPECT_EQ(simulation->placeAt(3, 1)->name, "3@1");
    EXPECT_NE(readDebugLog().find("Nest codes outside 0..5 at 1 places, the first at 3@1 (code 7): empty places there"),
              std::string::npos);

    TCodeTable codes{};
    // The export is derived from the places and not copied from the table the nest was loaded
    // from: the 7 at 3@1 became an empty place and comes out as 0.
    simulation->exportCodes(codes);
    EXPECT_EQ(codes[1][1], 1);
    EXPECT_EQ(codes[3][1], 0);
    EXPECT_EQ(codes[3][2], 1);
}

TEST_F(WorldSimulation, PlacingAnAgentSchedulesItOnceThePlacesAreReadyAndAnnouncesItsBirth) {
    buildWorld({"..#"}, false);
    TClassDescriptor* worker = makeClass("Worker", "worker");
    TTestAgent* early = placeNew(worker, 1, 1);
    EXPECT_EQ(early->place, simulation->placeAt(1, 1));
    // Placing before the neighbourhoods exist still puts the agent on its place and announces it,
    // but does not queue it with the scheduler.
    EXPECT_TRUE(scheduler->newAgents.empty());
    simulation->buildNeighbourhoods();
    TTestAgent* late = placeNew(worker, 2, 1);
    // Building the neighbourhoods does not queue the early worker afterwards, so the list holds
    // the late one alone.
    EXPECT_EQ(scheduler->newAgents, (TAgentRefs{late}));
    EXPECT_EQ(events.lines, (std::vector<std::string>{"born worker", "born worker"}));

    TAgentPtr owner;
    TTestAgent* source = newAgent(makeClass("Light", "light"), owner);
    // An inactive agent is put on its place but neither queued nor announced, so both counts below
    // stay at what the two workers left: one new agent and two births.
    source->active = false;
    EXPECT_EQ(simulation->putAgent(std::move(owner), 1, 1), source);
    EXPECT_EQ(scheduler->newAgents.size(), 1U);
    EXPECT_EQ(events.lines.size(), 2U);
    // An empty owner is accepted and gives null, with no place touched by it.
    EXPECT_EQ(simulation->placeAgent(TAgentPtr{}, 1, 1), nullptr);
}

TEST_F(WorldSimulation, AnAgentPutOnAnObstacleOrOutsideTheNestIsDestroyed) {
    buildWorld({".#"});
    TClassDescriptor* worker = makeClass("Worker", "worker");
    const struct {
        int32_t x, y;
        const char* note;
    } cases[] = {{2, 1, "Agent Worker not placed at 2@1: an obstacle"},
                 {3, 1, "Agent Worker not placed at 3@1: outside the nest"},
                 {1, 0, "Agent Worker not placed at 1@0: outside the nest"}};
    for (const auto& c : cases) {
        TAgentPtr owner;
        newAgent(worker, owner);
        // Ownership passes to placeAgent even when it refuses the position. The null result is the
        // caller's only sign that the agent is gone, so a pointer kept from before the call must
        // not be used.
        EXPECT_EQ(simulation->placeAgent(std::move(owner), c.x, c.y), nullptr);
        EXPECT_NE(readDebugLog().find(c.note), std::string::npos) << c.note;
    }
    EXPECT_TRUE(scheduler->newAgents.empty());
    EXPECT_TRUE(events.lines.empty());  // neither born nor dead
    EXPECT_TRUE(simulation->placeAt(2, 1)->isEmpty());
}

TEST_F(WorldSimulation, BuildingTheNeighbourhoodsMovesTheProgressOnAndLetsTheAgentsEmit) {
    TRecordedProgress bar;
    setProgress(&bar);
    buildWorld({"....", "...."}, false);
    TClassDescriptor* light = makeClass("Light", "light");
    addFixedStimulus(light, "light", 4.0F);
    placeNew(light, 2, 2);
    // The light already stands on its place, yet emits nothing: its stimulus enters the
    // environment during buildNeighbourhoods.
    EXPECT_TRUE(environment->emitted.empty());
    simulation->buildNeighbourhoods();
    // Eight places give sixteen steps, two for each place, spread over 0 to 100 and rounded with
    // halves going to the even number. Step 1 is 6.25 and shows 6, step 2 is 12.5 and shows 12,
    // step 6 is 37.5 and shows 38.
    EXPECT_EQ(bar.positions, (std::vector<int>{6, 12, 19, 25, 31, 38, 44, 50, 56, 62, 69, 75, 81, 88, 94, 100}));
    EXPECT_EQ(environment->emitted.count("light"), 1U);

    buildWorld({"...", "..."}, false);
    bar.positions.clear();
    // The build shares out what is left of the bar, not the whole of it. From 40, the 60 remaining
    // points over twelve steps for six places make 5 a step, hence 45, 50 and so on up to 100.
    bar.current = 40;
    simulation->buildNeighbourhoods();
    EXPECT_EQ(bar.positions, (std::vector<int>{45, 50, 55, 60, 65, 70, 75, 80, 85, 90, 95, 100}));
}

TEST_F(WorldSimulation, SourcesStandOnTheNestsSourcesSilentUntilTheNeighbourhoodsAreBuilt) {
    buildKernelWorld({"H.L", "F.O"});
    simulation->installSources();
    const struct {
        int32_t x, y;
        const char* type;
        int32_t code;
    } sources[] = {{1, 1, "humidity", 3}, {3, 1, "light", 2}, {1, 2, "loc_food", 4}, {3, 2, "outside", 5}};
    TCodeTable codes{};
    simulation->exportCodes(codes);
    // Each source letter must have produced exactly one agent of the matching type, and the place
    // must still export the code it was loaded with, so installing sources does not alter the
    // nest.
    for (const auto& s : sources) {
        TAgentsPlace* place = simulation->placeAt(s.x, s.y);
        ASSERT_EQ(place->agents.size(), 1U) << s.type;
        EXPECT_EQ(place->agents[0]->typeName(), s.type);
        EXPECT_EQ(codes[s.x][s.y], s.code);
    }
    EXPECT_TRUE(scheduler->newAgents.empty());
    EXPECT_TRUE(events.lines.empty());
    EXPECT_TRUE(environment->emitted.empty());
    simulation->buildNeighbourhoods();
    for (const char* name : {"humidity", "light", "loc_food", "outside"}) EXPECT_EQ(environment->emitted.count(name), 1U) << name;
    // The light stands at 3@1, so a positive value one cell away shows that the stimulus has
    // spread beyond its own place.
    EXPECT_GT(simulation->placeAt(2, 1)->perceivedIntensity("light"), 0.0F);
}

TEST_F(WorldSimulation, WithoutASpeciesNoSourceIsPut) {
    buildWorld({"H.L"});
    // buildWorld creates no species, and without one there are no classes to make sources from.
    // The call then leaves the places empty although the nest has source codes.
    simulation->installSources();
    EXPECT_TRUE(simulation->placeAt(1, 1)->isEmpty());
    EXPECT_TRUE(simulation->placeAt(3, 1)->isEmpty());
}

TEST_F(WorldSimulation, FoodIsSuppliedAtTheFoodLocationsInTurn) {
    buildKernelWorld({"F.F.F", "....."});
    simulation->buildNeighbourhoods();
    setSimulationVariable("foodPerAgent", 2.0F);
    // The amount is the number of moving agents times foodPerAgent, so with nobody moving it is
    // zero.
    simulation->supplyFood();  // no moving agent yet
    EXPECT_TRUE(scheduler->newAgents.empty());

    TClassDescriptor* worker = makeClass("Worker", "worker");
    for (int i = 0; i < 4; ++i) placeNew(worker, 2, 2)->moving = true;
    // The step takes the four workers out of newAgents. Without it the list read below would mix
    // them with the food.
    scheduler->step();
    simulation->supplyFood();
    std::vector<std::string> at;
    for (TAgent* food : scheduler->newAgents) at.push_back(food->place->name + " " + food->typeName());
    // Four moving agents at 2 each make eight pieces, dealt out one at a time over the three
    // locations: two full rounds and then 1@1 and 3@1. That leaves 3, 3 and 2 pieces on them.
    EXPECT_EQ(at, (std::vector<std::string>{"1@1 food", "3@1 food", "5@1 food", "1@1 food", "3@1 food", "5@1 food",
                                            "1@1 food", "3@1 food"}));
    EXPECT_EQ(simulation->placeAt(1, 1)->agents.size(), 3U);
    EXPECT_EQ(simulation->placeAt(5, 1)->agents.size(), 2U);

    // With moving agents but no food location the supply must do nothing. The step before it
    // empties newAgents of the first delivery, so that anything found there would be new.
    foodLocations.clear();
    scheduler->step();
    simulation->supplyFood();
    EXPECT_TRUE(scheduler->newAgents.empty());
}

TEST_F(WorldSimulation, FeedingTimeAndFoodPerAgentRoundHalvesToEven) {
    buildKernelWorld({"."});
    const struct {
        float value;
        // Halves go to the even neighbour, so 2.5 gives 2 while 3.5 gives 4, and -0.5 gives 0. A
        // plain round away from zero would fail the first and the fourth case.
        int32_t expected;
    } cases[] = {{2.5F, 2}, {3.5F, 4}, {3000.0F, 3000}, {-0.5F, 0}, {1.49F, 1}};
    for (const auto& c : cases) {
        setSimulationVariable("feedingTime", c.value);
        setSimulationVariable("foodPerAgent", c.value);
        EXPECT_EQ(simulation->feedingTime(), c.expected) << c.value;
        EXPECT_EQ(simulation->foodPerAgent(), c.expected) << c.value;
    }
    buildWorld({"."});
    EXPECT_EQ(simulation->feedingTime(), 0);  // the nest editor's simulation has no class
}

TEST_F(WorldSimulation, NestEditsReplacePlacesAndRefreshTheObstaclesAround) {
    buildWorld({"#..", "...", ".#."}, false);
    TAgentsPlace* obstacle = simulation->placeAt(1, 1);
    simulation->makeObstacle(1, 1);
    EXPECT_EQ(simulation->placeAt(1, 1), obstacle);  // already an obstacle: unchanged

    TClassDescriptor* worker = makeClass("Worker", "worker");
    placeNew(worker, 2, 2);
    placeNew(worker, 2, 2);
    // The flags are cleared by hand so that one found set afterwards can only come from the edit
    // at (2, 2).
    static_cast<TObstacle*>(simulation->placeAt(2, 3))->shapeStale = false;
    static_cast<TObstacle*>(simulation->placeAt(1, 1))->shapeStale = false;
    events.lines.clear();
    simulation->makeBlank(2, 2);
    // Blanking an occupied place destroys the agents on it, and each death is announced. The
    // births were cleared from the record just before.
    EXPECT_EQ(events.lines, (std::vector<std::string>{"died worker", "died worker"}));
    EXPECT_TRUE(simulation->placeAt(2, 2)->isEmpty());
    EXPECT_TRUE(static_cast<TObstacle*>(simulation->placeAt(2, 3))->shapeStale);   // south of (2, 2)
    EXPECT_FALSE(static_cast<TObstacle*>(simulation->placeAt(1, 1))->shapeStale);  // diagonal: untouched

    simulation->makeObstacle(2, 2);
    EXPECT_TRUE(simulation->isObstacleAt(2, 2));
    simulation->makeBlank(1, 1);
    EXPECT_FALSE(simulation->isObstacleAt(1, 1));
    simulation->makeBlank(3, 3);  // at the corner: the neighbours outside the nest are skipped
    // An edit outside the nest is ignored and creates no place there.
    simulation->makeObstacle(4, 1);
    EXPECT_EQ(simulation->placeAt(4, 1), nullptr);
    TCodeTable codes{};
    simulation->exportCodes(codes);
    EXPECT_EQ(codes[2][2], 1);
    EXPECT_EQ(codes[1][1], 0);
}

TEST_F(WorldSimulation, AnEditAfterTheNeighbourhoodsLeavesNoStaleNeighbour) {
    buildWorld({"...", "...", "..."});
    EXPECT_EQ(simulation->placeAt(1, 1)->distanceTo(3, 1), 2);
    simulation->makeObstacle(2, 1);
    simulation->makeObstacle(2, 2);
    // Index 2 is the neighbour to the east. The new obstacle drops out of the accessible
    // neighbours but stays among the plain ones, where the entry must point to the replacement and
    // not to the place it replaced.
    EXPECT_EQ(simulation->placeAt(1, 1)->accessibleNeighbours[2], nullptr);
    EXPECT_EQ(simulation->placeAt(1, 1)->neighbours[2], simulation->placeAt(2, 1));
    // Diagonal steps count as one: (1, 2), (2, 3), (3, 2), (3, 1) makes four. A distance of 2 here
    // would mean that the value found before the edit was still in use.
    EXPECT_EQ(simulation->placeAt(1, 1)->distanceTo(3, 1), 4);  // around through (2, 3)
    EXPECT_EQ(simulation->placeAt(2, 1)->accessibleNeighbours[2], simulation->placeAt(3, 1));
}

TEST_F(WorldSimulation, ClearingTheAgentsEmptiesTheWorldAndKeepsItsHooks) {
    buildKernelWorld({"L..", "..."});
    simulation->installSources();
    simulation->buildNeighbourhoods();
    TClassDescriptor* worker = makeClass("Worker", "worker");
    placeNew(worker, 2, 2);
    int runs = 0;
    scheduler->registerHook(1, "Every cycle", [&] { ++runs; });
    scheduler->step();
    simulation->clearAgents();
    for (int32_t x = 1; x <= 3; ++x) {
        for (int32_t y = 1; y <= 2; ++y) EXPECT_TRUE(simulation->placeAt(x, y)->isEmpty());
    }
    EXPECT_TRUE(environment->emitted.empty());
    EXPECT_TRUE(scheduler->activeAgents.empty());
    EXPECT_EQ(cycleCount, 0);
    // Clearing keeps the neighbourhoods, so the world can be filled and run again without building
    // them anew.
    EXPECT_TRUE(simulation->placesReady);
    scheduler->step();
    // One run came before the clearing and one after it: the hook survives although the agents and
    // the cycle count do not.
    EXPECT_EQ(runs, 2);
}

TEST_F(WorldSimulation, DestroyingTheSimulationDestroysItsAgentsSchedulerAndEnvironment) {
    buildWorld({".."});
    placeNew(makeClass("Worker", "worker"), 1, 1);
    events.lines.clear();
    simulation.reset();
    EXPECT_EQ(events.lines, (std::vector<std::string>{"died worker"}));
    EXPECT_FALSE(scheduler);
    EXPECT_FALSE(environment);
    // A new simulation replaces an old one.
    buildWorld({".."});
    placeNew(makeClass("Worker", "worker"), 1, 1);
    // The new simulation is constructed before the assignment destroys the old one. The old
    // destructor therefore runs when the globals already belong to the new simulation, and must
    // leave that scheduler and environment alone.
    simulation = std::make_unique<TSimulation>(nullptr, nestCodes);
    ASSERT_TRUE(environment);
    EXPECT_TRUE(simulation->placeAt(1, 1)->isEmpty());
    EXPECT_EQ(scheduler->newAgents.size(), 0U);
}

// ------------------------------------------------------------------------------------------------ run loop

class WorldRunLoop : public TWorldTest {
protected:
    // The order matters: the base resets the display and the events, and buildWorld then creates
    // the scheduler that the hook below is registered with. Each callback records itself in calls,
    // which turns an iteration into a readable sequence.
    void SetUp() override {
        TWorldTest::SetUp();
        buildWorld({"."});
        loop.refreshGraphics = [this] { calls.push_back("graphics"); };
        loop.clearEvents = [this] { calls.push_back("events"); };
        loop.refreshInspector = [this] { calls.push_back("inspector"); };
        loop.showTime = [this](int32_t c, int32_t h, int32_t d) {
            calls.push_back("time " + std::to_string(c) + " " + std::to_string(h) + "h " + std::to_string(d) + "d");
        };
        loop.showFrame = [this](int32_t frame) { calls.push_back("frame " + std::to_string(frame)); };
        // The count has already gone up when hooks run, so the first step is recorded as "step 1".
        scheduler->registerHook(1, "step", [this] { calls.push_back("step " + std::to_string(cycleCount)); });
        loop.processEvents = [this] {
            calls.push_back("events processed");
            if (--iterationsLeft <= 0) simulation->paused = true;
        };
    }
    // Runs the loop for n iterations (a Pause in the events of the last one).
    std::vector<std::string> run(int n) {
        calls.clear();
        iterationsLeft = n;
        // The simulation is paused after construction and again at the end of each run, so runLoop
        // itself has to lift the pause for these iterations to happen.
        runLoop(loop);
        return calls;
    }
    TRunLoop loop;
    std::vector<std::string> calls;
    int iterationsLeft = 0;
};

TEST_F(WorldRunLoop, EverythingIsRefreshedInTheFirstIterationAtCycleZero) {
    // Zero is a multiple of every interval, so each refresh is due at once. In the second run the
    // counts are 1 and 2, and nothing but the step and the events is left.
    EXPECT_EQ(run(1), (std::vector<std::string>{"graphics", "events", "inspector", "time 0 0h 0d", "step 1",
                                                "events processed"}));
    EXPECT_TRUE(simulation->paused);
    EXPECT_EQ(run(2), (std::vector<std::string>{"step 2", "events processed", "step 3", "events processed"}));
    EXPECT_EQ(cycleCount, 3);  // Start goes on from the cycle it stopped at
}

TEST_F(WorldRunLoop, RefreshesRunAtTheirIntervalsOfTheCountBeforeTheStep) {
    loop.graphicsInterval = 3;
    loop.inspectorInterval = 0;  // max(1, T): every iteration
    loop.inspectorUpdating = true;
    std::vector<std::string> seen = run(7);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "graphics"), 3);  // before cycles 1, 4, 7 (counts 0, 3, 6)
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "inspector"), 7);
    loop.graphicsInterval = -4;
    loop.inspectorUpdating = false;
    seen = run(3);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "graphics"), 3);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "inspector"), 0);
    loop.graphicsUpdating = false;
    seen = run(3);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "graphics"), 0);
}

TEST_F(WorldRunLoop, TheTimeShowsCyclesHoursAndDaysEveryTwoHundredCycles) {
    loop.graphicsUpdating = false;
    loop.inspectorUpdating = false;
    const struct {
        int32_t cycle;
        // Null means that no time is due. A day is 12000 cycles and an hour 500: 24600 is two days
        // and 600 cycles, shown as 1h 2d, while 12400 is one day and 400 cycles, still 0h.
        const char* shown;
    } cases[] = {{12000, "time 12000 0h 1d"}, {11999, nullptr}, {12400, "time 12400 0h 1d"}, {24600, "time 24600 1h 2d"},
                 {1000, "time 1000 2h 0d"}};
    for (const auto& c : cases) {
        cycleCount = c.cycle;
        std::vector<std::string> seen = run(1);
        if (c.shown != nullptr) {
            EXPECT_EQ(seen[0], c.shown);
        } else {
            EXPECT_EQ(seen[0], "step " + std::to_string(c.cycle + 1));
        }
    }
    cycleCount = 50000;
    // At 50000 the clearing of the events is due as well and comes before the time. At the
    // multiples of 200 tried above the time came first.
    EXPECT_EQ(run(1)[0], "events");
}

TEST_F(WorldRunLoop, WithoutTheTimeTheStartButtonsPictureAdvances) {
    loop.timeShowing = false;
    loop.graphicsUpdating = false;
    loop.inspectorUpdating = false;
    std::vector<std::string> frames;
    for (int i = 1; i <= 5; ++i) {
        cycleCount = 200 * i;
        for (const std::string& call : run(1)) {
            if (call.rfind("frame", 0) == 0) frames.push_back(call);
        }
    }
    // The picture number runs through 0 to 3: 200 shows 1, 800 is the fourth and shows 0, and 1000
    // begins again with 1.
    EXPECT_EQ(frames, (std::vector<std::string>{"frame 1", "frame 2", "frame 3", "frame 0", "frame 1"}));
}

TEST_F(WorldRunLoop, AnErrorInAnIterationIsDiscardedAndTheEventsAreStillProcessed) {
    loop.graphicsUpdating = false;
    loop.inspectorUpdating = false;
    scheduler->registerHook(2, "broken", [] { throw std::runtime_error("broken hook"); });
    bool failed = false;
    loop.showTime = [this, &failed](int32_t c, int32_t h, int32_t d) {
        if (!failed) {
            failed = true;
            throw std::runtime_error("broken display");
        }
        calls.push_back("time " + std::to_string(c) + " " + std::to_string(h) + "h " + std::to_string(d) + "d");
    };
    std::vector<std::string> seen = run(4);
    // Iteration one stops at the failing display, so cycle 0 is tried again in the second, this
    // time with its time shown. The hook that throws in cycle 2 does not undo that cycle, and the
    // loop goes on to step 3.
    EXPECT_EQ(seen, (std::vector<std::string>{"events", "events processed", "events", "time 0 0h 0d", "step 1",
                                              "events processed", "step 2", "events processed", "step 3",
                                              "events processed"}));
    EXPECT_EQ(cycleCount, 3);  // the iteration whose display failed did not step
}

TEST_F(WorldRunLoop, AFileThatCannotBeWrittenOrMemoryRunningOutPausesTheLoopAndIsToldOnce) {
    loop.graphicsUpdating = false;
    loop.inspectorUpdating = false;
    // A callback that is not set is skipped, even in the first iteration where the time is due.
    loop.showTime = nullptr;
    std::vector<std::string> told;
    loop.stopped = [&told](const std::string& message) { told.push_back(message); };
    bool memory = false;
    scheduler->registerHook(3, "saving", [&memory] {
        if (memory) throw std::bad_alloc();
        throw EInOutError("EXP/x/simul001.exp", "cannot write: no space left on device");
    });
    // Ten iterations are allowed but the hook throws in cycle 3, which ends the run. The events of
    // that last iteration are still processed.
    EXPECT_EQ(run(10), (std::vector<std::string>{"events", "step 1", "events processed", "step 2", "events processed",
                                                 "step 3", "events processed"}));
    EXPECT_TRUE(simulation->paused);
    EXPECT_EQ(told, std::vector<std::string>{"EXP/x/simul001.exp: cannot write: no space left on device"});
    memory = true;
    told.clear();
    run(10);
    EXPECT_EQ(cycleCount, 6);
    // The second run goes on from cycle 3 and meets the hook again in cycle 6. This error carries
    // no file, so the message names the cycle instead.
    EXPECT_EQ(told, std::vector<std::string>{"out of memory while running cycle 6"});
}

TEST_F(WorldRunLoop, TheLoopEndsWhenTheSimulationGoesAway) {
    // This replaces the callback that counts iterations, so no pause ends the loop. It has to
    // notice after the events that the global simulation is gone.
    loop.processEvents = [] { simulation.reset(); };
    runLoop(loop);
    EXPECT_FALSE(simulation);
    runLoop(loop);  // nothing to run
}

}  // namespace
