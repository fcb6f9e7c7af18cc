// The scheduler: order of living, admission, purge of the dead, hooks and the counts it answers.

#include <limits>
#include <stdexcept>

#include "text/errors.h"

#include "kernel/simulation_fixture.h"

using namespace worldtest;

namespace {

// Runs the scheduler on a single row of five places. Each test places agents, calls step() and
// compares what was noted in `lived` with the scheduler's lists; a step raises the cycle, purges
// the dead, lets the active agents live, admits the new ones and then runs the hooks.
class WorldScheduler : public TWorldTest {
protected:
    void SetUp() override {
        TWorldTest::SetUp();
        buildWorld({"....."});
        cls = makeClass("Worker", "worker");
    }
    // A placed agent whose every cycle of life is noted in `lived` as "name@cycle".
    TTestAgent* living(const std::string& name, int32_t x = 1) {
        TTestAgent* agent = placeNew(cls, x, 1);
        // The name is captured by value because the action outlives this call; cycleCount is read
        // when the agent lives, not when it is placed.
        agent->onLive = [this, name] { lived.push_back(name + "@" + std::to_string(cycleCount)); };
        return agent;
    }
    TClassDescriptor* cls = nullptr;
    std::vector<std::string> lived;
};

TEST_F(WorldScheduler, AnEmptySchedulerOnlyCountsTheCycle) {
    scheduler->step();
    EXPECT_EQ(cycleCount, 1);
    EXPECT_TRUE(scheduler->countByType().empty());
    EXPECT_EQ(scheduler->findByIndex(1), nullptr);
    EXPECT_EQ(scheduler->countMovingAgents(), 0);
    EXPECT_FALSE(scheduler->hasReproductive());
}

TEST_F(WorldScheduler, TheLastCycleCountStopsTheRunInsteadOfOverflowing) {
    living("a");
    scheduler->step();  // admitted
    // One below the maximum: the next step may still reach 2147483647, and the one after it must
    // throw before the count or any agent moves on. That is why `lived` holds a single entry.
    cycleCount = std::numeric_limits<int32_t>::max() - 1;
    scheduler->step();
    EXPECT_EQ(cycleCount, std::numeric_limits<int32_t>::max());
    EXPECT_THROW(scheduler->step(), EInOutError);
    EXPECT_EQ(cycleCount, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(lived, (std::vector<std::string>{"a@2147483647"}));
}

TEST_F(WorldScheduler, AgentsLiveFromTheCycleAfterTheyEnteredInOrderOfAdmission) {
    living("a");
    TTestAgent* b = living("b");
    TTestAgent* food = living("food");
    // The flag is changed after placing but before the step, and admission reads it only then:
    // food waits in newAgents with the others and ends among the passive agents.
    food->active = false;
    EXPECT_EQ(scheduler->newAgents.size(), 3U);

    scheduler->step();  // cycle 1: nobody lives yet; admission at its end
    EXPECT_TRUE(lived.empty());
    EXPECT_EQ(scheduler->activeAgents.size(), 2U);
    EXPECT_EQ(scheduler->passiveAgents, (TAgentRefs{food}));
    EXPECT_TRUE(scheduler->newAgents.empty());

    // This action replaces the one set by living(). It runs in cycles 2 and 3 and places a c each
    // time; the first lives in cycle 3, the second would not live before cycle 4, so c@3 appears
    // once.
    b->onLive = [this] {
        lived.push_back("b@" + std::to_string(cycleCount));
        living("c");  // enters during the live phase: lives from the next cycle on
    };
    scheduler->step();
    scheduler->step();
    EXPECT_EQ(lived, (std::vector<std::string>{"a@2", "b@2", "a@3", "b@3", "c@3"}));
}

TEST_F(WorldScheduler, TheDeadAreDestroyedAtTheStartOfTheNextCycle) {
    TTestAgent* a = living("a");
    TTestAgent* b = living("b");
    scheduler->step();

    // b dies while living in cycle 2: it stays until the purge of cycle 3, before anyone lives.
    b->onLive = [this, b] {
        // A death takes three steps here: the flag, the entry in the scheduler's list of the dead,
        // and the handing over of the agent, taken off its place, to the scheduler, which keeps it
        // until the purge.
        lived.push_back("b@" + std::to_string(cycleCount));
        b->dead = true;
        scheduler->markDead(b);
        scheduler->keepDead(b->takeOutOfWorld());
    };
    scheduler->step();
    // The dead agent is still listed as active although its place has already let it go, so only a
    // remains there.
    EXPECT_EQ(scheduler->activeAgents, (TAgentRefs{a, b}));
    EXPECT_TRUE(simulation->placeAt(1, 1)->agents.size() == 1U);
    // Emptied so that the size noted by a in cycle 3 counts only what was logged since: 1 means
    // the death was logged before a lived.
    events.lines.clear();
    a->onLive = [this] { lived.push_back("a@" + std::to_string(cycleCount) + " " + std::to_string(events.lines.size())); };
    scheduler->step();
    EXPECT_EQ(scheduler->activeAgents, (TAgentRefs{a}));
    EXPECT_EQ(events.lines, (std::vector<std::string>{"died worker"}));
    EXPECT_EQ(lived.back(), "a@3 1");  // the death came first
    EXPECT_TRUE(scheduler->deadAgents.empty());
}

TEST_F(WorldScheduler, AnAgentMarkedDeadBeforeItsAdmissionIsAdmittedThenPurged) {
    TTestAgent* a = living("a");
    scheduler->step();
    TTestAgent* passive = nullptr;
    a->onLive = [&] {
        // The action runs in every cycle a lives, so without this check cycle 3 would bring a
        // second agent into the world and upset the empty lists expected below.
        if (passive != nullptr) return;
        passive = placeNew(cls, 2, 1);  // enters in cycle 2 and dies at once
        passive->active = false;
        passive->dead = true;
        scheduler->markDead(passive);
        scheduler->keepDead(passive->takeOutOfWorld());
    };
    scheduler->step();
    // Admission at the end of cycle 2 does not pass over the dead: the agent stands in both lists
    // until the purge of cycle 3 clears it from each.
    EXPECT_EQ(scheduler->passiveAgents, (TAgentRefs{passive}));
    EXPECT_EQ(scheduler->deadAgents, (TAgentRefs{passive}));
    scheduler->step();
    EXPECT_TRUE(scheduler->passiveAgents.empty());
    EXPECT_TRUE(scheduler->deadAgents.empty());
    EXPECT_EQ(scheduler->activeAgents, (TAgentRefs{a}));
}

TEST_F(WorldScheduler, ADeadAgentStillOnItsPlaceOrCarriedIsTakenOutOfTheWorldByThePurge) {
    TTestAgent* onPlace = living("a");
    TTestAgent* carrierAgent = living("b");
    TAgentPtr owner;
    TTestAgent* cargo = newAgent(cls, owner);
    carrierAgent->carry(std::move(owner));
    // The cargo never stood on a place, so it is announced to the scheduler by hand. Its owner is
    // now the carrier, and the plain pointer stays usable as long as the carrier holds it.
    scheduler->addNewAgent(cargo);
    scheduler->step();

    // Neither agent is taken out of the world beforehand, so the purge must do it: the shared
    // place goes from two agents to one and the carrier's load becomes empty.
    scheduler->markDead(onPlace);
    scheduler->markDead(cargo);
    scheduler->step();
    EXPECT_EQ(scheduler->activeAgents, (TAgentRefs{carrierAgent}));
    EXPECT_EQ(simulation->placeAt(1, 1)->agents.size(), 1U);
    EXPECT_TRUE(carrierAgent->cargo.empty());
}

TEST_F(WorldScheduler, AgentsDestroyedDuringTheLivePhaseAreNeitherSkippedNorLivedTwice) {
    TTestAgent* a = living("a");
    // On a place of its own, b can be destroyed by clearing that place without touching a or c.
    living("b", 2);
    living("c");
    scheduler->step();
    a->onLive = [this] {
        lived.push_back("a@" + std::to_string(cycleCount));
        simulation->placeAt(2, 1)->clear();  // destroys b, which has not lived yet in this cycle
    };
    scheduler->step();
    // With b gone from the middle of the list during the walk, c must still get its turn, and
    // exactly one.
    EXPECT_EQ(lived, (std::vector<std::string>{"a@2", "c@2"}));
    EXPECT_EQ(scheduler->activeAgents.size(), 2U);
}

TEST_F(WorldScheduler, HooksFireAtTheirIntervalsAfterAdmissionWithTheEventLoggedFirst) {
    std::vector<std::string> fired;
    scheduler->registerHook(1, "Every cycle", [&] {
        fired.push_back("every@" + std::to_string(cycleCount) + " after " + events.lines.back());
    });
    scheduler->registerHook(1000, "Saving data", [&] { fired.push_back("saving@" + std::to_string(cycleCount)); });
    living("a");
    scheduler->registerHook(2, "Admitted", [&] {
        fired.push_back("admitted " + std::to_string(scheduler->activeAgents.size()));
    });
    for (int i = 0; i < 2000; ++i) scheduler->step();
    // In 2000 cycles the interval 1 is due 2000 times, 1000 twice and 2 a thousand times. Cycle 2
    // is the first with two hooks due, and they run in the order of registration, which puts the
    // admitted entry at index 2.
    ASSERT_EQ(fired.size(), 2000U + 2U + 1000U);
    EXPECT_EQ(fired[0], "every@1 after log Every cycle");
    EXPECT_EQ(fired[1], "every@2 after log Every cycle");
    EXPECT_EQ(fired[2], "admitted 1");
    EXPECT_EQ(std::count(fired.begin(), fired.end(), "saving@1000"), 1);
    EXPECT_EQ(std::count(fired.begin(), fired.end(), "saving@2000"), 1);
    EXPECT_EQ(std::count(fired.begin(), fired.end(), "saving@0"), 0);
}

TEST_F(WorldScheduler, RegisteringANameAgainRefreshesItsIntervalAndKeepsItsAction) {
    std::vector<std::string> fired;
    scheduler->registerHook(50, "Adding Food", [&] { fired.push_back("first"); });
    scheduler->registerHook(80, "Adding Food", [&] { fired.push_back("second"); });
    scheduler->registerHook(3, "adding food", [&] { fired.push_back("other"); });  // names match with case
    ASSERT_EQ(scheduler->hookCount, 2);
    // The run below cannot show the new interval, since 50 would also come due just once in 80
    // cycles; this check does.
    EXPECT_EQ(scheduler->hooks[0].interval, 80);
    for (int i = 0; i < 80; ++i) scheduler->step();
    EXPECT_EQ(std::count(fired.begin(), fired.end(), "first"), 1);
    EXPECT_EQ(std::count(fired.begin(), fired.end(), "second"), 0);

    // Names are kept to 80 characters, and a name of 90 must still match its shortened form when
    // registered again: the count stays at 3 and the interval goes from 7 to 9.
    std::string longName(90, 'h');
    scheduler->registerHook(7, longName, [] {});
    scheduler->registerHook(9, longName, [] {});
    ASSERT_EQ(scheduler->hookCount, 3);
    EXPECT_EQ(scheduler->hooks[2].name, std::string(80, 'h'));
    EXPECT_EQ(scheduler->hooks[2].interval, 9);
}

TEST_F(WorldScheduler, ASixthHookIsRefusedAndNotedInTheDebugLog) {
    for (int i = 1; i <= 6; ++i) scheduler->registerHook(1, "scheduler test hook " + std::to_string(i), [] {});
    EXPECT_EQ(scheduler->hookCount, 5);
    EXPECT_EQ(scheduler->hooks[4].name, "scheduler test hook 5");
    std::string log = readDebugLog();
    EXPECT_NE(log.find("Hook \"scheduler test hook 6\" refused: the scheduler holds at most 5 hooks"), std::string::npos)
        << log;
    // A full table still accepts a name it already holds, because that takes no new slot.
    scheduler->registerHook(1, "scheduler test hook 5", [] {});
    EXPECT_EQ(scheduler->hookCount, 5);
}

TEST_F(WorldScheduler, AHookIntervalBelowOneIsNeverDueAndNotedOnce) {
    int runs = 0;
    const std::string name = "Adding Food of the scheduler test";
    scheduler->registerHook(0, name, [&] { ++runs; });
    scheduler->registerHook(-5, name, [&] { ++runs; });
    scheduler->registerHook(0, name, [&] { ++runs; });
    for (int i = 0; i < 10; ++i) scheduler->step();
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(cycleCount, 10);
    std::string log = readDebugLog();
    EXPECT_NE(log.find("Hook \"" + name + "\" has the interval 0: it never runs"), std::string::npos) << log;
    // The first and the last occurrence coincide, so three registrations left a single note.
    EXPECT_EQ(log.find("it never runs"), log.rfind("it never runs"));
}

TEST_F(WorldScheduler, AnErrorInTheLivePhaseLeavesTheRestOfTheStep) {
    TTestAgent* a = living("a");
    living("b");
    scheduler->step();
    int hookRuns = 0;
    scheduler->registerHook(1, "Every cycle", [&] { ++hookRuns; });
    a->onLive = [] { throw std::runtime_error("broken"); };
    // Placed before the failing step, c is still waiting when the error cuts that step short,
    // which shows that admission was not reached.
    living("c");
    EXPECT_THROW(scheduler->step(), std::runtime_error);
    // The cycle was counted before the error and is not taken back, so the next step is cycle 3
    // and b misses cycle 2 altogether.
    EXPECT_EQ(cycleCount, 2);
    EXPECT_EQ(lived, (std::vector<std::string>{}));  // b did not live
    EXPECT_EQ(scheduler->newAgents.size(), 1U);      // not admitted
    EXPECT_EQ(hookRuns, 0);
    a->onLive = nullptr;
    scheduler->step();
    EXPECT_EQ(lived, (std::vector<std::string>{"b@3"}));
    EXPECT_EQ(scheduler->activeAgents.size(), 3U);
    EXPECT_EQ(hookRuns, 1);
}

TEST_F(WorldScheduler, CountsAndLookUps) {
    TClassDescriptor* queen = makeClass("Queen", "queen");
    TClassDescriptor* larva = makeClass("Larva", "Larva");
    TTestAgent* w1 = placeNew(cls, 1, 1);
    w1->moving = true;
    w1->number = 1;
    scheduler->step();
    TTestAgent* q = placeNew(queen, 2, 1);
    q->moving = true;
    q->reproductive = true;
    q->number = 2;
    TTestAgent* w2 = placeNew(cls, 3, 1);
    // The same number as the queen on purpose: the look-up must return the one that entered first.
    w2->number = 2;
    placeNew(larva, 4, 1);
    TTestAgent* food = placeNew(makeClass("Food", "food"), 5, 1);
    food->active = false;

    // Agents awaiting admission count too, which makes two workers, while the inactive food is
    // left out.
    EXPECT_EQ(scheduler->countByType(), (TStringList{"Larva=1", "queen=1", "worker=2"}));
    EXPECT_EQ(scheduler->countMovingAgents(), 2);
    EXPECT_FALSE(scheduler->hasReproductive());  // the queen is not admitted yet
    EXPECT_EQ(scheduler->findByIndex(2), q);      // activeAgents first, then newAgents
    scheduler->step();
    EXPECT_TRUE(scheduler->hasReproductive());
    EXPECT_EQ(scheduler->findByIndex(2), q);
    EXPECT_EQ(scheduler->findByIndex(1), w1);
    EXPECT_EQ(scheduler->findByIndex(9), nullptr);
    // Admission kept the order of entry, w1, q, w2 and larva, so index 3 is the larva, which was
    // given no number and is found under 0.
    EXPECT_EQ(scheduler->findByIndex(0), static_cast<TAgent*>(scheduler->activeAgents[3]));
}

TEST_F(WorldScheduler, ResetBringsTheCountersBackAndKeepsTheHooks) {
    int runs = 0;
    scheduler->registerHook(3, "Saving data", [&] { ++runs; });
    scheduler->nextLineage = 7;
    scheduler->nextAgentIndex = 9;
    for (int i = 0; i < 4; ++i) scheduler->step();
    simulation->clearAgents();
    EXPECT_EQ(cycleCount, 0);
    EXPECT_EQ(scheduler->nextLineage, 1);
    EXPECT_EQ(scheduler->nextAgentIndex, 1);
    for (int i = 0; i < 3; ++i) scheduler->step();
    // The hook ran at cycle 3 before the reset and again at cycle 3 of the new count, so it
    // outlived the clearing.
    EXPECT_EQ(runs, 2);
}

}  // namespace
