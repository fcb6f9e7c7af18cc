// orlix-run given hostile names, on a program folder of the test's own (--home): experiment names and
// experiment file names are refused with a message and an error status, and nothing is created or read
// outside the program folder; species and nest files given with a path are read where they are.

#include <set>
#include <string>
#include <vector>

#include "e2e/run_support.h"

namespace {

namespace fs = runtest::fs;

std::set<std::string> entriesUnder(const fs::path& folder) {
    std::set<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) entries.insert(entry.path().string());
    return entries;
}

class HostileRunner : public runtest::TRunnerTest {
protected:
    void SetUp() override {
        runtest::TRunnerTest::SetUp();
        outside = fs::path(home).parent_path().string() + "-outside";
        fs::create_directories(outside + "/EXP/other");
        fs::copy_file(home + "SPECIES/tiny.spc", outside + "/tiny.spc");
        fs::copy_file(home + "NESTS/corridor.nst", outside + "/corridor.nst");
        fs::create_directories(home + "EXP/safe");
        created = run({"--quiet", "--seed", "1", "create", "safe", "--species", "tiny.spc", "--nest", "corridor.nst",
                       "--agent", "Queen@2,2", "--max-cycles", "1"});
        fs::copy_file(home + "EXP/safe/seed.exp", outside + "/EXP/other/seed.exp");
        homeBefore = entriesUnder(home);
        outsideBefore = entriesUnder(outside);
    }
    void TearDown() override {
        fs::remove_all(outside);
        runtest::TRunnerTest::TearDown();
    }
    // The run is refused with a message naming the refusal, and nothing was created in either folder
    // (but the runner's debug log and the captured output).
    void expectRefused(const runtest::TRun& result, const std::string& message) {
        EXPECT_NE(result.status, 0) << result.err;
        EXPECT_NE(result.err.find(message), std::string::npos) << result.err;
        std::set<std::string> now = entriesUnder(home);
        for (const char* own : {"debug.txt", "out.txt", "err.txt"}) now.erase(home + own);
        std::set<std::string> before = homeBefore;
        for (const char* own : {"debug.txt", "out.txt", "err.txt"}) before.erase(home + own);
        EXPECT_EQ(now, before);
        EXPECT_EQ(entriesUnder(outside), outsideBefore);
    }
    std::vector<std::string> hostileNames() const {
        return {"..", ".", "../" + fs::path(outside).filename().string() + "/EXP/other", "..\\x", "a/b", "a\\b",
                "/", outside + "/EXP/other", "C:\\x", "tab\tname", "line\nbreak", std::string(201, 'n')};
    }

    runtest::TRun created;
    std::string outside;
    std::set<std::string> homeBefore, outsideBefore;
};

TEST_F(HostileRunner, TheSafeExperimentItselfWasCreated) {
    ASSERT_EQ(created.status, 0) << created.err;
    EXPECT_TRUE(fs::exists(home + "EXP/safe/seed.exp"));
}

TEST_F(HostileRunner, HostileExperimentNamesAreRefused) {
    for (const std::string& name : hostileNames()) {
        SCOPED_TRACE(name.substr(0, 40));
        expectRefused(run({"--quiet", "--seed", "1", "create", name, "--species", "tiny.spc", "--nest", "corridor.nst",
                           "--max-cycles", "1"}),
                      "refused name");
        expectRefused(run({"--quiet", "--seed", "1", "load", name, "--max-cycles", "1"}), "refused name");
    }
}

TEST_F(HostileRunner, HostileExperimentFileNamesAreRefused) {
    std::vector<std::string> names = hostileNames();
    names.push_back("../safe/seed.exp");
    names.push_back(outside + "/EXP/other/seed.exp");
    for (const std::string& name : names) {
        SCOPED_TRACE(name.substr(0, 40));
        expectRefused(run({"--quiet", "--seed", "1", "load", "safe", "--file", name, "--max-cycles", "1"}),
                      "refused name");
    }
}

// A --set value becomes a single-precision number: one that is not finite, or that single precision cannot
// hold, is refused before the run starts rather than run as inf, nan or 0.
TEST_F(HostileRunner, SetValuesAreCheckedAsTheFloatsTheyBecome) {
    const struct {
        std::string value;
        std::string says;  // empty: accepted
    } cases[] = {
        {"nan", "the value must be a finite number, not nan"},
        {"inf", "the value must be a finite number, not inf"},
        {"-inf", "the value must be a finite number, not -inf"},
        {"infinity", "the value must be a finite number, not infinity"},
        {"1e39", "the value 1e39 is outside single precision"},
        {"-1e39", "the value -1e39 is outside single precision"},
        {"1e400", "the value 1e400 is outside single precision"},
        {"1e-50", "the value 1e-50 is outside single precision"},
        {"1e", "the value must be a number"},
        {"3.4e38", ""},
        {"-1e-40", ""},
        {"0", ""},
    };
    for (const auto& c : cases) {
        const runtest::TRun result =
            run({"--quiet", "--max-cycles", "0", "load", "safe", "--set", "Queen.foodLevel.value=" + c.value});
        if (c.says.empty()) {
            EXPECT_EQ(result.status, 0) << c.value << ": " << result.err;
        } else {
            EXPECT_EQ(result.status, 2) << c.value;
            EXPECT_NE(result.err.find("--set Queen.foodLevel.value=" + c.value + ": " + c.says), std::string::npos)
                << result.err;
        }
    }
}

// A species or nest file given with a path is the user's own choice on the command line: it is read from
// where it is, and the run still creates nothing outside the program folder.
TEST_F(HostileRunner, SpeciesAndNestFilesGivenWithAPathAreReadWhereTheyAreAndNothingIsWrittenThere) {
    runtest::TRun result = run({"--quiet", "--seed", "1", "create", "given", "--species", outside + "/tiny.spc", "--nest",
                                outside + "/corridor.nst", "--agent", "Queen@2,2", "--max-cycles", "1"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(fs::exists(home + "EXP/given/seed.exp"));
    EXPECT_EQ(entriesUnder(outside), outsideBefore);
}

}  // namespace
