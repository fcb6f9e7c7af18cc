// The division-of-labour index and the workers' specialisation, on matrices worked out by hand.

#include "batch/division.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct TCase {
    const char* what;
    std::vector<std::vector<double>> counts;
    double index;
    std::vector<double> specialisation;
};

TEST(DivisionOfLabour, IndexAndSpecialisationOfHandWorkedMatrices) {
    // Two workers sharing two tasks 3:1 and 1:3: p(w) = p(t) = 1/2, so
    // I = 2 (3/8) ln(3/2) + 2 (1/8) ln(1/2) = 0.130812, H = ln 2, index = 0.188722.
    const std::vector<TCase> cases = {
        {"each worker does one task only", {{10, 0}, {0, 10}}, 1.0, {1.0, 1.0}},
        {"every worker has the same mix", {{3, 1}, {6, 2}}, 0.0, {0.75, 0.75}},
        {"two workers leaning each to one task", {{3, 1}, {1, 3}}, 0.188722, {0.75, 0.75}},
        {"a worker without counts takes no part", {{3, 1}, {0, 0}, {1, 3}}, 0.188722, {0.75, 0.75}},
        {"one task only: no entropy of tasks", {{5}, {2}}, 0.0, {1.0, 1.0}},
        {"nothing counted", {{0, 0}, {0, 0}}, 0.0, {}},
        {"no workers", {}, 0.0, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        const TDivisionOfLabour result = divisionOfLabour(c.counts);
        EXPECT_NEAR(result.index, c.index, 1e-6);
        ASSERT_EQ(result.specialisation.size(), c.specialisation.size());
        for (std::size_t w = 0; w < c.specialisation.size(); ++w) {
            EXPECT_NEAR(result.specialisation[w], c.specialisation[w], 1e-12);
        }
    }
}

TEST(DivisionOfLabour, MeanSpecialisationOverTheWorkersWithCounts) {
    // Shares: 4/5, 1/2 and 1 (a specialist); the idle worker is left out.
    const TDivisionOfLabour result = divisionOfLabour({{4, 1, 0}, {0, 0, 0}, {2, 0, 2}, {0, 7, 0}});
    EXPECT_NEAR(result.meanSpecialisation(), (0.8 + 0.5 + 1.0) / 3, 1e-12);
    EXPECT_EQ(divisionOfLabour({}).meanSpecialisation(), 0.0);
}

}  // namespace
