// The agent record of experiment files: writing, and reading back through readAgentRecord.

#include <bit>
#include <cmath>
#include <cstdint>

#include "kernel/simulation_fixture.h"
#include "text/errors.h"
#include "text/textfile.h"

using namespace worldtest;

namespace {

// Checks both directions of the agent record: the exact text an agent writes, and the agent that
// results from parsing such a text, down to a second writing that must give the same characters.
// SetUp builds a small world and one class with two variables and three tasks; a test then takes
// an agent's text through recordText, or writes one by hand, and feeds it to readAll. An agent
// that got a place belongs to the world, one that did not to `unplaced`, so the raw pointers
// readAll returns hold while that owner does.
class AgentRecord : public TWorldTest {
protected:
    void SetUp() override {
        TWorldTest::SetUp();
        buildWorld({"...", "..."});
        cls = makeClass("Worker", "worker");
        // The initial values are what a new agent's variables start with, hence the 3.000 and
        // 1.500 in the expected text.
        cls->addVariable("age")->init = 3.0F;
        cls->addVariable("hunger")->init = 1.5F;
        // Weight 1 and threshold 2 reappear in taskLine, so the two must be changed together.
        for (const char* name : {"A", "B", "C"}) addTask(cls, name, 1.0F, 2.0F);
    }
    // Reads every agent record of the text as the experiment reader does; the agents no place took are kept in
    // `unplaced`.
    std::vector<TAgent*> readAll(const std::string& text, const std::string& name = "EXP/test/seed.exp") {
        // The name given here is what a read error later reports as its file.
        TTextReader file = TTextReader::fromText(text, name);
        std::vector<TAgent*> read;
        std::string line;
        while (file.readLine(line)) {
            // Passes over markers and blank lines, and over whatever lines a record's reading left
            // behind.
            if (keywordOf(line) != "agent") continue;
            TAgentPtr agent = makeAgent<TTestAgent>(cls);
            // The raw pointer is taken before the move, after which `agent` no longer holds
            // anything.
            read.push_back(agent.get());
            // A null result means a place now owns the agent; otherwise ownership comes back and
            // `unplaced` keeps the agent alive for the checks.
            TAgentPtr left = readAgentRecord(std::move(agent), recordBody(line, file), file, true);
            if (left) unplaced.push_back(std::move(left));
        }
        return read;
    }
    // The line of a task still in the state its class gave it; weight and threshold appear without
    // decimals, the other levels with three.
    static std::string taskLine(const std::string& keyword, const std::string& name) {
        return keyword + " " + name +
               " {weight 1 threshold 2 initialthreshold 2.000 activitylevel 0.000 weightincrement 0.100 "
               "thresholdincrement 1.000 thresholddecrement 0.500 activityleveldecrement 1.000 activationlevel 0.000 "
               "execmark 0}\n";
    }
    TClassDescriptor* cls = nullptr;
    std::vector<TAgentPtr> unplaced;
};

TEST_F(AgentRecord, AnAgentWritesItsHeaderVariablesAndTasks) {
    TTestAgent* agent = placeNew(cls, 2, 1);
    agent->makeCurrent("B");
    agent->activationLevel = 4.0;
    agent->wait = 2;
    // The current task comes first under its own keyword and the resting ones follow in key order.
    // The header's count of 3 includes the current task, though it is not among the resting tasks.
    EXPECT_EQ(recordText(*agent), "agent Worker {x 2 y 1 activationLevel 4.000 wait 2 vars 2 tasks 3 }\n"
                               "var age {value 3.000}\n"
                               "var hunger {value 1.500}\n" +
                                   taskLine("currenttask", "B") + "{}\n\n" + taskLine("task", "A") + "{}\n" +
                                   taskLine("task", "C") + "{}\n\n");
}

TEST_F(AgentRecord, AnAgentWithoutPlaceOrCurrentTaskWritesZeros) {
    TAgentPtr owner;
    TTestAgent* agent = newAgent(cls, owner);
    agent->activationLevel = -1.0;
    std::string text = recordText(*agent);
    EXPECT_EQ(text.substr(0, text.find('\n')), "agent Worker {x 0 y 0 activationLevel -1.000 wait 0 vars 2 tasks 3 }");
    // With no current task the record still closes with a blank line after its last task.
    EXPECT_EQ(text.substr(text.size() - 4), "{}\n\n");

    // Read back, it gets no place and is not scheduled; the reader keeps it.
    std::vector<TAgent*> read = readAll(text);
    ASSERT_EQ(read.size(), 1U);
    EXPECT_EQ(read[0]->place, nullptr);
    EXPECT_TRUE(scheduler->newAgents.empty());
    ASSERT_EQ(unplaced.size(), 1U);
    EXPECT_EQ(unplaced[0].get(), read[0]);
}

TEST_F(AgentRecord, ReadingBackRestoresTheAgentOnItsPlaceAndInTheScheduler) {
    TTestAgent* agent = placeNew(cls, 3, 2);
    agent->makeCurrent("C");
    agent->currentTask->activityLevel = 2.5F;
    agent->currentTask->execMark = 1;
    agent->tasks->atKey("A")->weight = 0.25F;
    agent->variables.atKey("hunger")->value = 7.25F;
    agent->activationLevel = 6.5;
    // The largest wait the reader accepts.
    agent->wait = 65535;
    std::string text = recordText(*agent);
    std::unique_ptr<TSimulation> old = std::move(simulation);
    // The old world goes, with the agent standing in it, before the new one is built, so the text
    // alone carries the state across.
    old.reset();
    buildWorld({"...", "..."});
    // Drops what was logged so far, so that the later check sees the birth caused by reading and
    // nothing else.
    events.lines.clear();

    std::vector<TAgent*> read = readAll("//Begin agents\n" + text + "//End agents\n");
    ASSERT_EQ(read.size(), 1U);
    TAgent* back = read[0];
    EXPECT_EQ(back->place, simulation->placeAt(3, 2));
    EXPECT_EQ(scheduler->newAgents, (TAgentRefs{back}));
    EXPECT_EQ(events.lines, (std::vector<std::string>{"born worker"}));
    EXPECT_EQ(back->currentTaskName(), "C");
    EXPECT_EQ(back->currentActivity(), 2.5F);
    // Three tasks less C, which was read back as the current one.
    EXPECT_EQ(back->tasks->count(), 2);
    EXPECT_EQ(back->wait, 65535);
    // Writing again compares the fields not checked singly above.
    EXPECT_EQ(recordText(*back), text);
}

TEST_F(AgentRecord, ValuesThatAreNotFiniteReadBackAsTheyWere) {
    // An intensity past the single-precision range turns weights and thresholds into NaN as the arithmetic
    // makes it (with its sign bit set on this machine), and variables into infinities.
    volatile float huge = 1e38F;
    const float infinite = huge * huge;
    const float notANumber = infinite - infinite;
    TTestAgent* agent = placeNew(cls, 1, 1);
    agent->makeCurrent("B");
    agent->currentTask->weight = notANumber;
    // Negation flips the sign bit, so NaNs of both signs go through the text.
    agent->currentTask->threshold = -notANumber;
    agent->tasks->atKey("A")->weight = infinite;
    agent->tasks->atKey("C")->activityLevel = -infinite;
    agent->variables.atKey("age")->value = notANumber;
    agent->activationLevel = static_cast<double>(notANumber);
    const std::string text = recordText(*agent);
    ASSERT_NE(text.find("nan"), std::string::npos) << text;
    std::unique_ptr<TSimulation> old = std::move(simulation);
    old.reset();
    buildWorld({"...", "..."});

    std::vector<TAgent*> read = readAll("//Begin agents\n" + text + "//End agents\n");
    ASSERT_EQ(read.size(), 1U);
    TAgent* back = read[0];
    // NaN is unequal even to itself, so the comparison is made on the bit patterns.
    auto sameBits = [](float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); };
    EXPECT_TRUE(sameBits(back->currentTask->weight, notANumber));
    EXPECT_TRUE(sameBits(back->currentTask->threshold, -notANumber));
    EXPECT_TRUE(sameBits(back->tasks->atKey("A")->weight, infinite));
    EXPECT_TRUE(sameBits(back->tasks->atKey("C")->activityLevel, -infinite));
    EXPECT_TRUE(sameBits(back->variables.atKey("age")->value, notANumber));
    // This field is a double, checked here for being NaN and for its sign, not for its full bit
    // pattern.
    EXPECT_TRUE(std::isnan(back->activationLevel) && std::signbit(back->activationLevel) == std::signbit(notANumber));
    EXPECT_EQ(recordText(*back), text);
}

