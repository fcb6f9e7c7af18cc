// The agent records of the living, brood, food, moving and reproductive agents: their header items, carried
// agents written inside their carrier and read back into its carried list, and values out of range.

#include <cstdint>
#include <limits>

#include "kernel/colony_fixture.h"
#include "text/errors.h"

namespace {

using namespace colonytest;
using worldtest::recordText;

// Each test starts from the species of living.spc on an open nest three places wide and two high,
// places agents on it and checks the text recordText writes for them. readAll takes the way back:
// it makes an agent by its class name, hands it to readAgentRecord and expects it to end up in the
// nest. The round trip writes a carrier, builds a second world and reads the text into that.
// Errors on the way surface as EInOutError with file, line and message.
class ColonyRecordTest : public TColonyTest {
protected:
    void SetUp() override {
        TColonyTest::SetUp();
        // The species comes first, because buildWorld looks up the class "Simulation" in it.
        readSpecies("living.spc");
        buildWorld({"...", "..."});
    }
    static std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

    // Reads the agent records of the text as the experiment reader does (Food with 20, others with 0).
    static void readAll(const std::string& text) {
        // The name given here is what a reading error later reports as its file.
        TTextReader file = TTextReader::fromText(text, "EXP/test/seed.exp");
        std::string line;
        while (file.readLine(line)) {
            if (keywordOf(line) != "agent") continue;
            std::string className = recordName(line);
            TAgentPtr agent = species->createAgent(className, className == "Food" ? 20 : 0);
            ASSERT_TRUE(agent) << className;
            // The agent is moved into the call; what comes back is null once it has a place, and
            // otherwise still belongs to the caller.
            TAgentPtr left = readAgentRecord(std::move(agent), recordBody(line, file), file, true);
            EXPECT_FALSE(left) << className << " found no place";
            discardUnborn(std::move(left));
        }
    }
};

TEST_F(ColonyRecordTest, EachKindAddsItsItemsToTheHeaderLine) {
    // The queen takes her lineage from this counter, hence "lineage 3" below, although she is made
    // with 1; the larva, also made with 1, shows that number as its lineage.
    scheduler->nextLineage = 3;
    auto* queen = placeNew<TReproductiveAgent>("Queen", 3, 2, 1);
    queen->angle = 6;
    auto* larva = placeNew<TBroodAgent>("Larva", 2, 1, 1);
    auto* food = placeNew<TFood>("Food", 1, 1, 40);
    auto* marker = placeNew("Marker", 1, 2);
    EXPECT_EQ(firstLine(recordText(*queen)),
              "agent Queen {x 3 y 2 activationLevel 1.000 wait 0 vars 5 tasks 0 lineage 3 index 1 angle 6 carries 0 mother 1 }");
    EXPECT_EQ(firstLine(recordText(*larva)), "agent Larva {x 2 y 1 activationLevel 1.000 wait 0 vars 3 tasks 0 lineage 1 }");
    EXPECT_EQ(firstLine(recordText(*food)), "agent Food {x 1 y 1 activationLevel 1.000 wait 0 vars 3 tasks 0 lineage 0 }");
    EXPECT_EQ(firstLine(recordText(*marker)), "agent Marker {x 1 y 2 activationLevel 1.000 wait 0 vars 0 tasks 0 }");
}

// The counter saturates instead of overflowing: the first queen gets largest - 1, the second gets
// largest, and the third gets largest again, so lineages are no longer distinct once the end is
// reached.
TEST_F(ColonyRecordTest, TheLineageCounterStopsAtItsLargestValue) {
    constexpr int32_t largest = std::numeric_limits<int32_t>::max();
    scheduler->nextLineage = largest - 1;
    auto* first = placeNew<TReproductiveAgent>("Queen", 1, 1, 1);
    auto* second = placeNew<TReproductiveAgent>("Queen", 2, 1, 1);
    auto* third = placeNew<TReproductiveAgent>("Queen", 3, 1, 1);
    EXPECT_EQ(first->lineage, largest - 1);
    EXPECT_EQ(second->lineage, largest);
    EXPECT_EQ(third->lineage, largest);
    EXPECT_EQ(scheduler->nextLineage, largest);
}

TEST_F(ColonyRecordTest, AWorkerCarryingALarvaIsWrittenWithItAndReadBackWithIt) {
    auto* worker = placeNew<TMovingAgent>("Worker", 2, 2);
    auto* larva = placeNew<TBroodAgent>("Larva", 2, 2, 9);
    ASSERT_EQ(run(*worker, "carryOne(larva)"), doSuccess);
    worker->angle = 5;
    worker->makeCurrent("larva");
    setValue(worker->lifeTime, 42);
    // 2.25 is exact in binary and fits the three decimals of the record, so the value survives
    // writing and reading unchanged.
    setValue(larva->foodLevel, 2.25F);

    std::string text = recordText(*worker);
    std::size_t carrierAt = text.find("agent Worker {x 2 y 2 activationLevel 1.000 wait 0 vars 4 tasks 2 lineage 0 index 1 angle 5 carries 1 }\n");
    // A carried agent stands on no place, so its record gives x 0 y 0.
    std::size_t loadAt = text.find("agent Larva {x 0 y 0 activationLevel 1.000 wait 0 vars 3 tasks 0 lineage 9 }\n");
    EXPECT_EQ(carrierAt, 0U) << text;
    ASSERT_NE(loadAt, std::string::npos) << text;
    // The search starts at the larva's header, so that the variable found belongs to the load.
    EXPECT_NE(text.find("var foodLevel {value 2.250}", loadAt), std::string::npos) << text;

    // The new simulation replaces the one holding the first worker and larva, so their pointers
    // must not be used from here on.
    buildWorld({"...", "..."});
    readAll(text);
    ASSERT_EQ(placeAt(2, 2).agents.size(), 1U);
    auto* readWorker = dynamic_cast<TMovingAgent*>(placeAt(2, 2).agents.front().get());
    ASSERT_NE(readWorker, nullptr);
    EXPECT_EQ(readWorker->index(), 1);
    EXPECT_EQ(readWorker->angle, 5);
    EXPECT_EQ(readWorker->currentTaskName(), "larva");
    EXPECT_FLOAT_EQ(readWorker->lifeTime->getValue(), 42);
    ASSERT_EQ(readWorker->carried.size(), 1U);
    auto* readLarva = dynamic_cast<TBroodAgent*>(readWorker->carried.front().get());
    ASSERT_NE(readLarva, nullptr);
    EXPECT_EQ(readLarva->place, nullptr);
    EXPECT_EQ(readLarva->carrier, readWorker);
    EXPECT_EQ(readLarva->lineage, 9);
    EXPECT_FLOAT_EQ(readLarva->foodLevel->value, 2.25F);
    EXPECT_TRUE(scheduled(readWorker));
    // The load is scheduled although it has no place, yet it does not count among the emitters of
    // its carrier's place.
    EXPECT_TRUE(scheduled(readLarva));
    EXPECT_TRUE(placeAt(2, 2).livingEmittersHere("larva").empty());
    EXPECT_EQ(recordText(*readWorker), text);

    steps(3);
    EXPECT_EQ(scheduler->countByType(), (TStringList{"larva=1", "worker=1"}));
}

TEST_F(ColonyRecordTest, AnIndexOrAngleOutOfRangeStopsTheReadingNamingFileLineAndValue) {
    struct Case {
        std::string text;
        int line;
        std::string message;
    };
    const std::string header = "agent Worker {x 1 y 1 activationLevel 1.000 wait 0 vars 0 tasks 0 lineage 0 ";
    const Case cases[] = {
        {header + "index 256 angle 0 carries 0 }\n", 1, "index 256 is outside 0..255"},
        {header + "index -1 angle 0 carries 0 }\n", 1, "index -1 is outside 0..255"},
        {header + "index 1 angle 8 carries 0 }\n", 1, "angle 8 is outside 0..7"},
        {header + "index 1 angle 0 carries 1 }\n\n" +
             "agent Worker {x 0 y 0 activationLevel 1.000 wait 0 vars 0 tasks 0 lineage 0 index 2 angle 9 carries 0 }\n",
         3, "angle 9 is outside 0..7"},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh nest, so nothing read by an earlier one remains.
        buildWorld({"..."});
        try {
            readAll(c.text);
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const EInOutError& error) {
            EXPECT_EQ(error.file, "EXP/test/seed.exp");
            EXPECT_EQ(error.line, c.line) << c.text;
            EXPECT_NE(error.message.find(c.message), std::string::npos) << error.message;
        }
    }
}

}  // namespace
