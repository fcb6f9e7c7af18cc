// Model "broodcare": workers gather scattered larvae on and next to the sources of humidity and keep them
// there (data/SPECIES/broodcare.spc, docs/models/broodcare.md).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/savedstate.h"
#include "science/model_support.h"

namespace {

constexpr int replicates = 4;

class Broodcare : public science::TModelTest {
protected:
    // The share of the larvae by humidity at the end of a run of the bundled experiment of `cycles` cycles.
    double shareAfter(int cycles, int seed) {
        const std::string name = "run" + std::to_string(cycles) + "s" + std::to_string(seed);
        runBundled("broodcare", name, seed, {},
                   {"--duration", std::to_string(cycles), "--save", "global=" + std::to_string(cycles)});
        return broodNearHumidity(linesOf(experimentFile(name, "simul001.exp"))).share();
    }
};

TEST_F(Broodcare, TheScatteredBroodIsGatheredByHumidityAndStaysThere) {
    const TBroodPlaces start = broodNearHumidity(linesOf(experimentFile("broodcare", "seed.exp")));
    EXPECT_EQ(start.brood, 24);
    EXPECT_EQ(start.nearHumidity, 0);
    for (int cycles : {500, 6000, 48000}) {
        std::vector<double> shares;
        for (int seed = 1; seed <= replicates; ++seed) shares.push_back(shareAfter(cycles, seed));
        if (HasFatalFailure()) return;
        const science::TSpread spread = science::spreadOf(shares);
        RecordProperty("share_" + std::to_string(cycles), std::to_string(spread.mean) + " sd " + std::to_string(spread.sd));
        SCOPED_TRACE("after " + std::to_string(cycles) + " cycles: " + std::to_string(spread.mean));
        if (cycles == 500) {
            // Under way: a good part gathered, not yet all.
            EXPECT_GT(spread.mean, 0.3);
            EXPECT_LT(spread.mean, 0.95);
        } else {
            EXPECT_GT(spread.mean, 0.95);  // gathered, a quarter of a day on and four days on
        }
    }
}

}  // namespace
