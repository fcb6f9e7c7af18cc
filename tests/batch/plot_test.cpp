// What orlix-plot draws: the series read from a summary and from a demography file, and the program writing
// PNG and SVG pictures offscreen.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "batch/plotdata.h"
#include "support/testworld.h"
#include "support/textfiles.h"
#include "text/errors.h"

namespace {

namespace fs = std::filesystem;

// Puts a summary and a demography file into a fresh scratch folder for each test, checks how
// readPlotData turns either into series, then runs orlix-plot on the same files. The summary's
// second point has one replicate and so empty sd, se and confidence cells. The demography file has
// CRLF line ends and gives its time in cycles, while the summary brings its own day column. The
// helper plot hands back the program's exit code, or -1 when it did not exit normally.
class Plots : public ::testing::Test {
protected:
    void SetUp() override {
        folder = makeScratchFolder("orlix-plot");
        ASSERT_NE(folder, "");
        folder += "/";
        std::ofstream(folder + "summary.csv")
            << "point,A.b.value,cycle,day,type,n,mean,sd,se,ci_low,ci_high,min,median,max\n"
               "1,0.5,1000,0.08333333333,queen,2,1,0,0,1,1,1,1,1\n"
               "1,0.5,1000,0.08333333333,worker,2,4,1,0.7,2,6,3,4,5\n"
               "1,0.5,2000,0.1666666667,worker,2,5,1,0.7,3,7,4,5,6\n"
               "2,1.5,1000,0.08333333333,worker,1,6,,,,,6,6,6\n";
        std::ofstream(folder + "demograp.001") << "/Experiment:demo\r\n/Frequency: 1000 cycles\r\n/Date: 1/2/2026\r\n"
                                                  "/Format of the File:\r\n/TIME;queen;worker\r\n1000;1;4\r\n2000;1;6\r\n";
    }
    void TearDown() override { fs::remove_all(folder); }
    int plot(const std::string& arguments) const {
        const std::string command = "'" + testProgramDir() + "orlix-plot' " + arguments + " >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string folder;
};

TEST_F(Plots, ASummaryGivesOneSeriesPerPointWithItsBand) {
    const TPlotData data = readPlotData(folder + "summary.csv", "worker");
    EXPECT_EQ(data.title, "worker: the mean per point (A.b.value) and its 95% confidence band");
    ASSERT_EQ(data.series.size(), 2u);
    EXPECT_EQ(data.series[0].label, "point 1: 0.5");
    EXPECT_EQ(data.series[0].y, (std::vector<double>{4, 5}));
    EXPECT_EQ(data.series[0].low, (std::vector<double>{2, 3}));
    EXPECT_EQ(data.series[0].high, (std::vector<double>{6, 7}));
    // The x axis is in days: cycle 2000 at 12000 cycles to the day is 1/6.
    EXPECT_NEAR(data.series[0].x[1], 1.0 / 6.0, 1e-9);
    // One replicate: the band closes on the mean.
    EXPECT_EQ(data.series[1].low, std::vector<double>{6});
    // Without a type: the file's first.
    EXPECT_EQ(readPlotData(folder + "summary.csv", "").series.front().y, std::vector<double>{1});
    EXPECT_THROW(readPlotData(folder + "summary.csv", "drone"), EInOutError);
}

TEST_F(Plots, ADemographyFileGivesOneSeriesPerType) {
    const TPlotData data = readPlotData(folder + "demograp.001", "");
    // The header's columns after TIME become the series in their order, queen and then worker.
    ASSERT_EQ(data.series.size(), 2u);
    EXPECT_EQ(data.series[1].label, "worker");
    EXPECT_EQ(data.series[1].y, (std::vector<double>{4, 6}));
    // This file has no day column, so the reader converts: 1000 / 12000 = 1/12 day.
    EXPECT_NEAR(data.series[1].x[0], 1.0 / 12.0, 1e-9);
    // A demography file holds one count per time and type, so there is no band to draw.
    EXPECT_TRUE(data.series[1].low.empty());
    EXPECT_EQ(readPlotData(folder + "demograp.001", "queen").series.size(), 1u);
    // This header fits neither of the two kinds of file.
    std::ofstream(folder + "other.csv") << "run,value\n1,2\n";
    EXPECT_THROW(readPlotData(folder + "other.csv", ""), EInOutError);
}

TEST_F(Plots, TheProgramWritesPngAndSvgWithoutADisplay) {
    if (!fs::exists(testProgramDir() + "orlix-plot")) GTEST_SKIP() << "orlix-plot is not built (core only)";
    ::unsetenv("DISPLAY");
    // The program inherits the environment, so DISPLAY had to be removed before this call. Without
    // --out the picture lands beside the input, with the ending .png.
    ASSERT_EQ(plot("'" + folder + "summary.csv' --type worker"), 0);
    EXPECT_EQ(contentOf(folder + "summary.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
    // The ending of the --out name selects SVG here.
    ASSERT_EQ(plot("'" + folder + "demograp.001' --out '" + folder + "d.svg' --size 640x400"), 0);
    EXPECT_NE(contentOf(folder + "d.svg").find("<svg"), std::string::npos);
    EXPECT_EQ(plot("'" + folder + "missing.csv'"), 1);
    EXPECT_EQ(plot("'" + folder + "summary.csv' --type drone"), 1);
    // Code 2 is for a command line that cannot be used, 1 for data that is missing.
    EXPECT_EQ(plot("'" + folder + "summary.csv' --size 5x5"), 2);
    EXPECT_EQ(plot(""), 2);
}

}  // namespace
