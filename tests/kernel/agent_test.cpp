// The agent core: creation, the cycle of perception, task selection and execution, learning, the task names
// kept for the data files, leaving the world and drawing.

#include <cmath>
#include <set>

#include "display/images.h"
#include "kernel/simulation_fixture.h"

using namespace worldtest;

namespace {

// Drives single agents by hand through a cycle, either step by step (perceive, applyStimuli,
// selectTask, runTask, continueTask, endTask) or in larger strides through selectAndRun, act and
// live, and checks the state left behind. A class is filled with variables, stimuli and tasks
// first, because an agent copies them at its creation. The primitives that ran are read from
// primitivesRun, births and deaths from events.lines, and drawn bitmaps from this canvas. Tests
// that count cycles advance cycleCount themselves before each one. An agent without a place is
// owned by a TAgentPtr in the test, a placed one by its place.
struct TRecordingCanvas : TCanvas {
    std::vector<std::pair<int, int>> bitmaps;
    void fillRect(const TRect&, TColour) override {}
    void drawBitmap(const TBitmap&, int x, int y, TColour) override { bitmaps.emplace_back(x, y); }
};

class AgentCore : public TWorldTest {
protected:
    void SetUp() override {
        TWorldTest::SetUp();
        buildWorld({"....", "...."});
        cls = makeClass("Worker", "worker");
    }
    // The returned pointer is good as long as `owner` holds the agent, so the owner must be
    // declared in the test and outlive its use.
    TTestAgent* agentWith(TAgentPtr& owner) { return newAgent(cls, owner); }
    TTask* task(TAgent& agent, const std::string& name) { return agent.taskNamed(name); }
    TClassDescriptor* cls = nullptr;
};

TEST_F(AgentCore, CreationTakesTheClassesVariablesStimuliAndTasksInKeyOrder) {
    // Added in the order b, A to show that the agent lists them by key and not by insertion.
    for (const char* name : {"b", "A"}) cls->addVariable(name)->init = 2.0F;
    addFixedStimulus(cls, "odour", 2.0F);
    // The last argument makes the stimulus internal, so it must turn up in internalStimuli and not
    // among the external ones.
    addFixedStimulus(cls, "zeta", 1.0F, true);
    addFixedStimulus(cls, "Alarm", 3.0F);
    addTask(cls, "forage", 1.0F, 5.0F);
    addTask(cls, "Care", 2.0F, 1.0F);
    TAgentPtr owner;
    TTestAgent* agent = agentWith(owner);

    EXPECT_EQ(agent->classDescriptor, cls);
    EXPECT_EQ(agent->place, nullptr);
    ASSERT_EQ(agent->variables.count(), 2);
    EXPECT_EQ(agent->variables.keyAt(0), "A");
    EXPECT_EQ(agent->variables.objectAt(0)->descriptor, cls->variables.atKey("A"));
    ASSERT_EQ(agent->externalStimuli.size(), 2U);
    EXPECT_EQ(agent->externalStimuli[0]->name(), "Alarm");
    EXPECT_EQ(agent->externalStimuli[1]->name(), "odour");
    EXPECT_EQ(agent->externalStimuli[1]->intensity, 2.0F);  // computed at creation
    EXPECT_EQ(agent->externalStimuli[1]->emitter, agent);
    ASSERT_EQ(agent->internalStimuli.size(), 2U);
    // The class has no such stimulus: the agent gets "default" by itself, ahead of those of its
    // class.
    EXPECT_EQ(agent->internalStimuli[0].name(), "default");
    EXPECT_EQ(agent->internalStimuli[1].name(), "zeta");
    EXPECT_TRUE(agent->lastPerceived.empty());
    ASSERT_TRUE(agent->tasks);
    ASSERT_EQ(agent->tasks->count(), 2);
    EXPECT_EQ(agent->tasks->keyAt(0), "Care");
    EXPECT_NE(agent->tasks->atKey("forage"), cls->tasks.atKey("forage"));  // the agent's own copy
    EXPECT_EQ(agent->tasks->atKey("forage")->threshold, 5.0F);
    EXPECT_EQ(agent->currentTask, nullptr);
    EXPECT_EQ(agent->activationLevel, 1.0);
    EXPECT_EQ(agent->wait, 0);
    // Without a task the kept names read "default", while the current task's name reads "none".
    EXPECT_EQ(agent->lastTaskName, "default");
    EXPECT_EQ(agent->previousTaskName, "default");
    EXPECT_EQ(agent->currentTaskName(), "none");
    EXPECT_EQ(agent->currentActivity(), 0.0F);
}

// The copies are the class's tasks with their rates and primitives, whether they are built in the agent's own
// object or beyond it; tasks built again leave the earlier ones, the current among them, alive.
TEST_F(AgentCore, TasksBuiltAgainAreFullCopiesAndTheCurrentTaskLivesOn) {
    for (const char* name : {"a", "b", "c"}) {
        TTask* original = addTask(cls, name, 1.5F, 2.0F, "repeat move()");
        // Changed before the agent exists, so that its copies can show the values were taken from
        // the class's task and not from defaults.
        original->weightIncrement = 0.25F;
        original->thresholdDecrement = 0.75F;
    }
    TAgentPtr owner;
    TTestAgent* agent = agentWith(owner);
    TTask* first = task(*agent, "a");
    first->activationLevel = 5.0F;
    // Takes the first "a" out of the resting tasks. A repeat primitive that succeeds does not
    // advance, so the task stays current.
    agent->runTask(first);
    ASSERT_EQ(agent->currentTask, first);
    for (int round = 1; round <= 3; ++round) {
        // The new dictionary holds all three names again, so a fresh "a" rests beside the older
        // "a" that is still current.
        agent->buildTasks();
        ASSERT_EQ(agent->tasks->count(), 3) << round;
        for (const char* name : {"a", "b", "c"}) {
            TTask* copy = agent->tasks->atKey(name);
            ASSERT_NE(copy, nullptr) << round << name;
            EXPECT_NE(copy, cls->tasks.atKey(name));
            EXPECT_EQ(copy->weight, 1.5F);
            EXPECT_EQ(copy->initialThreshold, 2.0F);
            EXPECT_EQ(copy->weightIncrement, 0.25F);
            EXPECT_EQ(copy->thresholdDecrement, 0.75F);
            EXPECT_EQ(copy->primitives, cls->tasks.atKey(name)->primitives);
        }
    }
    EXPECT_EQ(agent->currentTask, first);
    // Reads through the old pointer, which would fail if rebuilding had released or reused the
    // memory of the current task.
    EXPECT_EQ(agent->currentTask->name, "a");
    EXPECT_EQ(agent->currentTask->primitives.size(), 1U);
}

TEST_F(AgentCore, AClassWithoutTasksGivesAnAgentThatOnlyUpdatesItsVariables) {
    TVarDescriptor* age = cls->addVariable("age");
    // The range is wide enough that neither bound cuts the growth short.
    age->min = 0.0F;
    age->max = 100.0F;
    age->increment = 1.0F;
    TAgentPtr owner;
    TTestAgent* agent = agentWith(owner);
    for (int i = 1; i <= 3; ++i) {
        ++cycleCount;
        agent->live();
    }
    EXPECT_EQ(agent->variables.atKey("age")->value, 2.0F);  // a new variable skips the cycle after its creation
    EXPECT_TRUE(primitivesRun.empty());
    EXPECT_EQ(agent->currentTask, nullptr);
}

TEST_F(AgentCore, VariablesLiveInTheAgentUpToFiveAndSideBySideInTheSpillBeyond) {
    // Each variable grows by its own increment every cycle; the variables lie in key order wherever they are.
    for (int count : {5, 6, 9}) {
        TClassDescriptor* many = makeClass("Many" + std::to_string(count), "many");
        for (int i = 1; i <= count; ++i) {
            TVarDescriptor* v = many->addVariable("v" + std::to_string(i));
            v->min = 0.0F;
            v->max = 100.0F;
            v->increment = static_cast<float>(i);
        }
        TAgentPtr owner;
        TTestAgent* agent = newAgent(many, owner);
        for (int cycle = 1; cycle <= 3; ++cycle) {
            ++cycleCount;
            agent->live();
        }
        ASSERT_EQ(agent->variables.count(), count);
        for (int i = 1; i <= count; ++i) {
            // Three cycles lived, the first without growth: v3 with increment 3 stands at 6.
            EXPECT_EQ(agent->variables.atKey("v" + std::to_string(i))->value, 2.0F * static_cast<float>(i)) << count << " " << i;
        }
        // Access by position and access through the dictionary must reach the same object, not a
        // copy.
        for (int k = 0; k < count; ++k) EXPECT_EQ(agent->variables.objectAt(k), agent->variableAt(k)) << count << " " << k;
    }
}

TEST_F(AgentCore, InternalStimuliLieInTheAgentUpToThreeAndSideBySideInTheSpillBeyond) {
    // "default" and the class's own internal stimuli in key order, each computed at creation and emitted by
    // the agent, wherever they lie; the perception lists them after its copies (none without a place).
    for (int own : {2, 4}) {
        TClassDescriptor* inner = makeClass("Inner" + std::to_string(own), "inner");
        addFixedStimulus(inner, "s0", 9.0F);
        // Added from the highest number down, so the expected ascending order can come from the
        // keys alone.
        for (int i = own; i >= 1; --i) addFixedStimulus(inner, "s" + std::to_string(i), static_cast<float>(i), true);
        TAgentPtr owner;
        TTestAgent* agent = newAgent(inner, owner);
        ASSERT_EQ(agent->externalStimuli.size(), 1U);
        EXPECT_EQ(agent->externalStimuli[0]->name(), "s0");
        const auto count = static_cast<std::size_t>(own) + 1;
        ASSERT_EQ(agent->internalStimuli.size(), count) << own;
        EXPECT_EQ(agent->internalStimuli.spilled(), count > TAgent::internalInAgent) << own;
        const TStimulusRefs& perceived = agent->perceive();
        ASSERT_EQ(perceived.size(), count) << own;
        for (std::size_t k = 0; k < count; ++k) {
            const TStimulus& stimulus = agent->internalStimuli[k];
            // Compares addresses: internal stimuli are listed themselves, and a move of the
            // storage after creation would show here.
            EXPECT_EQ(perceived[k], &stimulus) << own << " " << k;
            EXPECT_EQ(stimulus.name(), k == 0 ? std::string("default") : "s" + std::to_string(k)) << own << " " << k;
            // "default" has intensity 1, and s3 for example has 3.
            EXPECT_EQ(stimulus.intensity, k == 0 ? 1.0F : static_cast<float>(k)) << own << " " << k;
            EXPECT_EQ(stimulus.emitter, agent) << own << " " << k;
        }
    }
}

TEST_F(AgentCore, TasksBeyondTheFourNumberedInTheAgentAreActivatedAndSelectedAlike) {
    // In key order b is the second task and f the sixth, so one lies within the first four and the
    // other beyond.
    for (const char* name : {"a", "b", "c", "d", "e", "f"}) addTask(cls, name, 1.0F, 1.0F);
    TAgentPtr owner;
    TTestAgent* agent = agentWith(owner);
    // This class merely supplies descriptors; the intensities are set by hand below.
    TClassDescriptor* emitters = makeClass("Emitters", "emitters");
    TStimulus low(addFixedStimulus(emitters, "b", 0.0F), false, nullptr);
    TStimulus high(addFixedStimulus(emitters, "f", 0.0F), false, nullptr);
    low.setIntensity(2.0F);
    high.setIntensity(5.0F);
    low.isLive = high.isLive = false;
    agent->applyStimuli({&low, &high});
    // With weight 1 the activation equals the intensity. Both 2 and 5 pass the threshold of 1, and
    // the stronger must win.
    EXPECT_EQ(task(*agent, "b")->activationLevel, 2.0F);
    EXPECT_EQ(task(*agent, "f")->activationLevel, 5.0F);
    EXPECT_EQ(agent->selectTask(), task(*agent, "f"));
}

TEST_F(AgentCore, AWaitingAgentSkipsPerceptionAndTasksWhileItsVariablesChange) {
    TVarDescriptor* age = cls->addVariable("age");
    age->min = 0.0F;
    age->max = 100.0F;
    age->increment = 1.0F;
    // Answers the agent's own "default" stimulus: intensity 1 times weight 1 lies above the
    // threshold 0, so the task starts as soon as waiting is over.
    addTask(cls, "default", 1.0F, 0.0F, "repeat move()");
    TClassDescriptor* light = makeClass("Light", "light");
    addFixedStimulus(light, "light", 3.0F);
    placeNew(light, 2, 1);
    TTestAgent* agent = placeNew(cls, 1, 1);
    agent->wait = 3;
    for (int i = 1; i <= 3; ++i) {
        ++cycleCount;
        // Each of these cycles takes one off the wait, while age still grows from the second cycle
        // on.
        agent->live();
        EXPECT_TRUE(primitivesRun.empty()) << i;
        EXPECT_TRUE(agent->lastPerceived.empty()) << i;
        EXPECT_EQ(agent->variables.atKey("age")->value, static_cast<float>(i - 1));
    }
    EXPECT_EQ(agent->wait, 0);
    ++cycleCount;
    // The first cycle with wait at 0 perceives, selects and runs.
    agent->live();
    EXPECT_EQ(primitivesRun, (std::vector<std::string>{"move()"}));
    // The lamp emits 3 and stands one cell away, where 2 is left.
    EXPECT_EQ(agent->perceivedValue("light"), 2.0F);
    EXPECT_EQ(agent->perceivedValue("Light"), 0.0F);  // names compare with case
}

TEST_F(AgentCore, PerceivedCopiesStayReadableUntilTheNextPerception) {
    TClassDescriptor* light = makeClass("Light", "light");
    addFixedStimulus(light, "light", 3.0F);
    TTestAgent* lamp = placeNew(light, 1, 1);
    addFixedStimulus(cls, "self", 1.0F, true);
    TTestAgent* agent = placeNew(cls, 2, 1);
    // Copies the list of references, not the stimuli; the entries are still those the agent keeps.
    TStimulusRefs perceived = agent->perceive();
    ASSERT_EQ(perceived.size(), 3U);  // light, then the internal default and self
    EXPECT_EQ(perceived[0]->name(), "light");
    EXPECT_EQ(perceived[0]->intensity, 2.0F);
    EXPECT_EQ(perceived[1], &agent->internalStimuli[0]);
    EXPECT_EQ(perceived[2]->name(), "self");
    // Taking the lamp off its place hands its ownership to the test, and the reset then destroys
    // it.
    TAgentPtr gone = lamp->setPlace(nullptr);
    gone.reset();
    ++cycleCount;
    EXPECT_EQ(agent->perceivedValue("light"), 2.0F);  // kept, also while the agent waits
    // A new perception replaces the kept copies, and the light is gone with its emitter.
    agent->perceive();
    EXPECT_EQ(agent->perceivedValue("light"), 0.0F);

    TAgentPtr owner;
    TTestAgent* carried = agentWith(owner);
    TStimulusRefs alone = carried->perceive();
    EXPECT_EQ(alone.size(), 2U);  // no place: its internal stimuli only
}

TEST_F(AgentCore, StimuliActivateTheTasksOfTheirNameTheLaterOverwritingTheEarlier) {
    // A threshold of 100 is out of reach here, so the task is activated without being triggered.
    addTask(cls, "food", 2.0F, 100.0F);
    TAgentPtr owner;
    TTestAgent* agent = agentWith(owner);
    TStimDescriptor* food = addFixedStimulus(makeClass("Food", "food"), "FOOD", 0.0F);  // found without regard to case
    TStimulus first(food, false, nullptr);
    first.setIntensity(3.0F);
    TStimulus second(food, false, nullptr);
    second.setIntensity(1.5F);
    second.isLive = false;
    first.isLive = false;
    // The order of the list matters: activations are not added up, nor is the strongest kept.
    agent->applyStimuli({&first, &second});
    EXPECT_EQ(task(*agent, "food")->activationLevel, 3.0F);  // 1.5 x 2: the later stimulus overwrote 3 x 2

    // Not triggered (threshold 100): the selection leaves no activation behind.
    EXPECT_EQ(agent->selectTask(), nullptr);
    EXPECT_EQ(task(*agent, "food")->activationLevel, 0.0F);
}

TEST_F(AgentCore, ACandidateNeedsMoreActivationThanTheCurrentTaskHasActivityLeft) {
    addTask(cls, "A", 1.0F, 0.0F, "repeat move()");
    addTask(cls, "B", 1.0F, 0.0F, "do carry(brood)");
    TAgentPtr owner;
    TTestAgent* agent = agentWith(owner);
    TTask* a = task(*agent, "A");
    a->activationLevel = 5.0F;
    // Starting with activation 5 gives the task an activity level of 5, the bar the candidates
    // below must pass.
    agent->runTask(a);
    ASSERT_EQ(agent->currentTask, a);
    EXPECT_EQ(agent->currentActivity(), 5.0F);

    TTask* b = task(*agent, "B");
    b->activationLevel = 5.0F;
    // 5 against 5 is not enough, and the loser's activation is cleared. That is why b has to be
    // activated afresh before the next selection.
    EXPECT_EQ(agent->selectTask(), nullptr);
    EXPECT_EQ(b->activationLevel, 0.0F);
    b->activationLevel = 5.01F;
    EXPECT_EQ(agent->selectTask(), b);
}

TEST_F(AgentCore, WithoutACurrentTaskATaskActivatedToZeroIsNoCandidate) {
    // The negative threshold lets the task count as triggered at activation 0, so the refusal must
    // come from the candidate rule: with no current task the activation has to exceed 0.
    addTask(cls, "A", 1.0F, -1.0F);
    TAgentPtr owner;
    TTestAgent* agent = agentWith(owner);
    ASSERT_TRUE(task(*agent, "A")->isTriggered());
    EXPECT_EQ(agent->selectTask(), nullptr);
    // Still above the threshold of -1, but below 0.
    task(*agent, "A")->activationLevel = -0.5F;
    EXPECT_EQ(agent->selectTask(), nullptr);
}

TEST_F(AgentCore, TiesAreBrokenByTheQuicksort) {
    const struct {
        int candidates;
        const char* chosen;
    } cases[] = {{1, "t1"}, {2, "t2"}, {3, "t3"}, {4, "t3"}, {5, "t4"}};
    for (const auto& c : cases) {
        TClassDescriptor* tied = makeClass("Tied" + std::to_string(c.candidates), "tied");
        for (int i = 1; i <= c.candidates; ++i) addTask(tied, "t" + std::to_string(i), 1.0F, 0.0F);
        // Lengthens the list being sorted without being able to win.
        addTask(tied, "u", 1.0F, 0.0F);  // weaker, after them in key order
        TAgentPtr owner;
        TTestAgent* agent = newAgent(tied, owner);
        for (int i = 1; i <= c.candidates; ++i) task(*agent, "t" + std::to_string(i))->activationLevel = 3.0F;
        task(*agent, "u")->activationLevel = 2.0F;
        TTask* chosen = agent->selectTask();
        ASSERT_NE(chosen, nullptr);
        EXPECT_EQ(chosen->name, c.chosen) << c.candidates << " equal candidates";
    }
    // With unequal activations the strongest wins wherever it stands.
    TClassDescriptor* mixed = makeClass("Mixed", "mixed");
    for (const char* name : {"a", "b", "c", "d", "e"}) addTask(mixed, name, 1.0F, 0.0F);
    TAgentPtr owner;
    TTestAgent* agent = newAgent(mixed, owner);
    const float activations[] = {2.0F, 7.0F, 1.0F, 6.5F, 3.0F};
    for (int i = 0; i < 5; ++i) agent->tasks->objectAt(i)->activationLevel = activations[i];
    EXPECT_EQ(agent->selectTask()->name, "b");
    // More tasks than the selection keeps at hand: the strongest still wins, and the others lose their activation.
    TClassDescriptor* many = makeClass("Many", "many");
    // Numbers from 10 to 29 keep two digits, so the key order follows i.
    for (int i = 0; i < 20; ++i) addTask(many, "m" + std::to_string(10 + i), 1.0F, 0.0F);
    TAgentPtr crowdedOwner;
    TTestAgent* crowded = newAgent(many, crowdedOwner);
    // As 7 and 20 share no factor, the twenty activations are the values 1 to 20 in mixed order.
    // The highest falls on i = 17, since 17 times 7 is 119 and leaves 19, which makes it m27.
    for (int i = 0; i < 20; ++i) crowded->tasks->objectAt(i)->activationLevel = 1.0F + static_cast<float>(i * 7 % 20);
    TTask* strongest = crowded->selectTask();
    ASSERT_NE(strongest, nullptr);
    EXPECT_EQ(strongest->name, "m27");
    for (int i = 0; i < 20; ++i) {
        if (crowded->tasks->objectAt(i) != strongest) {
            EXPECT_EQ(crowded->tasks->objectAt(i)->activationLevel, 0.0F) << i;
        }
    }
}

TEST_F(AgentCore, ActivationNeverOutlivesTheCycleItWasPerceivedIn) {
    // The threshold of 10 keeps the activation of 4 from starting the task, so what happens to an
    // unused activation can be seen.
    addTask(cls, "odour", 1.0F, 10.0F);
    TClassDescriptor* source = makeClass("Source", "source");
    addFixedStimulus(source, "odour", 4.0F);
    TTestAgent* emitter = placeNew(source, 1, 1);
    TTestAgent* agent = placeNew(cls, 1, 1);
    ++cycleCount;
    agent->act();
    // The emitter shares the agent's place, so nothing of its intensity is lost to distance.
    EXPECT_EQ(agent->perceivedValue("odour"), 4.0F);
    // The stimulus did activate the task with 4; the selection in the same cycle set it back.
    EXPECT_EQ(task(*agent, "odour")->activationLevel, 0.0F);
    // The emitter leaves the world but stays alive in `gone`.
    TAgentPtr gone = emitter->setPlace(nullptr);
    ++cycleCount;
    agent->act();
    EXPECT_TRUE(primitivesRun.empty());  // not perceived: nothing is triggered
    EXPECT_EQ(task(*agent, "odour")->activationLevel, 0.0F);
}

TEST_F(AgentCore, TaskSwitchesKeepTheRestingTasksInKeyOrderAndStimuliReachTheirTasks) {
    // Task switches take a task out of `tasks` and put it back at the place it left, keeping the numbering of
    // the resting tasks in step; a change in between (makeCurrent) makes them search. Whatever the path, the
    // resting tasks are all but the current one in key order, and a stimulus activates the task of its name.
    const std::vector<std::string> names = {"a", "B", "c", "D", "e"};
    const std::vector<std::string> bodies = {"do move()", "repeat move()", "do move() do move()", "repeat move() stop putDown()",
                                             "do move()"};
    // Weights rise from 1 to 3 and thresholds from 0 to 1.2, and the bodies differ in length and
    // in having a stop primitive, so tasks end at different times.
    for (std::size_t k = 0; k < names.size(); ++k) addTask(cls, names[k], 1.0F + 0.5F * k, 0.3F * k, bodies[k]);
    TClassDescriptor* emitters = makeClass("Emitters", "emitters");
    std::vector<TStimulus> stimuli;
    // The vector may move its elements while it grows, so pointers into it are not taken until it
    // is complete.
    for (const std::string& name : names) stimuli.emplace_back(addFixedStimulus(emitters, name, 0.0F), false, nullptr);
    TAgentPtr owner;
    TTestAgent* agent = agentWith(owner);
    std::set<std::string> ran;
    uint32_t draw = 12345;  // a fixed sequence of levels, 7 to 13 standing for no stimulus
    for (int cycle = 0; cycle < 300; ++cycle) {
        TStimulusRefs applied;
        for (std::size_t k = 0; k < names.size(); ++k) {
            // Unsigned arithmetic wraps by definition, so each run of the test sees the same
            // levels.
            draw = draw * 1103515245U + 12345U;
            int level = static_cast<int>(draw >> 16U) % 14;
            if (level > 6) continue;
            // Levels 0 to 6 give intensities from 0 to 4.5. Level 0 is a stimulus of no strength,
            // not a missing one.
            stimuli[k].setIntensity(0.75F * level);
            stimuli[k].isLive = false;
            applied.push_back(&stimuli[k]);
        }
        agent->applyStimuli(applied);
        for (const std::string& name : names) {
            TTask* resting = agent->tasks->atKey(name);
            // The current task is not among the resting ones and is left out of the comparison.
            if (resting == nullptr) continue;
            // A resting task whose name was not applied must stand at 0, with nothing left from
            // the cycle before.
            float expected = 0.0F;
            for (TStimulus* stimulus : applied) {
                // Uses the weight as it is now, since learning changes it during the run.
                if (stimulus->name() == name) expected = stimulus->intensity * resting->weight;
            }
            EXPECT_EQ(resting->activationLevel, expected) << cycle << " " << name;
        }
        // At cycle 36 this picks B and at cycle 73 D, whatever the agent was doing, so a
        // remembered place in the dictionary can no longer be relied on.
        if (cycle % 37 == 36) agent->makeCurrent(names[static_cast<std::size_t>(cycle) % names.size()]);
        agent->selectAndRun();
        std::string current = agent->currentTaskName();
        ran.insert(current);
        std::vector<std::string> resting;
        for (const auto& [key, task] : *agent->tasks) {
            EXPECT_EQ(key, task->name) << cycle;
            resting.push_back(key);
        }
        // The full list less the current task; with "none" current all five must rest.
        std::vector<std::string> expected;
        for (const std::string& name : names) {
            if (name != current) expected.push_back(name);
        }
        ASSERT_EQ(resting, expected) << cycle;
    }
    // Makes sure the fixed sequence really reached every task and the state without one; otherwise
    // the checks above would prove little.
    EXPECT_EQ(ran, (std::set<std::string>{"none", "a", "B", "c", "D", "e"}));
}

TEST_F(AgentCore, ATaskStartedWithActivationFourEndingAtActivityOneLearns) {
    TTask* template_ = addTask(cls, "forage", 1.0F, 2.0F, "repeat move()");
    // Learning needs its own increment here to be told apart from the threshold's.
    template_->weightIncrement = 0.2F;
    addTask(cls, "other", 1.0F, 3.0F);
    TAgentPtr owner;
    TTestAgent* agent = agentWith(owner);
    TTask* forage = task(*agent, "forage");
    forage->activationLevel = 4.0F;
    agent->runTask(forage);
    EXPECT_EQ(agent->activationLevel, 4.0);
    EXPECT_EQ(forage->activityLevel, 4.0F);
    EXPECT_FLOAT_EQ(task(*agent, "other")->threshold, 3.0F - 0.05F);  // rule 1: a tenth of the decrement
    // Each step takes 1 from the activity level: 4, 3, 2, 1.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(agent->continueTask(), forage);
    EXPECT_EQ(forage->activityLevel, 1.0F);
    agent->endTask();
    EXPECT_EQ(agent->activationLevel, 0.0);
    EXPECT_EQ(agent->currentTask, nullptr);
    // The same object goes back among the resting tasks, carrying what it learned.
    EXPECT_EQ(agent->tasks->atKey("forage"), forage);
    // The share of the activation used up is (4 - 1) / 4 = 0.75. It scales both the weight
    // increment of 0.2 and the threshold increment of 1.
    EXPECT_FLOAT_EQ(forage->weight, 1.0F + 0.2F * 0.75F);
    EXPECT_FLOAT_EQ(forage->threshold, 2.0F + 0.75F);
    EXPECT_EQ(forage->activityLevel, 0.0F);
}

TEST_F(AgentCore, EndingATaskWithoutActivationLearnsNothing) {
    addTask(cls, "forage", 1.0F, 2.0F, "repeat move()");
    TAgentPtr owner;
    TTestAgent* agent = agentWith(owner);
    agent->makeCurrent("forage");
    // Dividing by this activation would give 0 by 0, and a NaN would then stay in weight and
    // threshold.
    agent->activationLevel = 0.0;
    agent->endTask();
    TTask* forage = task(*agent, "forage");
    EXPECT_EQ(forage->weight, 1.0F);
    EXPECT_EQ(forage->threshold, 2.0F);
    EXPECT_FALSE(std::isnan(forage->weight));
}

TEST_F(AgentCore, SwitchingTasksRunsTheOldStopPrimitiveAndTheNewFirstPrimitive) {
    addTask(cls, "A", 1.0F, 0.0F, "repeat move() stop putDown()");
    addTask(cls, "B", 1.0F, 0.0F, "do carry(brood) do move()");
    TAgentPtr owner;
    TTestAgent* agent = agentWith(owner);
    task(*agent, "A")->activationLevel = 3.0F;
    agent->selectAndRun();
    // A task runs its first primitive in the cycle that starts it.
    EXPECT_EQ(primitivesRun, (std::vector<std::string>{"move()"}));
    primitivesRun.clear();
    task(*agent, "B")->activationLevel = 4.0F;  // more than A's activity left (3)
    agent->selectAndRun();
    // The old task's stop primitive comes before the new task's first one, and B's second
    // primitive waits for a later cycle.
    EXPECT_EQ(primitivesRun, (std::vector<std::string>{"putDown()", "carry(brood)"}));
    EXPECT_EQ(agent->currentTaskName(), "B");
    // The mark is back at the start, so A would begin anew when chosen again.
    EXPECT_EQ(task(*agent, "A")->execMark, 0);
}

TEST_F(AgentCore, ATaskPastItsLastPrimitiveRunsOnlyItsStopPrimitive) {
    addTask(cls, "A", 1.0F, 0.0F, "do move() stop putDown()");
    TAgentPtr owner;
    TTestAgent* agent = agentWith(owner);
    task(*agent, "A")->activationLevel = 5.0F;
    agent->selectAndRun();
    agent->selectAndRun();
    // The first call starts the task and its success moves the mark past the only "do"; the second
    // finds nothing left, runs the stop primitive and ends the task.
    EXPECT_EQ(primitivesRun, (std::vector<std::string>{"move()", "putDown()"}));
    EXPECT_EQ(agent->currentTask, nullptr);

    // A failed "do" primitive jumps past the end: the task ends at its next step.
    addTask(cls, "C", 1.0F, 0.0F, "do carryOne(brood) do move() stop putDown()");
    TAgentPtr other;
    TTestAgent* failing = agentWith(other);
    failing->fails = [](const TPrimitive&) { return true; };
    task(*failing, "C")->activationLevel = 5.0F;
    failing->selectAndRun();
    // The mark jumps far beyond the two primitives, so the second "do" is never tried.
    EXPECT_EQ(failing->currentTask->execMark, 100);
    failing->selectAndRun();
    EXPECT_EQ(failing->currentTask, nullptr);
}

TEST_F(AgentCore, RepeatAdvancesOnFailureAndDoOnSuccess) {
    addTask(cls, "A", 1.0F, 0.0F, "repeat eat(food) do move()");
    TAgentPtr owner;
    TTestAgent* agent = agentWith(owner);
    bool eatFails = false;
    // Captures the flag by reference, so the test can turn failure on between two cycles.
    agent->fails = [&eatFails](const TPrimitive& p) { return eatFails && p.primitiveText() == "eat(food)"; };
    task(*agent, "A")->activationLevel = 9.0F;
    agent->selectAndRun();
    agent->selectAndRun();
    // Two successes leave the mark on the repeat primitive.
    EXPECT_EQ(agent->currentTask->execMark, 0);
    eatFails = true;
    agent->selectAndRun();
    // The failure moves the mark on, but the next primitive is not run until the following cycle.
    EXPECT_EQ(agent->currentTask->execMark, 1);
    agent->selectAndRun();
    // The third eat(food) is the attempt that failed: it is noted as well.
    EXPECT_EQ(primitivesRun, (std::vector<std::string>{"eat(food)", "eat(food)", "eat(food)", "move()"}));
}

TEST_F(AgentCore, AnEmptyTaskEndsInTheCycleItStartsWithItsStopPrimitive) {
    addTask(cls, "E", 1.0F, 0.0F, "stop putDown()");
    TAgentPtr owner;
    TTestAgent* agent = agentWith(owner);
    task(*agent, "E")->activationLevel = 2.0F;
    agent->selectAndRun();
    EXPECT_EQ(primitivesRun, (std::vector<std::string>{"putDown()"}));
    EXPECT_EQ(agent->currentTask, nullptr);
    // The name is kept although the task has already ended.
    EXPECT_EQ(agent->lastTaskName, "E");
}

TEST_F(AgentCore, TaskNamesAreKeptForTheDataFiles) {
    std::string longName(40, 'n');
    for (const std::string& name : {std::string("F"), std::string("default"), std::string("N"), longName}) {
        addTask(cls, name, 1.0F, 0.0F, "repeat move()");
    }
    TAgentPtr owner;
    TTestAgent* agent = agentWith(owner);
    // Starts a task directly, without a selection, and returns the two kept names as
    // last/previous.
    auto start = [&](const std::string& name) {
        task(*agent, name)->activationLevel = 100.0F;
        agent->runTask(task(*agent, name));
        return agent->lastTaskName + "/" + agent->previousTaskName;
    };
    EXPECT_EQ(start("F"), "F/default");
    // "default" replaces the current task but leaves both kept names alone, so N is later preceded
    // by F.
    EXPECT_EQ(start("default"), "F/default");
    EXPECT_EQ(start("N"), "N/F");
    // A name of 40 characters is cut to 30.
    EXPECT_EQ(start(longName), std::string(30, 'n') + "/N");
    // Taking a name also sets it back to "default", so a second taking would not give the same
    // task again.
    EXPECT_EQ(agent->takeLastTaskName(), std::string(30, 'n'));
    EXPECT_EQ(agent->lastTaskName, "default");
    EXPECT_EQ(agent->takePreviousTaskName(), "N");
    EXPECT_EQ(agent->previousTaskName, "default");
}

TEST_F(AgentCore, LoweringAStimulusTakesOneFromItsStoredIntensity) {
    addFixedStimulus(cls, "brood", 5.0F);
    TAgentPtr owner;
    TTestAgent* agent = agentWith(owner);
    agent->lowerStimulus("brood");
    agent->lowerStimulus("brood");
    agent->lowerStimulus("Brood");  // another name
    // Two of the three calls match: 5 less 2.
    EXPECT_EQ(agent->externalStimuli[0]->intensity, 3.0F);
    // A name the agent does not emit must pass without effect.
    agent->lowerStimulus("none");
}

TEST_F(AgentCore, MakeCurrentMovesATaskOutOfTheDictionary) {
    addTask(cls, "A", 1.0F, 0.0F);
    addTask(cls, "B", 1.0F, 0.0F);
    TAgentPtr owner;
    TTestAgent* agent = agentWith(owner);
    TTask* a = task(*agent, "A");
    agent->makeCurrent("A");
    EXPECT_EQ(agent->currentTask, a);
    EXPECT_EQ(agent->tasks->count(), 1);
    // Asking for the task that is already current must neither lose nor copy it.
    agent->makeCurrent("A");
    EXPECT_EQ(agent->currentTask, a);
    agent->makeCurrent("B");
    EXPECT_EQ(agent->currentTaskName(), "B");
    // The former current task returns to the dictionary as the same object.
    EXPECT_EQ(agent->tasks->atKey("A"), a);
    // An unknown name leaves the agent without a current task, and both tasks rest again.
    agent->makeCurrent("nothing");
    EXPECT_EQ(agent->currentTask, nullptr);
    EXPECT_EQ(agent->tasks->count(), 2);
}

TEST_F(AgentCore, AnAgentLeavingTheWorldLeavesEveryList) {
    TTestAgent* agent = placeNew(cls, 1, 1);
    scheduler->step();
    // The agent is now known to the scheduler as well as to its place, and no list may keep a
    // pointer to it once it is destroyed.
    scheduler->markDead(agent);
    TAgentPtr owned = agent->takeOutOfWorld();
    EXPECT_EQ(owned.get(), agent);
    EXPECT_TRUE(simulation->placeAt(1, 1)->isEmpty());
    EXPECT_FALSE(agent->takeOutOfWorld());  // stands nowhere now: the caller owns it already
    events.lines.clear();
    // Death is announced when the agent is destroyed, not when it leaves its place.
    owned.reset();
    EXPECT_EQ(events.lines, (std::vector<std::string>{"died worker"}));
    EXPECT_TRUE(scheduler->activeAgents.empty());
    EXPECT_TRUE(scheduler->deadAgents.empty());

    TAgentPtr unborn;
    agentWith(unborn);
    // Takes over the ownership and destroys the agent without announcing a death; the count stays
    // at the one line from before.
    discardUnborn(std::move(unborn));
    EXPECT_EQ(events.lines.size(), 1U);  // no death without a birth

    TTestAgent* passive = placeNew(cls, 1, 1);
    passive->active = false;
    events.lines.clear();
    // Clearing the place destroys the agent it owns.
    simulation->placeAt(1, 1)->clear();
    EXPECT_TRUE(events.lines.empty());  // passive agents die silently
}

TEST_F(AgentCore, ACarriedAgentIsTakenOutOfItsCarrier) {
    TTestAgent* carrierAgent = placeNew(cls, 1, 1);
    TAgentPtr owner;
    TTestAgent* cargo = agentWith(owner);
    carrierAgent->carry(std::move(owner));
    // The owner is now the carrier, so the agent must be found and released there instead of at a
    // place.
    TAgentPtr taken = cargo->takeOutOfWorld();
    EXPECT_EQ(taken.get(), cargo);
    EXPECT_EQ(cargo->carrier, nullptr);
    EXPECT_TRUE(carrierAgent->cargo.empty());

    carrierAgent->carry(std::move(taken));
    // The cargo is released by its carrier first and then handed to the place together with its
    // own pointer; the null result says the place kept it.
    EXPECT_FALSE(cargo->setPlace(simulation->placeAt(2, 2), cargo->takeOutOfWorld()));  // put down
    EXPECT_EQ(cargo->place, simulation->placeAt(2, 2));
    EXPECT_EQ(cargo->carrier, nullptr);
}

TEST_F(AgentCore, DrawOffsetsScatterAgentsInTheirCell) {
    species = std::make_unique<TSpecies>();
    TClassDescriptor* food = makeClass("Crumb", "food");  // the kernel's food picture
    // The room left for scattering depends on the visible part of the picture, so the limits below
    // are computed from it.
    auto [w, h] = TImagesDescriptor::visibleSize(species->images->pictureOf("food", 1));
    ASSERT_LT(w, 20);
    ASSERT_LT(h, 20);
    displayManager.cellSize = 20;
    int32_t maxX = 0, maxY = 0;
    // Enough agents that the largest offset in both directions is expected to occur, which the
    // checks after the loop require.
    for (int i = 0; i < 200; ++i) {
        TAgentPtr owner;
        TTestAgent* agent = newAgent(food, owner);
        ASSERT_GE(agent->drawX, 0);
        // The offset starts at 0, so in a cell of 20 a picture 8 wide could stand at 0 to 11.
        ASSERT_LE(agent->drawX, 20 - w - 1);
        ASSERT_GE(agent->drawY, 0);
        ASSERT_LE(agent->drawY, 20 - h - 1);
        maxX = std::max(maxX, agent->drawX);
        maxY = std::max(maxY, agent->drawY);
    }
    EXPECT_EQ(maxX, 20 - w - 1);
    EXPECT_EQ(maxY, 20 - h - 1);

    // Now one side of the picture fills the cell and the other is at least as large, which leaves
    // no range to draw from; both offsets must be 0.
    displayManager.cellSize = static_cast<uint8_t>(std::min(w, h));  // as large as the cell or larger
    TAgentPtr owner;
    TTestAgent* tight = newAgent(food, owner);
    EXPECT_EQ(tight->drawX, 0);
    EXPECT_EQ(tight->drawY, 0);
}

TEST_F(AgentCore, AnAgentDrawsItsPictureAtItsOffsetInsideItsPlace) {
    species = std::make_unique<TSpecies>();
    displayManager.cellSize = 20;
    TRecordingCanvas canvas;
    displayManager.canvas = &canvas;
    displayManager.displayOn = true;
    TTestAgent* agent = placeNew(makeClass("Crumb", "food"), 3, 2);
    // Forgets what placing the agent may have drawn.
    canvas.bitmaps.clear();
    agent->drawX = 3;
    agent->drawY = 4;
    agent->draw();
    // Places count from 1: (3 - 1) times 20 plus 3 is 43, and (2 - 1) times 20 plus 4 is 24.
    EXPECT_EQ(canvas.bitmaps, (std::vector<std::pair<int, int>>{{43, 24}}));
    // Keeps the agent alive without a place, so that draw can still be called on it.
    TAgentPtr off = agent->setPlace(nullptr);
    canvas.bitmaps.clear();
    agent->draw();
    EXPECT_TRUE(canvas.bitmaps.empty());
    // The canvas is a local of this test, so the manager must let go of it before it is destroyed.
    displayManager.canvas = nullptr;
}

}  // namespace
