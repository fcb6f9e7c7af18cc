#pragma once
// Shared set-up of the test programs: the program folder of the build, a fixed random seed, and
// scripted answers for confirmation boxes.

#include <deque>
#include <initializer_list>
#include <string>

// The built program folder (build/orlix/: the programs and a copy of data/), with its trailing "/".
std::string testProgramDir();
// The shipped data/ of the source tree, with its trailing "/": the tests copy species, nests and
// experiments from here rather than from the built program folder, where the user's own runs and
// edits land.
std::string testDataDir();
// The program folder of this test process: a private copy of the shipped data, so that test
// processes running side by side never share a debug log or an experiment folder. `programDir` is set
// to it before the first test.
std::string testHomeDir();
// A new, empty folder under the temporary folder, named PREFIX-XXXXXX, without a trailing "/"; empty
// when it cannot be made.
std::string makeScratchFolder(const std::string& prefix);
// Copies those of the shipped data folders named (PRIVATE, SPECIES, ...) that exist into `home`, which ends
// with "/".
void copyShippedData(const std::string& home, std::initializer_list<const char*> folders);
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
