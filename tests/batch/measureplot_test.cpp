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

class MeasurePlots : public ::testing::Test {
protected:
    void SetUp() override {
        folder = makeScratchFolder("orlix-measureplot");
        ASSERT_NE(folder, "");
        folder += "/";
        // Two targets; at size 2 with learning 0.5, two replicates (dol_index 0.4 and 0.6); a failed run and a
        // run without the measure are left out.
        std::ofstream(folder + "runs.csv")
            << "run,point,replicate,seed,Queen.size.value,Worker.nurse.weightincrement,status,ending,message,cycles,"
               "final_worker,dol_index,brood,brood_near_humidity,seconds,command\n"
               "1,1,1,7,2,0.5,done,duration,,100,1,0.4,10,0.3,0.1,x\n"
               "2,1,2,8,2,0.5,done,duration,,100,9,0.6,30,0.5,0.1,x\n"
               "3,2,1,7,32,0.5,done,duration,,100,4,0.9,5,0.2,0.1,x\n"
               "4,3,1,7,2,0,done,duration,,100,4,0.01,5,0.2,0.1,x\n"
               "5,3,2,8,2,0,failed,failure,\"no, never\",,,,,,0.1,x\n"
               "6,4,1,7,32,0,done,duration,,100,4,,5,0.2,0.1,x\n";
    }
    void TearDown() override { fs::remove_all(folder); }
    std::string folder;
};

TEST_F(MeasurePlots, AMeasureAgainstATargetPerValueOfTheOthers) {
    const TPlotData data = measurePlot(folder + "runs.csv", "final_worker", "");
    EXPECT_EQ(data.xLabel, "queen size");
    EXPECT_EQ(data.yLabel, "worker agents at the end (count)");
    EXPECT_EQ(data.values, TPlotValues::counts);
    ASSERT_EQ(data.series.size(), 2u);
    EXPECT_EQ(data.series[0].label, "worker nurse weightincrement = 0");
    EXPECT_EQ(data.series[0].x, (std::vector<double>{2, 32}));
    EXPECT_EQ(data.series[0].y, (std::vector<double>{4, 4}));
    EXPECT_EQ(data.series[0].low, (std::vector<double>{4, 4}));  // one replicate: the band closes on the mean
    const TPlotSeries& learning = data.series[1];
    EXPECT_EQ(learning.label, "worker nurse weightincrement = 0.5");
    EXPECT_EQ(learning.x, (std::vector<double>{2, 32}));
    EXPECT_NEAR(learning.y[0], 5, 1e-12);
    // Mean 5, sd 5.657, se 4, t(1) = 12.706: the band 5 -+ 50.82, whose lower edge a count stops at zero.
    EXPECT_EQ(learning.low[0], 0);
    EXPECT_NEAR(learning.high[0], 55.824819, 1e-5);

    const TPlotData across = measurePlot(folder + "runs.csv", "final_worker", "Worker.nurse.weightincrement");
    ASSERT_EQ(across.series.size(), 2u);
    EXPECT_EQ(across.series[1].label, "queen size = 32");
    EXPECT_EQ(across.series[1].x, (std::vector<double>{0, 0.5}));

    // An index between 0 and 1 keeps its band there.
    const TPlotData index = measurePlot(folder + "runs.csv", "dol_index", "");
    EXPECT_EQ(index.series[1].low[0], 0);
    EXPECT_EQ(index.series[1].high[0], 1);
}

TEST_F(MeasurePlots, AShareOfTheBroodHasItsBinomialInterval) {
    const TPlotData data = measurePlot(folder + "runs.csv", "brood_near_humidity", "");
    EXPECT_EQ(data.values, TPlotValues::shares);
    const TPlotSeries& learning = data.series[1];
    // 3 of 10 and 15 of 30 brood agents: 18 of 40, with the 95% Wilson interval of 40 trials.
    EXPECT_NEAR(learning.y[0], 0.45, 1e-12);
    EXPECT_NEAR(learning.low[0], 0.307053, 1e-6);
    EXPECT_NEAR(learning.high[0], 0.601709, 1e-6);
    // 1 of 5.
    EXPECT_NEAR(learning.y[1], 0.2, 1e-12);
    EXPECT_GT(learning.low[1], 0);
    EXPECT_LT(learning.high[1], 1);
}

TEST_F(MeasurePlots, RefusalsNameWhatIsMissing) {
    EXPECT_THROW(measurePlot(folder + "runs.csv", "food_queen", ""), EInOutError);
    EXPECT_THROW(measurePlot(folder + "runs.csv", "dol_index", "Queen.size.max"), EInOutError);
    EXPECT_THROW(measurePlot(folder + "runs.csv", "status", "seed"), EInOutError);
    std::ofstream(folder + "summary.csv") << "point,cycle,day,type,mean\n1,0,0,worker,1\n";
    EXPECT_THROW(measurePlot(folder + "summary.csv", "mean", ""), EInOutError);
    // A measure that is no number, with its line.
    std::ofstream(folder + "bad.csv") << "run,point,replicate,seed,A.b.value,status,dol_index\n1,1,1,7,2,done,0.5\n"
                                         "2,1,2,8,2,done,abc\n";
    try {
        measurePlot(folder + "bad.csv", "dol_index", "");
        ADD_FAILURE() << "not refused";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.line, 3);
    }
}

TEST_F(MeasurePlots, TheProgramDrawsAMeasure) {
    if (!fs::exists(testProgramDir() + "orlix-plot")) GTEST_SKIP() << "orlix-plot is not built (core only)";
    const auto plot = [&](const std::string& arguments) {
        const int status = std::system(("'" + testProgramDir() + "orlix-plot' " + arguments + " >/dev/null 2>&1").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(plot("'" + folder + "runs.csv' --measure brood_near_humidity --by Queen.size.value --out '" + folder + "m.png'"), 0);
    EXPECT_GT(fs::file_size(folder + "m.png"), 1000u);
    EXPECT_EQ(plot("'" + folder + "runs.csv' --measure nothing"), 1);
    EXPECT_EQ(plot("'" + folder + "runs.csv' --by Queen.size.value"), 2);
}

}  // namespace