TEST_F(AgentRecord, AWaitOutsideItsRangeIsAnInputOutputErrorNamingTheFileLineAndValue) {
    // One value above the range and one below it.
    for (const char* value : {"70000", "-1"}) {
        // The marker and the blank line put the agent on the third line, the number the error must
        // carry.
        std::string text = std::string("//Begin agents\n\nagent Worker {x 1 y 1 wait ") + value + " }\n";
        try {
            readAll(text);
            ADD_FAILURE() << "wait " << value << " was read";
        } catch (const EInOutError& error) {
            EXPECT_EQ(error.file, "EXP/test/seed.exp");
            EXPECT_EQ(error.line, 3);
            EXPECT_EQ(error.message, std::string("wait ") + value + " is outside 0..65535");
        }
        // The header names a valid position ahead of the bad wait, yet the place stays empty.
        EXPECT_TRUE(simulation->placeAt(1, 1)->isEmpty());
        EXPECT_TRUE(events.lines.empty());  // the refused agent was never born
    }
}

TEST_F(AgentRecord, RecordsTheAgentLacksAreSkipped) {
    // Each unknown name stands before a known one. A skipped task must take its "{}" line along,
    // and still counts towards the announced 3.
    std::vector<TAgent*> read = readAll(
        "agent Worker {x 1 y 1 vars 2 tasks 3 }\n"
        "var unknown {value 5.000}\n"
        "var age {value 9.000}\n"
        "currenttask nothing {weight 7}\n"
        "{}\n"
        "task Zed {weight 5}\n"
        "{}\n"
        "task A {weight 5}\n"
        "{}\n");
    ASSERT_EQ(read.size(), 1U);
    EXPECT_EQ(read[0]->variables.atKey("age")->value, 9.0F);
    EXPECT_EQ(read[0]->currentTask, nullptr);
    EXPECT_EQ(read[0]->tasks->atKey("A")->weight, 5.0F);
    // B is not mentioned in the text and keeps the weight of its class.
    EXPECT_EQ(read[0]->tasks->atKey("B")->weight, 1.0F);
}

