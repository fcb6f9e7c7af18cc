// Model "founding": the share of lone queens whose foundation reaches ten workers within six days falls as
// the food comes less often (Simulation.feedingTime; data/SPECIES/founding.spc, docs/models/founding.md).

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "science/model_support.h"

namespace {

constexpr int replicates = 8;
constexpr int days = 6;
constexpr int enoughWorkers = 10;

class Founding : public science::TModelTest {
protected:
    // The largest number of workers that the demography file of a run records.
    int mostWorkers(const std::string& experiment) const {
        const Lines lines = linesOf(experimentFile(experiment, "demograp.001"));
        const std::string header = "/TIME;egg;larva;pupa;queen;worker";
        EXPECT_NE(std::find(lines.begin(), lines.end(), header), lines.end()) << "the columns have changed";
        int most = 0;
        for (const std::string& line : lines) {
            if (line.empty() || line[0] == '/') continue;
            most = std::max(most, std::stoi(line.substr(line.rfind(';') + 1)));
        }
        return most;
    }
    // The share of `replicates` foundations with food every `feedingTime` cycles that reach ten workers.
    double shareFounded(int feedingTime) {
        int founded = 0;
        for (int seed = 1; seed <= replicates; ++seed) {
            const std::string name = "run" + std::to_string(feedingTime) + "s" + std::to_string(seed);
            runBundled("founding", name, seed, {"Simulation.feedingTime.value=" + std::to_string(feedingTime)},
                       {"--save", "demography=1000", "--no-save", "global", "--no-save", "taskfreq", "--duration",
                        std::to_string(days * 12000)});
            if (mostWorkers(name) >= enoughWorkers) ++founded;
        }
        const double share = static_cast<double>(founded) / replicates;
        RecordProperty("founded_" + std::to_string(feedingTime), std::to_string(share));
        return share;
    }
    using Lines = runtest::Lines;
};

TEST_F(Founding, FewerFoundationsSucceedWhenTheFoodComesLessOften) {
    std::map<int, double> share;
    for (int feedingTime : {3000, 4000, 5000}) share[feedingTime] = shareFounded(feedingTime);
    if (HasFatalFailure()) return;
    EXPECT_GE(share[3000], 0.75);
    EXPECT_LE(share[5000], 0.25);
    EXPECT_GE(share[3000], share[4000]);
    EXPECT_GE(share[4000], share[5000]);
    EXPECT_GE(share[3000] - share[5000], 0.5);
}

}  // namespace
