// The figures and tables of collect: summary statistics against a small fixture of known mean and sd, the
// t quantiles, and the comma-separated fields read back as written.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "batch/csv.h"
#include "batch/stats.h"

namespace {

TEST(Summary, FiguresOfAKnownSample) {
    // 2, 4, 4, 4, 5, 5, 7, 9: mean 5, sum of squares 32, sd sqrt(32 / 7).
    const TSummary s = summarize({9, 2, 4, 4, 5, 4, 5, 7});
    EXPECT_EQ(s.n, 8u);
    EXPECT_DOUBLE_EQ(s.mean, 5);
    EXPECT_NEAR(s.sd, std::sqrt(32.0 / 7.0), 1e-12);
    EXPECT_NEAR(s.se, std::sqrt(32.0 / 7.0) / std::sqrt(8.0), 1e-12);
    EXPECT_NEAR(s.ciHigh - s.mean, 2.364624 * s.se, 1e-6);
    EXPECT_NEAR(s.mean - s.ciLow, 2.364624 * s.se, 1e-6);
    EXPECT_EQ(s.min, 2);
    EXPECT_EQ(s.median, 4.5);
    EXPECT_EQ(s.max, 9);
    EXPECT_EQ(summarize({3, 1, 2}).median, 2);
    // One value: no spread.
    const TSummary one = summarize({7});
    EXPECT_EQ(one.mean, 7);
    EXPECT_TRUE(std::isnan(one.sd));
    EXPECT_EQ(figureText(one.sd), "");
}

TEST(Summary, StudentQuantiles) {
    EXPECT_NEAR(tQuantile975(1), 12.7062, 1e-4);
    EXPECT_NEAR(tQuantile975(9), 2.2622, 1e-4);
    EXPECT_NEAR(tQuantile975(30), 2.0423, 1e-4);
    EXPECT_NEAR(tQuantile975(40), 2.0211, 1e-4);
    EXPECT_NEAR(tQuantile975(120), 1.9799, 1e-4);
    EXPECT_NEAR(tQuantile975(100000), 1.9600, 1e-4);
}

TEST(Csv, FieldsComeBackAsWritten) {
    const TCsvRow row = {"plain", "with,comma", "say \"hi\"", "", "-0.002"};
    EXPECT_EQ(csvLine(row), "plain,\"with,comma\",\"say \"\"hi\"\"\",,-0.002");
    EXPECT_EQ(csvFields(csvLine(row)), row);
    EXPECT_EQ(figureText(0.1 + 0.2), "0.3");
    EXPECT_EQ(figureText(2.0 / 3.0), "0.6666666667");
}

}  // namespace
