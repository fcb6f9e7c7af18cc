// The claims of runs: whose claim is alive and whose is stale, and claiming a run that is claimed, stale,
// finished or failed.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "batch/claims.h"
#include "support/testworld.h"
#include "text/errors.h"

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
    // A claim of run `id` by `owner`, its owner file touched `age` ago (ahead when negative).
    void claimBy(int64_t id, const std::string& owner, std::chrono::minutes age = std::chrono::minutes(0)) const {
        fs::create_directory(claimFolder(out, id));
        std::ofstream(claimFolder(out, id) + "/owner") << owner << "\n";
        fs::last_write_time(claimFolder(out, id) + "/owner", fs::file_time_type::clock::now() - age);
    }
    static std::string firstWordOf(const std::string& path) {
        std::ifstream file(path);
        std::string word;
        file >> word;
        return word;
    }
    static std::string ownStart() {
        std::ifstream file("/proc/self/stat");
        std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string field;
        for (int i = 3; i <= 22; ++i) fields >> field;
        return field;
    }
    // "HOST PID START BOOT PIDNS TOKEN" of a process of this host; `boot` and `space` this boot's and this
    // PID namespace's unless given.
    static std::string local(long pid, const std::string& start, std::string boot = {}, std::string space = {}) {
        if (boot.empty()) boot = firstWordOf("/proc/sys/kernel/random/boot_id");
        if (space.empty()) {
            const std::string link = fs::read_symlink("/proc/self/ns/pid").string();
            space = link.substr(link.find('[') + 1, link.find(']') - link.find('[') - 1);
        }
        return hostName() + " " + std::to_string(pid) + " " + start + " " + boot + " " + space + " work.test";
    }
    std::string out;
};

TEST_F(Claims, ALiveOwnerKeepsItsClaimAndAGoneOneLosesIt) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    struct Case {
        std::string owner;
        std::chrono::minutes age;
        TRunState state;
    };
    const std::vector<Case> cases = {
        {local(::getpid(), ownStart()), std::chrono::minutes(30), TRunState::claimed},
        // The same process number with another start time: the number was given again.
        {local(::getpid(), "1"), std::chrono::minutes(0), TRunState::stale},
        {local(child, "1"), std::chrono::minutes(0), TRunState::stale},
        // An owner of another PID namespace or boot of this host (a container, a machine of the same name) is
        // not looked up here: its touches alone tell.
        {local(child, "1", {}, "1"), std::chrono::minutes(9), TRunState::claimed},
        {local(child, "1", "another-boot"), std::chrono::minutes(9), TRunState::claimed},
        {local(child, "1", {}, "1"), std::chrono::minutes(11), TRunState::stale},
        // Another host's claim lives as long as its owner touches it, and a date far ahead is no touch.
        {"elsewhere 1 1 boot 1 work.x", std::chrono::minutes(9), TRunState::claimed},
        {"elsewhere 1 1 boot 1 work.x", std::chrono::minutes(11), TRunState::stale},
        {"elsewhere 1 1 boot 1 work.x", std::chrono::minutes(-30), TRunState::stale},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        claimBy(static_cast<int64_t>(i) + 1, cases[i].owner, cases[i].age);
        EXPECT_EQ(runState(out, static_cast<int64_t>(i) + 1), cases[i].state) << cases[i].owner << " " << cases[i].age.count();
    }
    EXPECT_EQ(claimsHeldBy(out, ::getpid()), (std::vector<int64_t>{1, 2}));
    EXPECT_EQ(releaseStaleClaims(out), 5);
    EXPECT_EQ(runState(out, 2), TRunState::pending);
    EXPECT_EQ(runState(out, 1), TRunState::claimed);
    EXPECT_EQ(runState(out, 4), TRunState::claimed);
}

