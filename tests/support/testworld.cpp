/*
 * Gives a test process its folders and registers a global environment that runs before the first
 * test. SetUp asks testHomeDir for the process's folder, whose first call fills it through
 * copyShippedData, then seeds the generator and routes both kinds of message to scriptedMessages.
 * TearDown removes the folder again.
 */
#include "support/testworld.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "text/system.h"

namespace fs = std::filesystem;

std::string testProgramDir() { return ORLIX_PROGRAM_DIR; }

std::string testDataDir() { return ORLIX_DATA_DIR; }

std::string makeScratchFolder(const std::string& prefix) {
    std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp writes the chosen name over the X's in place, so pattern holds the real folder name
    // afterwards.
    return ::mkdtemp(pattern.data()) == nullptr ? std::string() : pattern;
}

void copyShippedData(const std::string& home, std::initializer_list<const char*> folders) {
    for (const char* folder : folders) {
        fs::path source = fs::path(testDataDir()) / folder;
        if (fs::exists(source)) fs::copy(source, home + folder, fs::copy_options::recursive);
    }
}

std::string fixturePath(const std::string& relative) { return std::string(ORLIX_TEST_FIXTURES) + relative; }

std::string testHomeDir() {
    // The initialiser runs at the first call alone. It clears the folder first, since an earlier
    // process with the same id may have left one behind.
    static const std::string home = [] {
        fs::path dir = fs::temp_directory_path() / ("orlix-tests-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        copyShippedData(dir.string() + "/", {"PRIVATE", "SPECIES", "NESTS", "IMAGES", "EXP"});
        return dir.string() + "/";
    }();
    return home;
}

TScriptedMessages& scriptedMessages() {
    static TScriptedMessages messages;
    return messages;
}

namespace {

class TTestWorldEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        setProgramDir(testHomeDir());
        seedRandom(12345);
        setMessageHandler({
            [](const std::string& message) { scriptedMessages().warnings.push_back(message); },
            [](const std::string& message) {
                scriptedMessages().questions.push_back(message);
                if (scriptedMessages().answers.empty()) return false;
                bool answer = scriptedMessages().answers.front();
                scriptedMessages().answers.pop_front();
                return answer;
            },
        });
    }
    void TearDown() override { fs::remove_all(testHomeDir()); }
};

// Registered while statics are initialised, before the tests run; GoogleTest takes ownership of
// the environment and deletes it.
const auto* const testWorldEnvironment = ::testing::AddGlobalTestEnvironment(new TTestWorldEnvironment);

}  // namespace
