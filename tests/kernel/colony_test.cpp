// A whole colony of the tests' own species (colony.spc) lives 24,000 cycles: a queen lays an egg every 2000
// cycles, eggs mature into larvae after 1000 cycles, larvae are fed and mature into workers after 2000 more,
// and workers fetch food for the larvae that call for it.

#include "kernel/colony_fixture.h"

namespace {

using namespace colonytest;

class ColonyTest : public TColonyTest {
protected:
    void SetUp() override {
        TColonyTest::SetUp();
        readSpecies("colony.spc");
        buildWorld({
            "##########",
            "#F.......#",
            "#........#",
            "#........#",
            "##########",
        });
        placeNew<TReproductiveAgent>("Queen", 8, 3);
        placeNew<TMovingAgent>("Worker", 3, 3);
        placeNew<TMovingAgent>("Worker", 6, 2);
        simulation->supplyFood();
    }

    static int32_t count(const TStringList& counts, const std::string& type) {
        for (const std::string& line : counts) {
            if (line.substr(0, line.find('=')) == type) return textToInt(line.substr(line.find('=') + 1));
        }
        return 0;
    }
};

TEST_F(ColonyTest, APopulationGrowsAsItsSpeciesSays) {
    // The queen lays at cycles 2000, 4000, ... (her reproducingInterval is read, and so falls, in the cycle she is
    // made); each egg becomes a larva some 1000 cycles later and a worker some 2000 cycles after that. Each check
    // lies about 500 cycles from every change.
    struct Check {
        int32_t cycle;
        int32_t eggs, larvae, workers;
    };
    const Check checks[] = {
        {1500, 0, 0, 2},  {2500, 1, 0, 2},  {3500, 0, 1, 2},  {4500, 1, 1, 2},   {5500, 0, 1, 3},
        {6500, 1, 1, 3},  {7500, 0, 1, 4},  {12500, 1, 1, 6}, {17500, 0, 1, 9}, {23500, 0, 1, 12},
    };
    for (const Check& check : checks) {
        steps(check.cycle - cycleCount);
        TStringList counts = scheduler->countByType();
        EXPECT_EQ(count(counts, "queen"), 1) << "cycle " << check.cycle;
        EXPECT_EQ(count(counts, "egg"), check.eggs) << "cycle " << check.cycle;
        EXPECT_EQ(count(counts, "larva"), check.larvae) << "cycle " << check.cycle;
        EXPECT_EQ(count(counts, "worker"), check.workers) << "cycle " << check.cycle;
    }
    steps(24000 - cycleCount);
    EXPECT_EQ(cycleCount, 24000);

    // The workers went foraging for the larvae, and food lies in the nest.
    int32_t foraging = 0;
    for (TAgent* agent : scheduler->activeAgents) {
        if (auto* worker = dynamic_cast<TMovingAgent*>(agent)) foraging += worker->taskCount("larva");
    }
    EXPECT_GT(foraging, 0);
    EXPECT_FALSE(scheduler->passiveAgents.empty());
    EXPECT_GT(countOn(placeAt(2, 2), "food"), 0U);
}

}  // namespace
