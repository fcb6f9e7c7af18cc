// Model "foraging": the food brought in per day falls with the distance to the food and rises with the
// number of foragers up to a plateau (data/SPECIES/foraging.spc, docs/models/foraging.md).

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "batch/savedstate.h"
#include "science/model_support.h"

namespace {

using science::spreadOf;
using science::TSpread;

constexpr int replicates = 3;
constexpr double patchGrowthPerDay = 0.2 * 12000;

class Foraging : public science::TModelTest {
protected:
    // The food brought in during one day by `foragers` foragers whose nest lies `distance` steps from the
    // patch: the queen's foodLevel in the snapshot at the end of the day.
    double foodOfOneDay(int distance, int foragers, int seed) {
        const std::string name = "run" + std::to_string(distance) + "x" + std::to_string(foragers) + "s" + std::to_string(seed);
        runBundled("foraging", name, seed,
                   {"Queen.distance.value=" + std::to_string(distance), "Queen.foragers.value=" + std::to_string(foragers)},
                   {"--save", "global=12000", "--no-save", "demography", "--no-save", "taskfreq", "--duration", "12000"});
        for (const auto& [type, food] : foodByType(linesOf(experimentFile(name, "simul001.exp")))) {
            if (type == "queen") return food;
        }
        ADD_FAILURE() << "no queen in the snapshot of " << name;
        return 0;
    }
    TSpread food(int distance, int foragers) {
        std::vector<double> values;
        for (int seed = 1; seed <= replicates; ++seed) values.push_back(foodOfOneDay(distance, foragers, seed));
        const TSpread spread = spreadOf(values);
        RecordProperty("food_d" + std::to_string(distance) + "_f" + std::to_string(foragers),
                       std::to_string(spread.mean) + " sd " + std::to_string(spread.sd));
        return spread;
    }
};

TEST_F(Foraging, FoodFallsWithTheDistance) {
    // One forager, far below the plateau: a trip of 8 units takes about 8 x distance + 16 cycles.
    const TSpread near = food(5, 1);
    const TSpread middle = food(15, 1);
    const TSpread far = food(30, 1);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(science::clearlyAbove(near, middle, 3, 500)) << near.mean << " at 5 steps, " << middle.mean << " at 15";
    EXPECT_TRUE(science::clearlyAbove(middle, far, 3, 200)) << middle.mean << " at 15 steps, " << far.mean << " at 30";
}

TEST_F(Foraging, FoodRisesWithTheForagersUpToAPlateau) {
    std::map<int, TSpread> figures;
    for (int foragers : {1, 2, 4, 8, 16}) figures[foragers] = food(15, foragers);
    if (HasFatalFailure()) return;
    // Below the plateau each forager adds its trips: two bring in nearly twice what one brings in.
    EXPECT_GT(figures[2].mean, 1.8 * figures[1].mean);
    EXPECT_TRUE(science::clearlyAbove(figures[4], figures[2], 3, 500));
    // At the plateau the patch's growth is all there is: eight and sixteen foragers bring in the same.
    for (int foragers : {8, 16}) {
        SCOPED_TRACE(std::to_string(foragers) + " foragers");
        EXPECT_LT(figures[foragers].mean, patchGrowthPerDay);
        EXPECT_GT(figures[foragers].mean, 0.9 * patchGrowthPerDay);
    }
    EXPECT_LT(figures[16].mean - figures[8].mean, 0.02 * patchGrowthPerDay);
}

}  // namespace
