// Reproductive agents: lineages and mothers, laying, and the lineage kept from one stage to the next.

#include "kernel/colony_fixture.h"

namespace {

using namespace colonytest;

// The world has two rows of three places, so x runs from 1 to 3 and y from 1 to 2.
class ReproductiveTest : public TColonyTest {
protected:
    void SetUp() override {
        TColonyTest::SetUp();
        readSpecies("living.spc");
        buildWorld({"...", "..."});
    }
};

TEST_F(ReproductiveTest, AQueenFoundsALineageAndHerOffspringCarryIt) {
    // Seven is set beforehand so that the lineage below can only come from this counter, which
    // then moves on to 8.
    scheduler->nextLineage = 7;
    auto* queen = placeNew<TReproductiveAgent>("Queen", 2, 1, 3);
    EXPECT_TRUE(queen->isReproductive());
    EXPECT_EQ(queen->lineage, 7);
    EXPECT_EQ(queen->mother, 3);
    EXPECT_EQ(scheduler->nextLineage, 8);

    EXPECT_FLOAT_EQ(queen->reproducingInterval->getValue(), 0);
    events.lines.clear();
    EXPECT_EQ(run(*queen, "reproduce()"), doSuccess);
    EXPECT_EQ(run(*queen, "reproduce()", true), repeatSuccess);
    TAgentRefs larvae = placeAt(2, 1).agentsOfType("larva");
    ASSERT_EQ(larvae.size(), 2U);
    // The cast is unchecked: it relies on the type name larva belonging to brood agents.
    for (TAgent* larva : larvae) {
        EXPECT_EQ(static_cast<TBroodAgent*>(larva)->lineage, 7);
        EXPECT_TRUE(scheduled(larva));
    }
    EXPECT_EQ(events.lines, (std::vector<std::string>{"born larva", "born larva"}));
    // Laying brings the interval to its maximum, and no further.
    EXPECT_FLOAT_EQ(queen->reproducingInterval->getValue(), 500);
}

// The larva's lineage 2 becomes the queen's mother, while her own lineage is drawn from the
// counter: 4, leaving 5.
TEST_F(ReproductiveTest, ABroodAgentMaturingIntoAQueenMakesItsLineageHerMother) {
    scheduler->nextLineage = 4;
    auto* larva = placeNew<TBroodAgent>("RoyalLarva", 1, 2, 2);
    setValue(larva->lifeTime, 100);
    EXPECT_EQ(run(*larva, "mature()"), doSuccess);
    TAgentRefs queens = placeAt(1, 2).agentsOfType("queen");
    // The assertion ends the test here on a wrong count, so queens[0] is not read from an empty
    // list.
    ASSERT_EQ(queens.size(), 1U);
    auto* queen = static_cast<TReproductiveAgent*>(queens[0]);
    EXPECT_EQ(queen->mother, 2);
    EXPECT_EQ(queen->lineage, 4);
    EXPECT_EQ(scheduler->nextLineage, 5);
}

}  // namespace
