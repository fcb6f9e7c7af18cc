/*
 * Exercises the services the programs share: the debug log, path lookup, name checks, random
 * numbers and message boxes. SystemTest points the global programDir at a small folder of its own
 * and puts the former one back, so later tests in the process are not affected. The message test
 * relies on the handler that the test environment installs.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "support/testworld.h"
#include "text/errors.h"
#include "text/strutils.h"
#include "text/system.h"

namespace {

class SystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = programDir;
        dir = std::filesystem::temp_directory_path() / ("orlix-system-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "IMAGES");
        std::ofstream(dir / "IMAGES" / "ants.bmp") << "x";
        // An old log lies ready before setProgramDir, so a test can see that the call empties it.
        std::ofstream(dir / "debug.txt") << "old run\r\n";
        setProgramDir(dir.string());
    }
    void TearDown() override {
        setProgramDir(saved);
        std::filesystem::remove_all(dir);
        // The cycle counter is global as well and would stamp the log lines of later tests.
        cycleCount = 0;
    }
    std::string readLog() const {
        std::ifstream in(dir / "debug.txt", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string saved;
    std::filesystem::path dir;
};

TEST_F(SystemTest, DebugLogIsEmptiedAtStartAndStampedWithTheCycle) {
    EXPECT_EQ(readLog(), "");
    cycleCount = 1234;
    debugLog("hello");
    debugLogOnce("k", "once");
    // The key decides, not the text: a second message under "k" is dropped.
    debugLogOnce("k", "twice");
    EXPECT_EQ(readLog(), "(00001234)hello\r\n(00001234)once\r\n");
}

TEST_F(SystemTest, PathsResolveWithoutRegardToCase) {
    EXPECT_EQ(programPath("images\\ANTS.BMP"), programDir + "IMAGES/ants.bmp");
    // Nothing on disk matches this name, so its spelling stays as given.
    EXPECT_EQ(programPath("IMAGES/new.bmp"), programDir + "IMAGES/new.bmp");
    EXPECT_EQ(programPath("EXP\\demo\\seed.exp"), programDir + "EXP/demo/seed.exp");
}

TEST(SafeNameTest, RefusesNamesThatLeaveTheirFolder) {
    for (const char* good : {"demo", "My experiment", "seed.exp", "simul001.exp"}) EXPECT_TRUE(isSafeName(good)) << good;
    // Two dots in a row are refused even inside a name, as in "x..y".
    for (const char* bad : {"", "..", ".", "../x", "a/b", "a\\b", "C:x", "a\tb", "/etc", "x..y"}) {
        EXPECT_FALSE(isSafeName(bad)) << bad;
    }
    EXPECT_FALSE(isSafeName(std::string(201, 'a')));
    EXPECT_THROW(checkSafeName("../up", "experiment name"), EInOutError);
}

TEST(RandomTest, SeededSequencesRepeatAndStayInRange) {
    seedRandom(99);
    std::vector<int32_t> first;
    for (int i = 0; i < 50; ++i) first.push_back(randomInt(7));
    seedRandom(99);
    std::set<int32_t> seen;
    for (int i = 0; i < 50; ++i) {
        int32_t r = randomInt(7);
        EXPECT_EQ(r, first[i]);
        seen.insert(r);
    }
    // Seven different values from 0 to 6 mean that each possible value came up.
    EXPECT_EQ(seen.size(), 7u);
    EXPECT_EQ(*seen.begin(), 0);
    EXPECT_EQ(*seen.rbegin(), 6);
    // A bound of zero or less gives 0.
    EXPECT_EQ(randomInt(0), 0);
    EXPECT_EQ(randomInt(-3), 0);
}

TEST(MessagesTest, ScriptedAnswers) {
    scriptedMessages().answers = {true};
    EXPECT_TRUE(askConfirmation("Proceed ?"));
    // The single scripted answer is used up, so this question gets No.
    EXPECT_FALSE(askConfirmation("Again ?"));
    showWarning("careful");
    EXPECT_EQ(scriptedMessages().questions.back(), "Again ?");
    EXPECT_EQ(scriptedMessages().warnings.back(), "careful");
}

}  // namespace
