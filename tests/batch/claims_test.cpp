// The claims of runs: whose claim is alive and whose is stale, and claiming a run that is claimed, stale,
// finished or failed.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "batch/claims.h"
#include "support/testworld.h"

namespace {

namespace fs = std::filesystem;

class Claims : public ::testing::Test {
protected:
    void SetUp() override {
        out = makeScratchFolder("orlix-claims");
        ASSERT_NE(out, "");
        fs::create_directories(runsFolder(out));
    }
    void TearDown() override { fs::remove_all(out); }
    // A claim of run `id` by `owner` ("HOST PID START"), its owner file touched `age` ago.
    void claimBy(int64_t id, const std::string& owner, std::chrono::minutes age = std::chrono::minutes(0)) const {
        fs::create_directory(claimFolder(out, id));
        std::ofstream(claimFolder(out, id) + "/owner") << owner << "\n";
        fs::last_write_time(claimFolder(out, id) + "/owner", fs::file_time_type::clock::now() - age);
    }
    static std::string ownStart() {
        std::ifstream file("/proc/self/stat");
        std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string field;
        for (int i = 3; i <= 22; ++i) fields >> field;
        return field;
    }
    std::string out;
};

TEST_F(Claims, ALiveOwnerKeepsItsClaimAndAGoneOneLosesIt) {
    claimBy(1, hostName() + " " + std::to_string(::getpid()) + " " + ownStart());
    EXPECT_EQ(runState(out, 1), TRunState::claimed);
    // The same process number with another start time: the number was given again.
    claimBy(2, hostName() + " " + std::to_string(::getpid()) + " 1");
    EXPECT_EQ(runState(out, 2), TRunState::stale);
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    claimBy(3, hostName() + " " + std::to_string(child) + " 1");
    EXPECT_EQ(runState(out, 3), TRunState::stale);
    // Another host's claim lives as long as its owner touches it.
    claimBy(4, "elsewhere 1 1", std::chrono::minutes(9));
    EXPECT_EQ(runState(out, 4), TRunState::claimed);
    claimBy(5, "elsewhere 1 1", std::chrono::minutes(11));
    EXPECT_EQ(runState(out, 5), TRunState::stale);
    EXPECT_EQ(releaseStaleClaims(out), 3);
    EXPECT_EQ(runState(out, 2), TRunState::pending);
    EXPECT_EQ(runState(out, 1), TRunState::claimed);
    EXPECT_EQ(runState(out, 4), TRunState::claimed);
}

TEST_F(Claims, ARunIsClaimedOnceAndFailedRunsOnlyOnRequest) {
    EXPECT_TRUE(claimRun(out, 7, false));
    EXPECT_FALSE(claimRun(out, 7, false));  // our own live claim
    writeOutcome(claimFolder(out, 7), {false, "failure", "no nest", 0, 0, {}});
    finishRun(out, 7);
    EXPECT_EQ(runState(out, 7), TRunState::failed);
    EXPECT_EQ(readOutcome(out, 7).message, "no nest");
    EXPECT_FALSE(claimRun(out, 7, false));
    EXPECT_TRUE(claimRun(out, 7, true));
    writeOutcome(claimFolder(out, 7), {true, "duration", "", 100, 0.5, {"queen=1", "worker=3"}});
    finishRun(out, 7);
    EXPECT_EQ(runState(out, 7), TRunState::done);
    EXPECT_EQ(readOutcome(out, 7).population, (std::vector<std::string>{"queen=1", "worker=3"}));
    EXPECT_FALSE(claimRun(out, 7, true));
    // A stale claim is taken over.
    claimBy(8, "elsewhere 1 1", std::chrono::minutes(30));
    EXPECT_TRUE(claimRun(out, 8, false));
    EXPECT_EQ(runState(out, 8), TRunState::claimed);
}

}  // namespace
