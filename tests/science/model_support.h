#pragma once
// What the tests of the model library share: runs of the bundled experiments with parameters set, in the
// test's own program folder, and the mean and spread of replicates.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "e2e/run_support.h"

namespace science {

// Mean, standard deviation and standard error of the mean of replicate figures.
struct TSpread {
    double mean = 0;
    double sd = 0;
    double se = 0;
};

inline TSpread spreadOf(const std::vector<double>& values) {
    TSpread spread;
    if (values.empty()) return spread;
    for (double v : values) spread.mean += v;
    spread.mean /= static_cast<double>(values.size());
    if (values.size() < 2) return spread;
    double squares = 0;
    for (double v : values) squares += (v - spread.mean) * (v - spread.mean);
    spread.sd = std::sqrt(squares / static_cast<double>(values.size() - 1));
    spread.se = spread.sd / std::sqrt(static_cast<double>(values.size()));
    return spread;
}

// Whether a exceeds b by more than `times` standard errors of their difference, and by `least` at least.
inline bool clearlyAbove(const TSpread& a, const TSpread& b, double times, double least) {
    const double difference = a.mean - b.mean;
    return difference > least && difference > times * std::sqrt(a.se * a.se + b.se * b.se);
}

class TModelTest : public runtest::TRunnerTest {
protected:
    // A run of the bundled experiment `experiment` as an experiment of its own, `name` (a copy of its seed), so
    // that its files are its own: orlix-run load with the seed, each --set TARGET=VALUE of `parameters` and the
    // settings given; it must succeed.
    void runBundled(const std::string& experiment, const std::string& name, int seed,
                    const std::vector<std::string>& parameters, const std::vector<std::string>& settings) const {
        std::filesystem::create_directories(home + "EXP/" + name);
        std::filesystem::copy_file(home + "EXP/" + experiment + "/seed.exp", home + "EXP/" + name + "/seed.exp",
                                   std::filesystem::copy_options::overwrite_existing);
        std::vector<std::string> arguments = {"--seed", std::to_string(seed), "--quiet", "load", name};
        for (const std::string& parameter : parameters) arguments.insert(arguments.end(), {"--set", parameter});
        arguments.insert(arguments.end(), settings.begin(), settings.end());
        const runtest::TRun result = run(arguments);
        ASSERT_EQ(result.status, 0) << result.err;
    }
};

}  // namespace science
