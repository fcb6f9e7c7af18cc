// Model "division": with learning, workers specialise and a larger colony divides its labour more; without
// learning they do not (data/SPECIES/division.spc, docs/models/division.md).

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "batch/collect.h"
#include "batch/division.h"
#include "batch/modelmeasures.h"
#include "science/model_support.h"

namespace {

using science::spreadOf;
using science::TSpread;

// Seeds 1 to 8 for each of the four settings make 32 runs in all.
constexpr int replicates = 8;
// A day is 12000 cycles, so a run lasts 36000. Just the last day is measured; the earlier ones
// give learning time to take effect.
constexpr int days = 3;

class Division : public science::TModelTest {
protected:
    // The division-of-labour index of the last day of one run of the bundled experiment: a colony of `size`
    // workers, with or without learning, on the seed given.
    double indexOf(int size, bool learning, int seed) {
        std::vector<std::string> parameters = {"Queen.colonySize.value=" + std::to_string(size)};
        // Learning is switched off by zeroing the two lasting changes, the gain in weight and the
        // lowering of thresholds. The threshold increment can stay: what it adds is undone when
        // the task next starts.
        if (!learning) {
            for (const char* task : {"nurse", "clean"}) {
                parameters.push_back(std::string("Worker.") + task + ".weightincrement=0");
                parameters.push_back(std::string("Worker.") + task + ".thresholddecrement=0");
            }
        }
        // Size, learning and seed all go into the name, as in "run32l1" or "run2f8", so each run
        // has its own directory, which is read back below.
        const std::string name = "run" + std::to_string(size) + (learning ? "l" : "f") + std::to_string(seed);
        runBundled("division", name, seed, parameters,
                   {"--save", "taskfreq=12000", "--no-save", "global", "--duration", std::to_string(days * 12000)});
        return divisionOfLabour(lastPeriodTaskCounts(readTaskFrequencies(home + "EXP/" + name))).index;
    }
    TSpread indexes(int size, bool learning) {
        std::vector<double> values;
        for (int seed = 1; seed <= replicates; ++seed) values.push_back(indexOf(size, learning, seed));
        return spreadOf(values);
    }
};

TEST_F(Division, LearningWorkersSpecialiseAndMoreSoInALargerColony) {
    std::map<std::pair<int, bool>, TSpread> figures;
    for (int size : {2, 32}) {
        for (bool learning : {true, false}) figures[{size, learning}] = indexes(size, learning);
    }
    // A fatal failure inside a helper leaves only that helper, so without this check the
    // comparisons would go on with meaningless figures.
    if (HasFatalFailure()) return;
    for (const auto& [key, spread] : figures) {
        RecordProperty("index_" + std::to_string(key.first) + (key.second ? "_learning" : "_fixed"),
                       std::to_string(spread.mean) + " sd " + std::to_string(spread.sd));
    }
    for (int size : {2, 32}) {
        SCOPED_TRACE("colony of " + std::to_string(size));
        const TSpread& with = figures[{size, true}];
        const TSpread& without = figures[{size, false}];
        EXPECT_TRUE(science::clearlyAbove(with, without, 3, 0.2))
            << "with learning " << with.mean << " sd " << with.sd << ", without " << without.mean << " sd "
            << without.sd;
        // The comparison above looks at the gap alone; this bound also holds the index without
        // learning close to zero.
        EXPECT_LT(without.mean, 0.05) << "without learning every worker does the same mix";
    }
    // Both colonies learn here, so size is the only setting that differs.
    const TSpread& small = figures[{2, true}];
    const TSpread& large = figures[{32, true}];
    EXPECT_TRUE(science::clearlyAbove(large, small, 2, 0.1))
        << "32 workers " << large.mean << " sd " << large.sd << ", 2 workers " << small.mean << " sd " << small.sd;
}

}  // namespace
