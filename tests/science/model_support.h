#pragma once
// What the tests of the model library share: variants of a bundled species made by replacing pieces of
// its text, runs of orlix-run in the test's own program folder, and the mean and spread of replicates.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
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
    // SPECIES/`name` of the test's folder: SPECIES/`source` with each piece replaced; every piece must occur.
    void writeVariant(const std::string& source, const std::string& name,
                      const std::vector<std::pair<std::string, std::string>>& replacements) const {
        std::string text = contentOf(home + "SPECIES/" + source);
        for (const auto& [piece, replacement] : replacements) {
            std::size_t at = text.find(piece);
            ASSERT_NE(at, std::string::npos) << source << " has no \"" << piece << "\"";
            for (; at != std::string::npos; at = text.find(piece, at + replacement.size())) {
                text.replace(at, piece.size(), replacement);
            }
        }
        std::ofstream(home + "SPECIES/" + name, std::ios::binary) << text;
    }
    // orlix-run, which must succeed.
    void runOk(const std::vector<std::string>& arguments) const {
        const runtest::TRun result = run(arguments);
        ASSERT_EQ(result.status, 0) << result.err;
    }
};

}  // namespace science