TEST_F(AgentRecord, ARecordAnnouncingMoreThanItHoldsNeverTakesTheNextAgentsLines) {
    // The first header promises three variables and a task but one variable follows. The second
    // agent line must be left for readAll to find, and its task A must not reach the first agent,
    // whose A stays at weight 1.
    std::vector<TAgent*> read = readAll(
        "//Begin agents\n"
        "agent Worker {x 1 y 1 vars 3 tasks 1 }\n"
        "var age {value 9.000}\n"
        "\n"
        "agent Worker {x 2 y 1 vars 1 tasks 1 }\n"
        "var age {value 4.000}\n"
        "task A {weight 6}\n"
        "{}\n"
        "//End agents\n");
    ASSERT_EQ(read.size(), 2U);
    EXPECT_EQ(read[0]->variables.atKey("age")->value, 9.0F);
    EXPECT_EQ(read[0]->tasks->atKey("A")->weight, 1.0F);
    EXPECT_EQ(read[1]->place, simulation->placeAt(2, 1));
    EXPECT_EQ(read[1]->variables.atKey("age")->value, 4.0F);
    EXPECT_EQ(read[1]->tasks->atKey("A")->weight, 6.0F);
}

TEST_F(AgentRecord, AFileEndingEarlyStopsThatAgentsReading) {
    std::vector<TAgent*> read = readAll("agent Worker {x 1 y 2 vars 2 tasks 3 }\nvar hunger {value 2.000}\n");
    ASSERT_EQ(read.size(), 1U);
    // The position from the header counts although the announced tasks never come.
    EXPECT_EQ(read[0]->place, simulation->placeAt(1, 2));
    EXPECT_EQ(read[0]->variables.atKey("hunger")->value, 2.0F);
}

TEST_F(AgentRecord, AnAgentWhosePlaceIsAnObstacleOrOutsideIsNotPlaced) {
    // Replaces the world of SetUp by one row of two cells: x 2 is the obstacle, x 5 lies beyond
    // the edge.
    buildWorld({".#"});
    std::vector<TAgent*> read = readAll(
        "agent Worker {x 2 y 1 vars 1 tasks 0 }\n"
        "var age {value 9.000}\n"
        "agent Worker {x 5 y 1 vars 0 tasks 0 }\n");
    ASSERT_EQ(read.size(), 2U);
    EXPECT_EQ(unplaced.size(), 2U);
    EXPECT_EQ(read[0]->variables.atKey("age")->value, 9.0F);  // its records are still read past
    EXPECT_TRUE(scheduler->newAgents.empty());
    std::string log = readDebugLog();
    // The log writes a position as x@y.
    EXPECT_NE(log.find("Agent Worker not placed at 2@1: an obstacle"), std::string::npos);
    EXPECT_NE(log.find("Agent Worker not placed at 5@1: outside the nest"), std::string::npos);
}

}  // namespace
