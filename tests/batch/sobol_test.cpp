/*
 * Checks the Saltelli sample and the Sobol indices estimated from it, first by layout and then
 * against a function with a known answer. A sample is a list of rows of shares in [0, 1): n rows
 * of A, n of B, then n for each of the k mixed blocks. A test turns each row into one response and
 * hands the responses to sobolIndex, which finds them by position, so they must stay in sample
 * order. A NaN marks a row without a response.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "batch/sobol.h"

namespace {

// The Ishigami function, f = sin x1 + a sin^2 x2 + b x3^4 sin x1 over x in [-pi, pi]^3, whose indices are known
// in closed form (Ishigami and Homma 1990; the total of x1 takes in its interaction with x3).
constexpr double ishigamiA = 7.0;
constexpr double ishigamiB = 0.1;

// Each share is stretched to [-pi, pi), so 0.5 becomes 0. The third variable acts through its
// product with sin x1 alone, which is why its first index is 0 and its total is not.
double ishigami(const std::vector<double>& shares) {
    const double pi = std::numbers::pi;
    const double x1 = -pi + 2 * pi * shares[0];
    const double x2 = -pi + 2 * pi * shares[1];
    const double x3 = -pi + 2 * pi * shares[2];
    return std::sin(x1) + ishigamiA * std::sin(x2) * std::sin(x2) + ishigamiB * std::pow(x3, 4) * std::sin(x1);
}

struct TKnownIndices {
    double first[3];
    double total[3];
};

TKnownIndices ishigamiIndices() {
    const double pi4 = std::pow(std::numbers::pi, 4);
    const double pi8 = pi4 * pi4;
    // The mean of x^4 over the range is pi^4 / 5. The three parts come to about 4.35, 6.13 and
    // 3.37, so the first indices are about 0.31, 0.44 and 0 and the totals 0.56, 0.44 and 0.24.
    const double v1 = 0.5 * std::pow(1 + ishigamiB * pi4 / 5, 2);
    const double v2 = ishigamiA * ishigamiA / 8;
    const double v13 = ishigamiB * ishigamiB * pi8 * (1.0 / 18 - 1.0 / 50);
    const double v = v1 + v2 + v13;
    return {{v1 / v, v2 / v, 0.0}, {(v1 + v13) / v, v2 / v, v13 / v}};
}

}  // namespace

TEST(Sobol, SampleHoldsABAndEachABWithOneColumnOfB) {
    const std::size_t n = 5, k = 3;
    const auto sample = saltelliSample(n, k, 11);
    ASSERT_EQ(sample.size(), n * (k + 2));
    for (std::size_t i = 0; i < k; ++i) {
        for (std::size_t j = 0; j < n; ++j) {
            const auto& a = sample[j];
            const auto& b = sample[n + j];
            const auto& ab = sample[(2 + i) * n + j];
            for (std::size_t column = 0; column < k; ++column) {
                EXPECT_EQ(ab[column], column == i ? b[column] : a[column]) << "AB_" << i << " row " << j;
                // If A and B agreed in a column, the exchange of that column could not be seen.
                EXPECT_NE(a[column], b[column]);
                EXPECT_GE(a[column], 0.0);
                EXPECT_LT(a[column], 1.0);
            }
        }
    }
    EXPECT_EQ(saltelliSample(n, k, 11), sample);
    EXPECT_NE(saltelliSample(n, k, 12), sample);
}

// Two samples of different seeds: the estimates lie near the closed form, each inside its bootstrap interval,
// which is narrow at this size.
TEST(Sobol, IshigamiIndicesMatchTheirClosedForm) {
    const std::size_t n = 20000, k = 3;
    const TKnownIndices known = ishigamiIndices();
    for (uint64_t seed : {3, 4}) {
        std::vector<double> responses;
        for (const auto& shares : saltelliSample(n, k, seed)) responses.push_back(ishigami(shares));
        for (std::size_t i = 0; i < k; ++i) {
            const TSobolIndex index = sobolIndex(responses, n, k, i, 300, seed);
            EXPECT_EQ(index.rows, n);
            EXPECT_NEAR(index.first, known.first[i], 0.03) << "S_" << i + 1 << ", seed " << seed;
            EXPECT_NEAR(index.total, known.total[i], 0.03) << "ST_" << i + 1 << ", seed " << seed;
            EXPECT_LT(index.firstLow, index.first);
            EXPECT_GT(index.firstHigh, index.first);
            EXPECT_LT(index.totalLow, index.total);
            EXPECT_GT(index.totalHigh, index.total);
            EXPECT_LT(index.firstHigh - index.firstLow, 0.06);
            EXPECT_LT(index.totalHigh - index.totalLow, 0.06);
        }
    }
}

TEST(Sobol, RowsWithoutAResponseAreLeftOutAndTooFewGiveNoFigure) {
    const std::size_t n = 4, k = 2;
    std::vector<double> responses;
    for (const auto& shares : saltelliSample(n, k, 1)) responses.push_back(shares[0] + 2 * shares[1]);
    responses[1] = std::nan("");                // row 1 of A
    responses[(2 + 1) * n + 2] = std::nan("");  // row 2 of AB_2
    // Target 0 uses A, B and AB_1 and so loses row 1 alone; target 1 uses AB_2 as well and loses
    // rows 1 and 2.
    EXPECT_EQ(sobolIndex(responses, n, k, 0, 0, 1).rows, 3u);
    EXPECT_EQ(sobolIndex(responses, n, k, 1, 0, 1).rows, 2u);
    for (std::size_t j = 1; j < n; ++j) responses[j] = std::nan("");
    const TSobolIndex none = sobolIndex(responses, n, k, 0, 10, 1);
    // Row 0 is the one row left complete, and a single row has no variance to divide by, so the
    // figures are NaN.
    EXPECT_EQ(none.rows, 1u);
    EXPECT_TRUE(std::isnan(none.first));
    EXPECT_TRUE(std::isnan(none.totalHigh));
}
