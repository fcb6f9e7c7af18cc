// Places: agents standing on them, their emissions, the agents found by type and by emission, nest codes,
// obstacle shapes and drawing.

#include <algorithm>
#include <set>

#include "kernel/simulation_fixture.h"

using namespace worldtest;

namespace {

// Builds small nests from rows of text, sends test agents from place to place with setPlace() and
// checks both records of where they are: the agents a place owns, with its lookups by type, and
// the emissions listed by name in `environment`. A step has to change the two together and keep
// their order. Emissions start once the neighbourhoods exist, which buildWorld() sees to unless
// told not to, and perceived values are kept for a cycle, so some tests advance `cycleCount`
// before asking again. Drawing is checked through a canvas that writes down its calls as text.
struct TRecordingCanvas : TCanvas {
    std::vector<std::string> calls;
    void fillRect(const TRect& rect, TColour colour) override {
        // One call becomes one line of left, top, right, bottom and colour, such as "fill
        // 10,0,20,10 16777215", so a test can compare whole sequences.
        calls.push_back("fill " + std::to_string(rect.left) + "," + std::to_string(rect.top) + "," +
                        std::to_string(rect.right) + "," + std::to_string(rect.bottom) + " " + std::to_string(colour));
    }
    void drawBitmap(const TBitmap&, int x, int y, TColour) override {
        calls.push_back("bitmap " + std::to_string(x) + "," + std::to_string(y));
    }
};

class WorldPlace : public TWorldTest {};

TEST_F(WorldPlace, AnAgentEntersAndLeavesThroughSetPlaceAndThePlaceOwnsIt) {
    buildWorld({"...", "..."});
    TClassDescriptor* worker = makeClass("Worker", "worker");
    addFixedStimulus(worker, "odour", 3.0F);
    TAgentPtr owner;
    // The new agent belongs to `owner` until a place takes it; the plain pointer serves for
    // checking afterwards.
    TTestAgent* agent = newAgent(worker, owner);
    TAgentsPlace* a = simulation->placeAt(1, 1);
    TAgentsPlace* b = simulation->placeAt(3, 2);

    // setPlace() returns the agent's ownership when no place holds it, so an empty result means
    // that the move succeeded.
    EXPECT_FALSE(agent->setPlace(a, std::move(owner)));  // the place took it
    EXPECT_EQ(agent->place, a);
    ASSERT_EQ(a->agents.size(), 1U);
    ASSERT_NE(a->stimuliHere("odour"), nullptr);

    // No owner is passed, since the agent already belongs to a place, which hands it on to the
    // next.
    EXPECT_FALSE(agent->setPlace(b));
    EXPECT_TRUE(a->isEmpty());
    EXPECT_EQ(a->stimuliHere("odour"), nullptr);  // withdrawn where it left
    ASSERT_NE(b->stimuliHere("odour"), nullptr);
    EXPECT_EQ((*b->stimuliHere("odour"))[0].emitter, agent);

    // Leaving for no place gives ownership to the caller. The result must be kept, or the agent
    // would be destroyed before the checks below.
    TAgentPtr back = agent->setPlace(nullptr);
    EXPECT_EQ(back.get(), agent);
    EXPECT_EQ(agent->place, nullptr);
    EXPECT_TRUE(b->isEmpty());
    // Once its last emission is withdrawn, the name itself disappears from the registry; no empty
    // entry stays behind.
    EXPECT_EQ(environment->emitted.count("odour"), 0U);
}

TEST_F(WorldPlace, AStepKeepsTheOrderOfAgentsAndEmissionsAndTheClassesOfBothPlaces) {
    buildWorld({"..."});
    TClassDescriptor* worker = makeClass("Worker", "worker");
    addFixedStimulus(worker, "odour", 3.0F);
    TClassDescriptor* nurse = makeClass("Nurse", "nurse");
    addFixedStimulus(nurse, "odour", 2.0F);
    TClassDescriptor* guard = makeClass("Guard", "guard");
    // The order of placing is the order expected in the lists. The guard emits nothing, so it
    // appears among the agents but not among the emitters.
    TTestAgent* first = placeNew(worker, 1, 1);
    TTestAgent* middle = placeNew(nurse, 1, 1);
    TTestAgent* third = placeNew(worker, 1, 1);
    TTestAgent* watch = placeNew(guard, 1, 1);
    TAgentsPlace* a = simulation->placeAt(1, 1);
    TAgentsPlace* b = simulation->placeAt(2, 1);
    auto standing = [](const TAgentsPlace* place) {
        TAgentRefs refs;
        for (const TAgentPtr& agent : place->agents) refs.push_back(agent.get());
        return refs;
    };
    auto emitters = [](const TAgentsPlace* place) {
        TAgentRefs refs;
        // A place without emissions of the name has no list at all, which is read here as no
        // emitters.
        if (const TStimulusCopies* list = place->stimuliHere("odour")) {
            for (const TStimulus& copy : *list) refs.push_back(copy.emitter);
        }
        return refs;
    };

    EXPECT_FALSE(middle->setPlace(b));  // from the middle of both lists
    EXPECT_EQ(middle->place, b);
    // Taking one out closes the gap without reordering: the last agent is not moved into the free
    // position.
    EXPECT_EQ(standing(a), (TAgentRefs{first, third, watch}));
    EXPECT_EQ(emitters(a), (TAgentRefs{first, third}));
    EXPECT_EQ(emitters(b), (TAgentRefs{middle}));
    EXPECT_FALSE(a->hasAgentOfType("nurse"));
    EXPECT_TRUE(a->hasAgentOfType("guard"));
    EXPECT_TRUE(b->hasAgentLike(*middle));
    EXPECT_FALSE(b->hasAgentLike(*first));

    third->setPlace(b);  // from the end of both lists
    // After this the other place holds middle, third, first, in the order of arrival.
    first->setPlace(b);  // the last worker leaves
    EXPECT_EQ(standing(a), (TAgentRefs{watch}));
    EXPECT_EQ(a->stimuliHere("odour"), nullptr);
    // The question is about the class and not the individual: it is false because no worker is
    // left there.
    EXPECT_FALSE(a->hasAgentLike(*third));
    EXPECT_TRUE(a->hasAgentLike(*watch));
    EXPECT_EQ(a->agentOfType("guard"), watch);

    // Stepping onto its own place counts as leaving and arriving, so middle, third, first becomes
    // third, first, middle in both lists.
    middle->setPlace(b);  // onto its own place: last again
    EXPECT_EQ(standing(b), (TAgentRefs{third, first, middle}));
    EXPECT_EQ(emitters(b), (TAgentRefs{third, first, middle}));
    EXPECT_EQ(b->agentsOfType("worker"), (TAgentRefs{third, first}));
    EXPECT_EQ(environment->stimuliAt("odour", *b)->front().place, b);

    watch->setPlace(b);
    EXPECT_FALSE(a->hasAgentLike(*watch));
    EXPECT_EQ(a->agentOfType("guard"), nullptr);
    EXPECT_EQ(b->agentOfType("guard"), watch);
    // The registry now knows one place for the name; the first place left no empty list behind.
    EXPECT_EQ(environment->emitted["odour"].size(), 1U);
}

TEST_F(WorldPlace, AnAgentAloneStepsOntoAnEmptyPlaceWithItsOneCopy) {
    buildWorld({"....."});
    TClassDescriptor* worker = makeClass("Worker", "worker");
    addFixedStimulus(worker, "odour", 3.0F);
    TClassDescriptor* loud = makeClass("Loud", "loud");
    addFixedStimulus(loud, "ODOUR", 2.0F);
    TTestAgent* shout = placeNew(loud, 5, 1);
    TTestAgent* walker = placeNew(worker, 1, 1);
    TAgentsPlace* a = simulation->placeAt(1, 1);
    TAgentsPlace* b = simulation->placeAt(2, 1);
    auto spellings = [] {
        std::vector<std::string> names;
        environment->forEachEmission([&names](const std::string& name, TPlace&, TStimulusCopies&) { names.push_back(name); });
        return names;
    };
    // Names are matched without regard to case, and the spelling that was emitted first is
    // reported for both places.
    EXPECT_EQ(spellings(), (std::vector<std::string>{"ODOUR", "ODOUR"}));
    // The first spelling stays while the name has places; the walker's step leaves it none for a moment.
    TAgentPtr away = shout->setPlace(nullptr);
    EXPECT_EQ(spellings(), (std::vector<std::string>{"ODOUR"}));

    // The step falls in a later cycle than the placing, so the copy can be checked for carrying
    // the stamp of the agent's own stimulus.
    ++cycleCount;
    EXPECT_FALSE(walker->setPlace(b));
    EXPECT_EQ(a->stimuliHere("odour"), nullptr);
    const TStimulusCopies* there = b->stimuliHere("odour");
    ASSERT_NE(there, nullptr);
    ASSERT_EQ(there->size(), 1U);
    const TStimulus& copy = there->front();
    EXPECT_EQ(copy.emitter, walker);
    EXPECT_EQ(copy.place, b);
    EXPECT_EQ(copy.descriptor, walker->externalStimuli.front()->descriptor);
    EXPECT_EQ(copy.intensity, 3.0F);
    EXPECT_EQ(copy.stampCycle, walker->externalStimuli.front()->stampCycle);
    EXPECT_FALSE(copy.isLive);
    EXPECT_EQ(environment->emitted["odour"].size(), 1U);
    // The walker's was the last copy, so the name was forgotten when it left and taken up again in
    // the walker's own spelling.
    EXPECT_EQ(spellings(), (std::vector<std::string>{"odour"}));
    // From x = 2 to x = 4 the intensity of 3 loses 1 at each of two steps: 3 - 2 = 1.
    EXPECT_EQ(simulation->placeAt(4, 1)->perceivedIntensity("odour"), 1.0F);

    // And back, onto the place it left: its own list there serves again.
    EXPECT_FALSE(walker->setPlace(a));
    EXPECT_EQ(b->stimuliHere("odour"), nullptr);
    ASSERT_NE(a->stimuliHere("odour"), nullptr);
    EXPECT_EQ(a->stimuliHere("odour")->front().place, a);
    // Perception was already worked out in this cycle, so without a new one the values from before
    // the step back could still be found.
    ++cycleCount;  // the next cache
    // From x = 1 the distance to x = 4 is three steps and 3 - 3 = 0; at x = 3 it is two, which
    // leaves 1.
    EXPECT_EQ(simulation->placeAt(4, 1)->perceivedIntensity("odour"), 0.0F);
    EXPECT_EQ(simulation->placeAt(3, 1)->perceivedIntensity("odour"), 1.0F);
}

TEST_F(WorldPlace, AStepBeforeTheNeighbourhoodsEmitsNothingUntilTheyAreBuilt) {
    // The second argument leaves the neighbourhoods unbuilt, so that the agent can be placed and
    // moved before emissions are possible.
    buildWorld({"..."}, false);
    TClassDescriptor* worker = makeClass("Worker", "worker");
    addFixedStimulus(worker, "odour", 3.0F);
    TTestAgent* agent = placeNew(worker, 1, 1);
    EXPECT_FALSE(agent->setPlace(simulation->placeAt(3, 1)));
    EXPECT_EQ(environment->emitted.count("odour"), 0U);
    // Building them makes the agents emit from where they stand now. The place left earlier gets
    // nothing and the new one gets a single copy.
    simulation->buildNeighbourhoods();
    EXPECT_EQ(simulation->placeAt(1, 1)->stimuliHere("odour"), nullptr);
    ASSERT_NE(simulation->placeAt(3, 1)->stimuliHere("odour"), nullptr);
    EXPECT_EQ(simulation->placeAt(3, 1)->stimuliHere("odour")->size(), 1U);
}

TEST_F(WorldPlace, ObstaclesRefuseAgentsAndStimuliWaitForTheNeighbourhoods) {
    buildWorld({".#"}, false);
    TClassDescriptor* worker = makeClass("Worker", "worker");
    addFixedStimulus(worker, "odour", 3.0F);
    TAgentPtr owner;
    TTestAgent* agent = newAgent(worker, owner);

    // An obstacle returns the ownership it was offered and changes nothing, so the same agent can
    // be offered to another place below.
    TAgentPtr refused = agent->setPlace(simulation->placeAt(2, 1), std::move(owner));
    EXPECT_EQ(refused.get(), agent);
    EXPECT_EQ(agent->place, nullptr);
    EXPECT_TRUE(simulation->placeAt(2, 1)->isEmpty());

    agent->setPlace(simulation->placeAt(1, 1), std::move(refused));
    EXPECT_EQ(environment->emitted.count("odour"), 0U);  // not ready: silent
    simulation->buildNeighbourhoods();
    EXPECT_EQ(environment->emitted.count("odour"), 1U);
}

TEST_F(WorldPlace, AgentsFoundByTypeAndByWhatTheyEmit) {
    buildWorld({"..."});
    TClassDescriptor* larva = makeClass("Larva", "larva");
    addFixedStimulus(larva, "hunger", 2.0F);
    // This class has the type "Larva", which differs from "larva" only in case, and stands between
    // the two others: lookups by type must tell them apart.
    TClassDescriptor* other = makeClass("Larva2", "Larva");
    TTestAgent* first = placeNew(larva, 1, 1);
    placeNew(other, 1, 1);
    TTestAgent* third = placeNew(larva, 1, 1);
    TAgentsPlace* here = simulation->placeAt(1, 1);

    EXPECT_EQ(here->agentOfType("larva"), first);  // exact, with case
    EXPECT_EQ(here->agentsOfType("larva"), (TAgentRefs{first, third}));
    EXPECT_TRUE(here->hasAgentOfType("Larva"));
    EXPECT_FALSE(here->hasAgentOfType("LARVA"));

    EXPECT_EQ(here->livingEmittersHere("hunger"), (TAgentRefs{first, third}));
    // Death is only marked here, so the agent's copy stays in the place's list and the lookup has
    // to leave it out by itself.
    third->dead = true;
    EXPECT_EQ(here->livingEmittersHere("hunger"), (TAgentRefs{first}));
    EXPECT_EQ(here->emittersHere("hunger", 10), (TAgentRefs{first, third}));  // dead or not
    // A name that nobody emits gives an empty list, not an error.
    EXPECT_TRUE(here->livingEmittersHere("nothing").empty());
}

TEST_F(WorldPlace, EmittersHereAreCutAtRandomToTheLimit) {
    buildWorld({"."});
    TClassDescriptor* brood = makeClass("Brood", "brood");
    addFixedStimulus(brood, "brood", 1.0F);
    TAgentRefs all;
    for (int i = 0; i < 5; ++i) all.push_back(placeNew(brood, 1, 1));
    TAgentsPlace* here = simulation->placeAt(1, 1);

    // A limit equal to the number of emitters or above it cuts nothing, and they come in the order
    // of placing.
    EXPECT_EQ(here->emittersHere("brood", 5), all);
    EXPECT_EQ(here->emittersHere("brood", 9), all);
    std::set<TAgentRefs> seen;
    for (int round = 0; round < 40; ++round) {
        TAgentRefs two = here->emittersHere("brood", 2);
        ASSERT_EQ(two.size(), 2U);
        auto firstAt = std::find(all.begin(), all.end(), two[0]);
        auto secondAt = std::find(all.begin(), all.end(), two[1]);
        // The strict comparison also rules out the same agent being chosen twice.
        ASSERT_TRUE(firstAt < secondAt);  // still in their order
        seen.insert(two);
    }
    // Five emitters form ten pairs. A fixed choice would show one of them in forty rounds, so more
    // than three proves that it varies.
    EXPECT_GT(seen.size(), 3U);  // chosen at random
    EXPECT_TRUE(here->emittersHere("brood", 0).empty());
    // A negative limit is treated like zero.
    EXPECT_TRUE(here->emittersHere("brood", -3).empty());
}

TEST_F(WorldPlace, PlaceCodesFollowTheSourcesStandingThere) {
    buildWorld({".....#"});
    const struct {
        std::vector<std::string> types;
        int32_t code;
    } cases[] = {
        {{}, 0},
        {{"light", "humidity"}, 3},
        {{"loc_food", "outside"}, 4},
        {{"outside", "light"}, 2},
        {{"outside", "worker"}, 5},
    };
    int32_t x = 1;
    for (const auto& c : cases) {
        // Each case has a column of its own, the five open places from left to right, so the cases
        // cannot disturb one another.
        for (const std::string& type : c.types) placeNew(makeClass("C" + type, type), x, 1);
        EXPECT_EQ(simulation->placeAt(x, 1)->placeCode(), c.code) << x;
        ++x;
    }
    EXPECT_EQ(simulation->placeAt(6, 1)->placeCode(), 1);
}

TEST_F(WorldPlace, ObstacleShapesJoinTheirOrthogonalNeighbours) {
    buildWorld({"...#.", "..##.", "....#", "...#."});
    // The place must be an obstacle, as the cast is not checked. The shape is worked out anew
    // before it is read, from the nest as it stands at the call.
    auto shapeAt = [](int32_t x, int32_t y) {
        auto* obstacle = static_cast<TObstacle*>(simulation->placeAt(x, y));
        obstacle->updateShape();
        return obstacle->shape;
    };
    EXPECT_EQ(shapeAt(5, 3), 1);                    // alone (diagonal ones do not count)
    // The shape is 1 plus a weight for each side that has an obstacle: east 1, west 2, south 4,
    // north 8. It thus runs from 1 to 16.
    EXPECT_EQ(shapeAt(3, 2), 1 + 1);                // east
    EXPECT_EQ(shapeAt(4, 2), 8 + 2 + 1);            // north and west
    EXPECT_EQ(shapeAt(4, 1), 4 + 1);                // south; the nest's edge counts as no obstacle
    buildWorld({"###", "#.#", "###"});
    static_cast<TObstacle*>(simulation->placeAt(2, 1))->updateShape();
    // The middle of the ring is open, so the obstacle above it has no neighbour to the south.
    EXPECT_EQ(static_cast<TObstacle*>(simulation->placeAt(2, 1))->shape, 2 + 1 + 1);  // west and east
    buildWorld({".#.", "###", ".#."});
    static_cast<TObstacle*>(simulation->placeAt(2, 2))->updateShape();
    // With neighbours on all four sides the sum is 8 + 4 + 2 + 1 + 1 = 16, the largest shape.
    EXPECT_EQ(static_cast<TObstacle*>(simulation->placeAt(2, 2))->shape, 16);
    buildWorld({"#.", "##"});
    EXPECT_EQ(shapeAt(1, 2), 8 + 1 + 1);  // north and east: 10
}

TEST_F(WorldPlace, PlacesDrawOnlyWhileTheDisplayIsOnAndHasACanvas) {
    // Set before the nest is built, so that the rectangles checked below have this size: the
    // second column runs from 10 to 20.
    displayManager.cellSize = 10;
    buildWorld({"..", ".."});
    TRecordingCanvas canvas;
    TAgentsPlace* place = simulation->placeAt(2, 1);
    EXPECT_EQ(place->rect.left, 10);
    EXPECT_EQ(place->rect.top, 0);
    EXPECT_EQ(place->rect.right, 20);
    EXPECT_EQ(place->rect.bottom, 10);

    // Without a canvas draw() must simply do nothing.
    place->draw();
    displayManager.canvas = &canvas;
    place->draw();
    EXPECT_TRUE(canvas.calls.empty());  // the simulation switched the display off
    displayManager.displayOn = true;
    place->draw();
    EXPECT_EQ(canvas.calls, (std::vector<std::string>{"fill 10,0,20,10 16777215"}));
    displayManager.canvas = nullptr;
    place->draw();
    // The earlier call is still the only one: with the display on, a missing canvas again keeps
    // draw() silent.
    EXPECT_EQ(canvas.calls.size(), 1U);

    // A step repaints the place left.
    TTestAgent* agent = placeNew(makeClass("Worker", "worker"), 1, 1);
    displayManager.canvas = &canvas;
    canvas.calls.clear();
    agent->setPlace(place);
    // The rectangle is that of the place at (1, 1). The place entered is not painted by the step
    // itself.
    EXPECT_EQ(canvas.calls, (std::vector<std::string>{"fill 0,0,10,10 16777215"}));
}

}  // namespace
