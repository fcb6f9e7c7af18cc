#pragma once
// Shared set-up of the test programs: the program folder of the build, a fixed random seed, and
// scripted answers for confirmation boxes.

#include <deque>
#include <string>

// The built program folder (build/orlix/, a copy of data/), with its trailing "/".
std::string testProgramDir();
// tests/fixtures/ with its trailing "/", and a path inside it.
std::string fixturePath(const std::string& relative);

// Message boxes answered by the test: warnings are recorded, confirmations take the next scripted answer
// (No when none is left) and are recorded too.
struct TScriptedMessages {
    std::deque<bool> answers;
    std::deque<std::string> warnings;
    std::deque<std::string> questions;
};
TScriptedMessages& scriptedMessages();