TEST_F(Claims, ARunIsClaimedOnceAndFailedRunsOnlyOnRequest) {
    EXPECT_TRUE(claimRun(out, 7, false));
    EXPECT_FALSE(claimRun(out, 7, false));  // our own live claim
    writeOutcome(workFolder(out, 7), {false, "failure", "no nest", 0, 0, {}});
    EXPECT_TRUE(finishRun(out, 7));
    EXPECT_FALSE(fs::exists(claimFolder(out, 7)));
    EXPECT_EQ(runState(out, 7), TRunState::failed);
    EXPECT_EQ(readOutcome(out, 7).message, "no nest");
    EXPECT_FALSE(claimRun(out, 7, false));
    EXPECT_TRUE(claimRun(out, 7, true));
    writeOutcome(workFolder(out, 7), {true, "duration", "", 100, 0.5, {"queen=1", "worker=3"}});
    EXPECT_TRUE(finishRun(out, 7));
    EXPECT_EQ(runState(out, 7), TRunState::done);
    EXPECT_EQ(readOutcome(out, 7).population, (std::vector<std::string>{"queen=1", "worker=3"}));
    EXPECT_FALSE(claimRun(out, 7, true));
    // A stale claim is taken over.
    claimBy(8, "elsewhere 1 1 boot 1 work.x", std::chrono::minutes(30));
    EXPECT_TRUE(claimRun(out, 8, false));
    EXPECT_EQ(runState(out, 8), TRunState::claimed);
    // A finished run's folder that lost its run.txt is a failure, not a fault of every command.
    fs::remove(runFolder(out, 7) + "/run.txt");
    EXPECT_EQ(runState(out, 7), TRunState::failed);
    EXPECT_EQ(readOutcome(out, 7).message, "the run's folder has no run.txt");
}

TEST_F(Claims, AClaimReleasedWhileItsRunWentOnIsLeftToItsNewOwner) {
    ASSERT_TRUE(claimRun(out, 3, false));
    std::ofstream(workFolder(out, 3) + "/demograp.001") << "1;2\n";
    // Judged gone, released and taken by another worker, whose run writes into a folder of its own.
    fs::rename(claimFolder(out, 3), out + "/released");
    fs::remove_all(out + "/released");
    claimBy(3, "elsewhere 1 1 boot 1 work.other");
    fs::create_directory(claimFolder(out, 3) + "/work.other");
    EXPECT_FALSE(holdsClaim(out, 3));
    EXPECT_THROW(writeOutcome(workFolder(out, 3), {true, "duration", "", 1, 0, {}}), EInOutError);
    EXPECT_FALSE(finishRun(out, 3));
    abandonRun(out, 3);
    touchClaim(out, 3);
    EXPECT_EQ(runState(out, 3), TRunState::claimed);
    EXPECT_TRUE(fs::is_directory(claimFolder(out, 3) + "/work.other"));
    EXPECT_FALSE(fs::exists(runFolder(out, 3)));
}

TEST_F(Claims, AClaimWhoseOwnerCannotBeWrittenIsNotLeftBehind) {
    // No file may grow (as on a full disk): the claim is refused with the reason and taken away again.
    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_FSIZE, &none);
        try {
            claimRun(out, 4, false);
        } catch (const EInOutError& error) {
            ::_exit(std::string(error.what()).find("owner") != std::string::npos ? 0 : 2);
        }
        ::_exit(1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(runState(out, 4), TRunState::pending);
    EXPECT_TRUE(fs::is_empty(runsFolder(out)));
}

TEST(Journal, ThePaceOfTheLastFinishes) {
    // Lines without a time (journals of older versions) are passed over.
    std::vector<std::string> journal = {"1 finished by a 10", "2 finished by a 10 at 1000", "3 finished by b 11 at 1036",
                                        "4 finished by a 10 at 1072"};
    EXPECT_DOUBLE_EQ(finishesPerHour(journal), 2 * 3600.0 / 72);
    EXPECT_DOUBLE_EQ(finishesPerHour(journal, 2), 3600.0 / 36);  // the last two only
    EXPECT_TRUE(std::isnan(finishesPerHour({journal[0], journal[1]})));
    EXPECT_TRUE(std::isnan(finishesPerHour({"5 finished by a 1 at 9", "6 finished by a 1 at 9"})));
}

}  // namespace
