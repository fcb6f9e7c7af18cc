#include "support/testworld.h"

#include <gtest/gtest.h>

#include "text/system.h"

std::string testProgramDir() { return ORLIX_PROGRAM_DIR; }

std::string fixturePath(const std::string& relative) { return std::string(ORLIX_TEST_FIXTURES) + relative; }

TScriptedMessages& scriptedMessages() {
    static TScriptedMessages messages;
    return messages;
}

namespace {

class TTestWorldEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        setProgramDir(testProgramDir());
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
};

const auto* const testWorldEnvironment = ::testing::AddGlobalTestEnvironment(new TTestWorldEnvironment);

}  // namespace
