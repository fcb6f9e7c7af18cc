// Resuming and sharing a study: a coordinator killed with SIGKILL in the middle and run again, and two
// coordinators at once, each give every run once and the tables of an uninterrupted study.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "batch/batch_support.h"

namespace {

namespace fs = std::filesystem;

const char* const twelveRuns = "study share {experiment demo seed 4 duration 24000 replicates 4}\n"
                               "vary Worker.foodLevel.increment {values -0.002 -0.004 -0.02}\n"
                               "save demography 2000\n";

class Sharing : public batchtest::TStudyTest {
protected:
    void SetUp() override {
        TStudyTest::SetUp();
        path = study("share", twelveRuns);
        ASSERT_EQ(batch({"run", path, "-j", "4", "--quiet", "--out", home + "reference"}).status, 0);
    }
    void expectTheReferenceTables() const {
        EXPECT_EQ(sortedTable(home + "share/results.csv"), sortedTable(home + "reference/results.csv"));
        EXPECT_EQ(column(home + "share/runs.csv", "status"), batchtest::Lines(12, "done"));
        int finished = 0;
        for (const auto& entry : fs::directory_iterator(home + "share/runs")) {
            finished += entry.path().filename().string().find('.') == std::string::npos;
        }
        EXPECT_EQ(finished, 12);
    }
    std::string path;
};

TEST_F(Sharing, ACoordinatorKilledMidStudyIsResumedByTheNextRun) {
    const pid_t coordinator = startBatch({"run", path, "-j", "2", "--quiet"});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (finishes(home + "share").size() < 3 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(::kill(coordinator, SIGKILL), 0);
    EXPECT_EQ(waitFor(coordinator), -1);
    const std::size_t before = finishes(home + "share").size();
    EXPECT_LT(before, 12u) << "the study ended before it was killed";

    const runtest::TRun resumed = batch({"run", path, "-j", "2", "--quiet"});
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    // Runs finished before the kill are not run again; the killed workers' claims were released. (A worker
    // killed between the end of its run and its journal line leaves that run without a line.)
    const auto counts = finishes(home + "share");
    EXPECT_GE(counts.size(), 11u);
    for (const auto& [run, count] : counts) EXPECT_EQ(count, 1) << "run " << run;
    expectTheReferenceTables();
}

TEST_F(Sharing, TwoCoordinatorsAtOnceRunEveryRunOnce) {
    const pid_t first = startBatch({"run", path, "-j", "2", "--quiet"});
    const pid_t second = startBatch({"run", path, "-j", "2", "--quiet"});
    EXPECT_EQ(waitFor(first), 0);
    EXPECT_EQ(waitFor(second), 0);
    const auto counts = finishes(home + "share");
    EXPECT_EQ(counts.size(), 12u);
    for (const auto& [run, count] : counts) EXPECT_EQ(count, 1) << "run " << run;
    expectTheReferenceTables();
}

}  // namespace
