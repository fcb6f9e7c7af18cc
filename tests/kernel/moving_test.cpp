// Moving agents: stepping ("move", "follow") with their heading, waiting and task counts; carrying ("carry",
// "carryOne", "putDown"); carried agents; numbers.

#include <memory>
#include <set>

#include "kernel/colony_fixture.h"

namespace {

using namespace colonytest;

// Builds small nests from rows of text, places agents of the species in "living.spc" on them and
// checks what one primitive or a few cycles do to them. Most tests hand a primitive as text
// straight to one agent with run(), so no cycle passes and the place, heading, wait and result can
// be read at once; the others let the scheduler work through steps(). Moves are random, so those
// tests repeat from a fixed start and compare the set of outcomes. Carrying is followed from both
// ends, since a load leaves its place, belongs to its carrier and yet stays scheduled.
class MovingTest : public TColonyTest {
protected:
    void SetUp() override {
        TColonyTest::SetUp();
        readSpecies("living.spc");
    }

    // Places are numbered from 1, so (0, 0) stands for an agent without a place, such as a carried
    // one, and cannot be mistaken for a real position.
    static std::pair<int32_t, int32_t> at(const TAgent& agent) {
        return agent.place != nullptr ? std::make_pair(agent.place->x, agent.place->y) : std::make_pair(0, 0);
    }
    // Puts the agent back on (x, y) facing `angle`, without waiting.
    static void reset(TMovingAgent& agent, int32_t x, int32_t y, uint8_t angle) {
        // The agent must already stand somewhere, because no owner is handed over here. Clearing
        // the wait lets the next check tell a wait newly set by a step from one left by the step
        // before.
        agent.setPlace(&placeAt(x, y));
        agent.angle = angle;
        agent.wait = 0;
    }
    // The direction from (x, y) to the agent's place.
    static int directionTo(const TAgent& agent, int32_t x, int32_t y) {
        // The result is an index into `directions`, comparable with `angle`. An agent that has not
        // moved matches none of the eight neighbours and gives -1. The agent needs a place, as it
        // is dereferenced without a check.
        for (int k = 0; k < 8; ++k) {
            if (agent.place->x == x + directions[k].dx && agent.place->y == y + directions[k].dy) return k;
        }
        return -1;
    }
};

TEST_F(MovingTest, MoveStepsToOneOfThePlacesAheadAndFacesIt) {
    buildWorld({".....", ".....", "....."});
    // (3, 2) is the middle of a nest five wide and three high, so all eight neighbours exist and
    // the edge cannot narrow the choice.
    auto* worker = placeNew<TMovingAgent>("Worker", 3, 2);
    std::set<int> reached;
    // Forty rounds make a missed direction very unlikely: were the three equally likely, one of
    // them would stay unseen about three times in ten million runs.
    for (int i = 0; i < 40; ++i) {
        reset(*worker, 3, 2, 0);
        EXPECT_EQ(run(*worker, "move()"), doSuccess);
        int direction = directionTo(*worker, 3, 2);
        // Headings run from 0 to 7 and wrap around, so the neighbours of heading 0 are 7 and 1.
        EXPECT_TRUE(direction == 7 || direction == 0 || direction == 1) << direction;
        EXPECT_EQ(worker->angle, direction);
        EXPECT_EQ(worker->wait, 3);
        reached.insert(direction);
    }
    // Equality of the sets demands that each of the three directions was taken at least once,
    // which the check within the loop cannot show.
    EXPECT_EQ(reached, (std::set<int>{0, 1, 7}));
}

TEST_F(MovingTest, MoveTurnsAsideWhenTheWayAheadHoldsItsOwnTypeAndStaysWhenAllIsTaken) {
    buildWorld({".....", ".....", ".....", ".....", "....."});
    auto* worker = placeNew<TMovingAgent>("Worker", 3, 3);
    // With heading 2 the places ahead are 1, 2 and 3. Filling these with workers leaves the other
    // five directions as the places to turn to.
    for (int k : {1, 2, 3}) placeNew("Worker", 3 + directions[k].dx, 3 + directions[k].dy);
    placeNew("Larva", 3 + directions[5].dx, 3 + directions[5].dy);  // another type does not block
    std::set<int> reached;
    for (int i = 0; i < 60; ++i) {
        reset(*worker, 3, 3, 2);
        EXPECT_EQ(run(*worker, "move()"), doSuccess);
        int direction = directionTo(*worker, 3, 3);
        EXPECT_TRUE(direction == 4 || direction == 5 || direction == 6 || direction == 7 || direction == 0) << direction;
        reached.insert(direction);
    }
    // Direction 5 belongs to the set although the larva stands there: what blocks is an agent of
    // the mover's own type, not a place that is merely occupied.
    EXPECT_EQ(reached, (std::set<int>{0, 4, 5, 6, 7}));

    // Now all eight neighbours hold a worker, direction 5 beside its larva. The moving worker may
    // still stand on one of them after the last round, so it is put back to the middle afterwards.
    for (int k : {0, 4, 5, 6, 7}) placeNew("Worker", 3 + directions[k].dx, 3 + directions[k].dy);
    reset(*worker, 3, 3, 2);
    // Having nowhere to go is not a failure: move() still succeeds, but the agent keeps its place
    // and no wait is charged.
    EXPECT_EQ(run(*worker, "move()"), doSuccess);
    EXPECT_EQ(at(*worker), std::make_pair(3, 3));
    EXPECT_EQ(worker->wait, 0);
}

TEST_F(MovingTest, ARepeatedMoveStepsOnceEveryFourCyclesAndCountsFourCyclesAStep) {
    buildWorld({".........", ".........", ".........", ".........", ".........", ".........", "........."});
    auto* walker = placeNew<TMovingAgent>("Walker", 5, 4);
    std::vector<int32_t> stepCycles;
    auto last = at(*walker);
    // Seventeen cycles end just before the fifth step, due in cycle 18, so the count below covers
    // four whole periods, cycles 2 to 17.
    for (int32_t cycle = 1; cycle <= 17; ++cycle) {
        steps(1);
        // A step ends on another place, so a change of position is enough to recognise it.
        if (at(*walker) != last) stepCycles.push_back(cycle);
        last = at(*walker);
    }
    // Admitted at the end of cycle 1, it steps in cycle 2 and then after each three cycles of waiting.
    EXPECT_EQ(stepCycles, (std::vector<int32_t>{2, 6, 10, 14}));
    // Four steps of four cycles each, one for the step and three for the wait: 4 * 4 = 16. Cycle 1
    // is not counted, because the agent was not yet active in it.
    EXPECT_EQ(walker->taskCount("default"), 16);
    EXPECT_EQ(walker->taskCounts(), TStringList{"default=16"});
    walker->resetTaskCounts();
    EXPECT_EQ(walker->taskCount("default"), 0);
}

TEST_F(MovingTest, TaskCountsAddToTheLineOfTheTaskWithoutRegardToCaseAndWriteTheSumPlainly) {
    buildWorld({"..."});
    auto* walker = placeNew<TMovingAgent>("Walker", 2, 1);
    struct Case {
        TStringList before;
        std::string task;
        int32_t n;
        TStringList after;
    };
    // The name of a line ends at its first '=' and the rest is read as a number. So "default=007"
    // plus 1 becomes 8, "$10" is read as hexadecimal 16 and becomes 17, and "a=b=3" is a line of
    // "a" whose value "b=3" counts as 0, giving "a=1". For the same reason a task called "a=b"
    // finds no line, not even its own, and is appended again.
    const std::vector<Case> cases = {
        {{}, "brood", 3, {"brood=3"}},
        {{"default=9"}, "default", 1, {"default=10"}},
        {{"default=999999999"}, "default", 3, {"default=1000000002"}},
        {{"Default=5", "brood=2"}, "brood", 3, {"Default=5", "brood=5"}},
        {{"Default=5"}, "DEFAULT", 1, {"Default=6"}},
        {{"default=007"}, "default", 1, {"default=8"}},
        {{"default=0"}, "default", 12, {"default=12"}},
        {{"default=$10"}, "default", 1, {"default=17"}},
        {{"a=b=3", "a=1"}, "a", 1, {"a=1", "a=1"}},
        {{"a=b=3"}, "a=b", 1, {"a=b=3", "a=b=1"}},
        {{"defaults=4"}, "default", 1, {"defaults=4", "default=1"}},
        // Lines set anew after a count: an earlier line of the name takes the next one.
        {{"default=1", "brood=2"}, "brood", 1, {"default=1", "brood=3"}},
        {{"Brood=5", "brood=2"}, "brood", 1, {"Brood=6", "brood=2"}},
    };
    for (const Case& c : cases) {
        // Each case replaces the lines first, so nothing counted in the previous case carries
        // over.
        walker->setTaskCounts(c.before);
        walker->countTask(c.task, c.n);
        EXPECT_EQ(walker->taskCounts(), c.after) << c.task << " " << c.n;
    }
}

TEST_F(MovingTest, TaskCountsOfASequenceOfCountsFollowTheRuleAtEveryStep) {
    // The rule, literally: the first line whose first '=' follows a name equal to the task's without regard
    // to case takes the sum, written plainly; without one, "task=n" is appended.
    auto counted = [](TStringList lines, const std::string& task, int32_t n) {
        for (std::string& line : lines) {
            std::size_t equals = line.find('=');
            if (equals == std::string::npos || !sameText(std::string_view(line).substr(0, equals), task)) continue;
            // The line keeps its own spelling of the name and loses the old form of the number:
            // "brood=007" with n = 3 becomes "brood=10".
            line = line.substr(0, equals + 1) + std::to_string(textToInt(std::string_view(line).substr(equals + 1)) + n);
            return lines;
        }
        // A count of 0 also appends its line, "forage=0" for instance, so the agent has to do the
        // same.
        lines.push_back(task + "=" + std::to_string(n));
        return lines;
    };
    // Looks up by the same rule as `counted`: the first matching line decides, later ones of the
    // same name are ignored, and a task without a line counts 0.
    auto referenceCount = [](const TStringList& lines, const std::string& task) {
        for (const std::string& line : lines) {
            std::size_t equals = line.find('=');
            if (equals != std::string::npos && sameText(std::string_view(line).substr(0, equals), task)) {
                return textToInt(std::string_view(line).substr(equals + 1));
            }
        }
        return 0;
    };
    buildWorld({"..."});
    auto* walker = placeNew<TMovingAgent>("Walker", 2, 1);
    // Three spellings of "brood" must share a line, "broo" must not match as a mere beginning of
    // it, and "a=b" and "a" test the cut at the first '='.
    const std::vector<std::string> tasks = {"brood", "BROOD", "Brood", "forage", "a=b", "a", "broo"};
    // The same names as the current task's, counted by the name number that the task has taken (the last
    // one has taken none).
    std::vector<std::unique_ptr<TTask>> current;
    // `current` runs parallel to `tasks`, so one index picks both the name and the task object. It
    // owns the tasks; the agent is lent a plain pointer.
    for (const std::string& name : tasks) {
        current.push_back(std::make_unique<TTask>(name, 1.0F, 1.0F));
        if (name != tasks.back()) current.back()->nameId();
    }
    // In the last start "Brood=x" comes before "brood=3", so counts for brood go to the line whose
    // number cannot be read and leave the 3 untouched.
    const std::vector<TStringList> starts = {{}, {"forage=99999999", "brood=007"}, {"a=b=1", "Brood=x", "brood=3"}};
    // A fixed seed makes a failure come back at the same step.
    seedRandom(7);
    for (const TStringList& start : starts) {
        walker->setTaskCounts(start);
        TStringList expected = start;
        for (int step = 0; step < 400; ++step) {
            // Mostly the same task again, as an agent busy with it counts.
            const auto which = static_cast<std::size_t>(randomInt(10) < 7 ? 0 : randomInt(static_cast<int32_t>(tasks.size())));
            const std::string& task = tasks[which];
            int32_t n = randomInt(12);
            expected = counted(expected, task, n);
            // Both ways of counting must end in the same line, so they are mixed at random against
            // one expected list.
            if (randomInt(2) == 0) {
                walker->countTask(task, n);
            } else {
                walker->currentTask = current[which].get();
                walker->countCurrentTask(n);
                // The pointer is taken back at once, because `current` is destroyed at the end of
                // the test and the agent must not be left pointing to a task that is gone.
                walker->currentTask = nullptr;
            }
            // The lines are read now and then, so that some counts add up before they are read.
            if (randomInt(3) == 0) {
                ASSERT_EQ(walker->taskCounts(), expected) << "step " << step << ": " << task << " " << n;
            }
            if (randomInt(4) == 0) {
                ASSERT_EQ(walker->taskCount("brood"), referenceCount(expected, "brood")) << "step " << step;
            }
            if (step == 200) {
                // Lines set from elsewhere in the middle of the counting.
                expected.insert(expected.begin(), "BROOD=1");
                walker->setTaskCounts(expected);
            }
        }
        // The last steps may have gone unread, so this comparison also covers counts still waiting
        // to be written out.
        EXPECT_EQ(walker->taskCounts(), expected);
    }
}

TEST_F(MovingTest, FollowStepsAheadOnATieAndRandomlyAmongTheBestOtherwise) {
    struct Case {
        std::vector<std::pair<int32_t, int32_t>> markers;
        std::set<std::pair<int32_t, int32_t>> targets;
    };
    // The worker stands at (3, 3) facing up; markers emit scent 5.
    const Case cases[] = {
        {{{3, 2}, {4, 3}}, {{3, 2}}},           // 5 straight ahead and 5 to the right: ahead
        {{{2, 3}, {4, 3}}, {{2, 3}, {4, 3}}},   // 5 to the left and to the right: either
    };
    for (const Case& c : cases) {
        std::set<std::pair<int32_t, int32_t>> reached;
        // A tie resolved at random shows both targets in twenty rounds except about twice in a
        // million runs, if the two are equally likely.
        for (int i = 0; i < 20; ++i) {
            buildWorld({".....", ".....", ".....", ".....", "....."});
            for (const auto& [x, y] : c.markers) placeNew("Marker", x, y);
            placeNew("Worker", 3, 2);  // follow may step onto a place holding its own type
            auto* worker = placeNew<TMovingAgent>("Worker", 3, 3);
            worker->angle = 0;
            // Has to come after the marker is placed and before follow(), which steers by what the
            // agent has perceived.
            worker->perceive();
            // The scent of 5 loses 1 over one step. Two markers still give 4 and not 8: the
            // strongest copy counts, not the sum.
            EXPECT_FLOAT_EQ(worker->perceivedValue("scent"), 4);
            EXPECT_EQ(run(*worker, "follow(scent)"), doSuccess);
            reached.insert(at(*worker));
            EXPECT_EQ(worker->wait, 3);
        }
        EXPECT_EQ(reached, c.targets);
    }
}

TEST_F(MovingTest, FollowStopsAtAnEmitterWandersAtASourceAndClimbsAwayFromARepulsion) {
    // An attraction emitted by an agent on the worker's own place: arrived, no step, failure.
    buildWorld({".....", ".....", ".....", ".....", "....."});
    placeNew("Marker", 3, 3);
    auto* worker = placeNew<TMovingAgent>("Worker", 3, 3);
    worker->perceive();
    EXPECT_EQ(run(*worker, "follow(scent)"), doFailure);
    EXPECT_EQ(at(*worker), std::make_pair(3, 3));

    // A source of light at its maximum: a random step, and failure.
    buildWorld({".....", ".....", "..L..", ".....", "....."});
    // The new world needs a new worker. The 'L' in the middle of the third row is (3, 3), so it
    // starts right on the source.
    worker = placeNew<TMovingAgent>("Worker", 3, 3);
    worker->perceive();
    // With the third argument true the failure comes back as repeatFailure, where the run above
    // gave doFailure.
    EXPECT_EQ(run(*worker, "follow(light)", true), repeatFailure);
    EXPECT_NE(at(*worker), std::make_pair(3, 3));

    // A repulsion climbs away from the source: from (3, 3) with the marker at (4, 3), to the left column.
    buildWorld({".....", ".....", ".....", ".....", "....."});
    placeNew("Marker", 4, 3);
    worker = placeNew<TMovingAgent>("Worker", 3, 3);
    worker->angle = 0;
    worker->perceive();
    EXPECT_EQ(run(*worker, "follow(-scent)"), doSuccess);
    // Checking the column alone accepts whichever of its places the worker chose.
    EXPECT_EQ(at(*worker).first, 2);

    // A name given more than once counts each time with its own sign: the sum climbs or flees as it says.
    const struct {
        const char* primitive;
        int32_t column;
    } repeated[] = {{"follow(scent -scent scent)", 4}, {"follow(-scent scent -scent)", 2}, {"follow(scent scent -scent -scent -scent)", 2}};
    for (const auto& c : repeated) {
        buildWorld({".....", ".....", ".....", ".....", "....."});
        placeNew("Marker", 4, 3);
        worker = placeNew<TMovingAgent>("Worker", 3, 3);
        worker->angle = 0;
        worker->perceive();
        EXPECT_EQ(run(*worker, c.primitive), doSuccess) << c.primitive;
        EXPECT_EQ(at(*worker).first, c.column) << c.primitive;
    }
}

TEST_F(MovingTest, CarryTakesAtMostTheCapacityRoundedHalvesToEven) {
    struct Case {
        float capacity;
        std::size_t carried;
    };
    // 2.5 and 3.5 lie halfway and go to the even neighbours 2 and 4. With 10 the five larvae
    // present are the limit, and 0.4 rounds to 0, so nothing is taken and carry() fails.
    const Case cases[] = {{2.5F, 2}, {3.5F, 4}, {10, 5}, {0.4F, 0}};
    for (const Case& c : cases) {
        buildWorld({"...", "...", "..."});
        auto* worker = placeNew<TMovingAgent>("Worker", 2, 2);
        std::vector<TAgent*> larvae;
        for (int i = 0; i < 5; ++i) larvae.push_back(placeNew("Larva", 2, 2));
        setValue(worker->carryingCapacity, c.capacity);
        EXPECT_EQ(run(*worker, "carry(larva)"), c.carried > 0 ? doSuccess : doFailure) << c.capacity;
        ASSERT_EQ(worker->carried.size(), c.carried) << c.capacity;
        EXPECT_EQ(countOn(placeAt(2, 2), "larva"), 5 - c.carried);
        // Lifting moves ownership: the place gives up the larva and `carried` holds it, so it has
        // a carrier and no place, but the scheduler must still know it.
        for (const TAgentPtr& load : worker->carried) {
            EXPECT_EQ(load->place, nullptr);
            EXPECT_EQ(load->carrier, worker);
            EXPECT_TRUE(scheduled(load.get()));
        }
        // The load is named once, however many larvae are carried.
        EXPECT_EQ(worker->imageName(), c.carried > 0 ? "worker+larva" : "worker");
    }
}

TEST_F(MovingTest, ACarriedAgentEmitsNothingUntilItIsPutDown) {
    buildWorld({"...", "...", "..."});
    auto* larva = placeNew<TBroodAgent>("Larva", 2, 2);
    auto* first = placeNew<TMovingAgent>("Worker", 2, 2);
    auto* second = placeNew<TMovingAgent>("Worker", 2, 2);
    EXPECT_EQ(run(*second, "putDown()"), doFailure);  // nothing carried
    EXPECT_EQ(run(*first, "carryOne(larva)"), doSuccess);
    EXPECT_EQ(larva->carrier, first);
    // The larva was lifted from the very place where the second worker stands. Without a place it
    // emits nothing there, so neither primitive can find it.
    EXPECT_EQ(run(*second, "carryOne(larva)"), doFailure);
    EXPECT_EQ(run(*second, "carry(larva)"), doFailure);

    // The carrier moves before putting down, which shows that the larva lands where the carrier
    // stands now and not where it was picked up.
    first->setPlace(&placeAt(3, 3));
    EXPECT_EQ(run(*first, "putDown()"), doSuccess);
    EXPECT_TRUE(first->carried.empty());
    EXPECT_EQ(larva->place, &placeAt(3, 3));
    EXPECT_EQ(larva->carrier, nullptr);
    EXPECT_EQ(placeAt(3, 3).livingEmittersHere("larva"), TAgentRefs{larva});
}

TEST_F(MovingTest, CarriedAgentsLowerTheStimulusNamedAfterTheCarriersTask) {
    buildWorld({"...", "...", "..."});
    auto* worker = placeNew<TMovingAgent>("Worker", 2, 2);
    auto* larva = placeNew<TBroodAgent>("Larva", 2, 2);
    auto* food = placeNew<TFood>("Food", 2, 2, 10);
    ASSERT_EQ(run(*worker, "carryOne(larva)"), doSuccess);
    ASSERT_EQ(run(*worker, "carryOne(food)"), doSuccess);
    // These are the agents' own stimuli, which stay reachable while the agents are carried. No
    // cycle passes below, so a change in intensity comes from act().
    TStimulus& call = *larva->externalStimuli.front();
    TStimulus& smell = *food->externalStimuli.front();
    float callBefore = call.currentIntensity();
    float smellBefore = smell.currentIntensity();

    // No current task: nothing to lower.
    worker->act();
    EXPECT_FLOAT_EQ(call.intensity, callBefore);

    worker->makeCurrent("larva");
    worker->wait = 2;  // also while the carrier waits
    // Task and stimulus share the name "larva", so each act() lowers the call by 1, and both
    // happen during the wait.
    worker->act();
    EXPECT_FLOAT_EQ(call.intensity, callBefore - 1);
    worker->act();
    EXPECT_FLOAT_EQ(call.intensity, callBefore - 2);

    // Food lowers nothing.
    worker->makeCurrent("food");
    worker->wait = 1;
    worker->act();
    EXPECT_FLOAT_EQ(smell.intensity, smellBefore);
    EXPECT_FLOAT_EQ(call.intensity, callBefore - 2);
}

TEST_F(MovingTest, ACarrierDestroyedTakesItsCargoOutOfEverySchedulerList) {
    buildWorld({"...", "...", "..."});
    auto* carrier = placeNew<TMovingAgent>("Worker", 2, 2);
    auto* killer = placeNew<TMovingAgent>("Worker", 2, 2);
    placeNew("Larva", 2, 2);
    ASSERT_EQ(run(*carrier, "carryOne(larva)"), doSuccess);
    steps(1);
    // Two workers and the larva: being carried before its first cycle does not keep an agent from
    // being admitted.
    ASSERT_EQ(scheduler->activeAgents.size(), 3U);
    setValue(carrier->lifeTime, 1);
    setValue(killer->lifeTime, 50);
    EXPECT_EQ(run(*killer, "kill(worker)"), doSuccess);
    // The kill only marks the carrier, so its pointer may still be read here. It is not used after
    // the next cycle, which removes it.
    EXPECT_TRUE(carrier->dead);
    events.lines.clear();
    steps(1);
    EXPECT_EQ(scheduler->activeAgents, TAgentRefs{killer});
    EXPECT_TRUE(scheduler->deadAgents.empty());
    EXPECT_TRUE(scheduler->newAgents.empty());
    // The cargo is reported before its carrier.
    EXPECT_EQ(events.lines, (std::vector<std::string>{"died larva", "died worker"}));
    EXPECT_EQ(scheduler->countByType(), TStringList{"worker=1"});
    // Further cycles would run into an agent that is gone if a list still held it.
    steps(5);
}

TEST_F(MovingTest, ACarriedAgentFailsEveryStepThatNeedsAPlace) {
    buildWorld({"...", "...", "..."});
    auto* carrier = placeNew<TMovingAgent>("Worker", 2, 2);
    // The scent, and the larva below, give the primitives something to act on, so that their
    // failure comes from the missing place and not from a missing target.
    placeNew("Marker", 1, 1);
    auto* carried = placeNew<TMovingAgent>("Worker", 2, 2);
    placeNew("Larva", 2, 2);
    auto* queen = placeNew<TReproductiveAgent>("Queen", 2, 2);
    setValue(carried->lifeTime, 100);
    ASSERT_EQ(run(*carrier, "carryOne(worker)"), doSuccess);
    ASSERT_EQ(run(*carrier, "carryOne(queen)"), doSuccess);
    ASSERT_EQ(carried->carrier, carrier);
    for (const char* step : {"cure(larva)", "kill(larva)", "move()", "follow(scent)", "carry(larva)", "carryOne(larva)",
                             "putDown()", "mature()"}) {
        EXPECT_EQ(run(*carried, step), doFailure) << step;
    }
    EXPECT_FALSE(carried->dead);  // its stage waits until it stands somewhere
    EXPECT_EQ(run(*queen, "reproduce()"), doFailure);
    // The one larva is still there: it was neither killed nor lifted, and the carried queen added
    // none.
    EXPECT_EQ(countOn(placeAt(2, 2), "larva"), 1U);
}

TEST_F(MovingTest, MovingAgentsAreNumberedUpTo255AndTheRestLiveWithZero) {
    buildWorld({"..", ".."});
    auto* first = placeNew<TMovingAgent>("Worker", 1, 1);
    auto* second = placeNew<TMovingAgent>("Worker", 1, 1);
    EXPECT_EQ(first->index(), 1);
    EXPECT_EQ(second->index(), 2);
    EXPECT_EQ(scheduler->nextAgentIndex, 3);

    // Jumps to the last number instead of placing hundreds of agents.
    scheduler->nextAgentIndex = 255;
    auto* last = placeNew<TMovingAgent>("Worker", 1, 2);
    auto* beyond = placeNew<TMovingAgent>("Worker", 2, 2);
    auto* further = placeNew<TReproductiveAgent>("Queen", 2, 1);
    EXPECT_EQ(last->index(), 255);
    EXPECT_EQ(beyond->index(), 0);
    EXPECT_EQ(further->index(), 0);
    // The counter stops at 256: the two agents that got 0 did not push it further.
    EXPECT_EQ(scheduler->nextAgentIndex, 256);
    steps(3);
    EXPECT_EQ(scheduler->findByIndex(255), last);
    std::string log = worldtest::readDebugLog();
    std::size_t first_note = log.find("gets no number");
    // Must stop the test on failure: npos + 1 is 0, so the search below would start again from the
    // beginning of the log.
    ASSERT_NE(first_note, std::string::npos) << log;
    // Two agents went without a number, but the log notes it once.
    EXPECT_EQ(log.find("gets no number", first_note + 1), std::string::npos) << log;
}

}  // namespace
