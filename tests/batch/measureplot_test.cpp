// What orlix-plot draws from a study's runs.csv: a measure's mean and band against a varied target, one series
// per value of the other targets; and the program drawing it.

#include "batch/measureplot.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>

#include "support/testworld.h"
#include "text/errors.h"

namespace {

namespace fs = std::filesystem;

// Writes a small runs.csv into a fresh scratch folder for each test and checks the series that
// measurePlot builds from it. The six rows cross two sizes with two learning weights, so either
// target can be the x axis while the other splits the series. The tests go from the returned data,
// through refused requests, to the exit codes and the picture of the built program.
class MeasurePlots : public ::testing::Test {
protected:
    void SetUp() override {
        folder = makeScratchFolder("orlix-measureplot");
        ASSERT_NE(folder, "");
        // The slash goes on after the check: a failed check leaves SetUp with the folder still
        // empty, whereas "/" would have TearDown remove the root.
        folder += "/";
        // Two targets; at size 2 with learning 0.5, two replicates (0.4 and 0.6); a failed run and a run
        // without the measure are left out.
        std::ofstream(folder + "runs.csv")
            << "run,point,replicate,seed,Queen.size.value,Worker.nurse.weightincrement,status,ending,message,cycles,"
               "dol_index,seconds,command\n"
               "1,1,1,7,2,0.5,done,duration,,100,0.4,0.1,x\n"
               "2,1,2,8,2,0.5,done,duration,,100,0.6,0.1,x\n"
               "3,2,1,7,32,0.5,done,duration,,100,0.9,0.1,x\n"
               "4,3,1,7,2,0,done,duration,,100,0.01,0.1,x\n"
               "5,3,2,8,2,0,failed,failure,\"no, never\",,,0.1,x\n"
               "6,4,1,7,32,0,done,duration,,100,,0.1,x\n";
    }
    void TearDown() override { fs::remove_all(folder); }
    std::string folder;
};

TEST_F(MeasurePlots, AMeasureAgainstATargetPerValueOfTheOthers) {
    // With no target named, the first target column becomes the x axis. The series follow the
    // other target's value, so 0 precedes 0.5 although the file has 0.5 first.
    const TPlotData data = measurePlot(folder + "runs.csv", "dol_index", "");
    EXPECT_EQ(data.xLabel, "Queen.size.value");
    EXPECT_EQ(data.yLabel, "dol_index");
    ASSERT_EQ(data.series.size(), 2u);
    EXPECT_EQ(data.series[0].label, "Worker.nurse.weightincrement 0");
    // Size 32 is absent because run 6, the one run there with weight 0, has an empty dol_index: an
    // empty cell gives no point, not a zero.
    EXPECT_EQ(data.series[0].x, std::vector<double>{2});
    EXPECT_EQ(data.series[0].y, std::vector<double>{0.01});
    EXPECT_EQ(data.series[0].low, std::vector<double>{0.01});  // one replicate: the band closes on the mean
    const TPlotSeries& learning = data.series[1];
    EXPECT_EQ(learning.label, "Worker.nurse.weightincrement 0.5");
    EXPECT_EQ(learning.x, (std::vector<double>{2, 32}));
    EXPECT_NEAR(learning.y[0], 0.5, 1e-12);
    // Mean 0.5, sd 0.141421, se 0.1, t(1) = 12.706: the band 0.5 -+ 1.2706.
    EXPECT_NEAR(learning.low[0], 0.5 - 1.270620, 1e-5);
    EXPECT_NEAR(learning.high[0], 0.5 + 1.270620, 1e-5);

    const TPlotData across = measurePlot(folder + "runs.csv", "dol_index", "Worker.nurse.weightincrement");
    ASSERT_EQ(across.series.size(), 2u);
    EXPECT_EQ(across.series[1].label, "Queen.size.value 32");
    // At size 32 only run 3 has the measure, so the series has no point at weight 0.
    EXPECT_EQ(across.series[1].x, std::vector<double>{0.5});
}

TEST_F(MeasurePlots, RefusalsNameWhatIsMissing) {
    EXPECT_THROW(measurePlot(folder + "runs.csv", "food_queen", ""), EInOutError);
    EXPECT_THROW(measurePlot(folder + "runs.csv", "dol_index", "Queen.size.max"), EInOutError);
    EXPECT_THROW(measurePlot(folder + "runs.csv", "status", "seed"), EInOutError);
    // This file does have a column "mean", but it is a summary and not a table of runs.
    std::ofstream(folder + "summary.csv") << "point,cycle,day,type,mean\n1,0,0,worker,1\n";
    EXPECT_THROW(measurePlot(folder + "summary.csv", "mean", ""), EInOutError);
}

TEST_F(MeasurePlots, TheProgramDrawsAMeasure) {
    if (!fs::exists(testProgramDir() + "orlix-plot")) GTEST_SKIP() << "orlix-plot is not built (core only)";
    const auto plot = [&](const std::string& arguments) {
        // std::system returns a wait status, from which the exit code must be taken; -1 marks a
        // program that did not exit normally.
        const int status = std::system(("'" + testProgramDir() + "orlix-plot' " + arguments + " >/dev/null 2>&1").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(plot("'" + folder + "runs.csv' --measure dol_index --by Queen.size.value --out '" + folder + "m.png'"), 0);
    EXPECT_GT(fs::file_size(folder + "m.png"), 1000u);
    // Exit code 1 answers a measure that the file lacks, 2 a command line without --measure.
    EXPECT_EQ(plot("'" + folder + "runs.csv' --measure nothing"), 1);
    EXPECT_EQ(plot("'" + folder + "runs.csv' --by Queen.size.value"), 2);
}

}  // namespace
