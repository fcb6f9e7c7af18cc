#pragma once
// Running the built orlix-run on a program folder of the test's own: a temporary folder with the kernel
// species and pictures of the built program folder, the demo's files, and the fixtures of
// tests/fixtures/experiments/ in SPECIES/ and NESTS/.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/testworld.h"
#include "support/textfiles.h"

namespace runtest {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Date lines are the only lines that differ between two writings of the same file.
inline Lines withoutDates(Lines lines) {
    for (std::string& line : lines) {
        if (line.rfind("/Date: ", 0) == 0) line = "/Date: (masked)";
    }
    return lines;
}

// Quotes a word for the shell.
inline std::string quoted(const std::string& word) {
    std::string out = "'";
    for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

struct TRun {
    int status = -1;
    std::string out;
    std::string err;
};

class TRunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        home = makeScratchFolder("orlix-run");
        ASSERT_NE(home, "");
        home += "/";
        copyShippedData(home, {"PRIVATE", "IMAGES", "SPECIES", "NESTS", "EXP"});
        for (const auto& entry : fs::directory_iterator(fixturePath("experiments"))) {
            if (!entry.is_regular_file()) continue;
            const bool isNest = entry.path().extension() == ".nst";
            fs::copy(entry.path(), home + (isNest ? "NESTS/" : "SPECIES/") + entry.path().filename().string(),
                     fs::copy_options::overwrite_existing);
        }
    }
    void TearDown() override { fs::remove_all(home); }

    // orlix-run --home HOME with the arguments; standard output and error are kept. `limits` is a shell command
    // run first in the runner's shell (ulimit ...); `output` replaces the redirection of standard output.
    TRun run(const std::vector<std::string>& arguments, const std::string& limits = {},
             const std::string& output = {}) const {
        std::string command = limits + (limits.empty() ? "" : "; ") + "exec " + quoted(testProgramDir() + "orlix-run") +
                              " --home " + quoted(home);
        for (const std::string& argument : arguments) command += " " + quoted(argument);
        command += " </dev/null " + (output.empty() ? ">" + quoted(home + "out.txt") : output) + " 2>" +
                   quoted(home + "err.txt");
        std::ofstream(home + "out.txt", std::ios::trunc);
        const int status = std::system(command.c_str());
        TRun result;
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.out = contentOf(home + "out.txt");
        result.err = contentOf(home + "err.txt");
        return result;
    }
    // orlix-run --home HOME with the arguments, started in the background; its output goes to NAME.out and
    // NAME.err of the home folder.
    pid_t start(const std::vector<std::string>& arguments, const std::string& name) const {
        std::vector<std::string> words = {testProgramDir() + "orlix-run", "--home", home};
        words.insert(words.end(), arguments.begin(), arguments.end());
        const std::string out = home + name + ".out";
        const std::string err = home + name + ".err";
        const pid_t pid = ::fork();
        if (pid == 0) {
            std::vector<char*> argv;
            for (std::string& word : words) argv.push_back(word.data());
            argv.push_back(nullptr);
            const int input = ::open("/dev/null", O_RDONLY);
            const int output = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int error = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(input, 0);
            ::dup2(output, 1);
            ::dup2(error, 2);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        return pid;
    }
    // Waits for a runner started in the background: its exit status (128 + the signal when one ended it).
    TRun finish(pid_t pid, const std::string& name) const {
        int status = 0;
        ::waitpid(pid, &status, 0);
        TRun result;
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
        result.out = contentOf(home + name + ".out");
        result.err = contentOf(home + name + ".err");
        return result;
    }
    std::string experimentFile(const std::string& experiment, const std::string& name) const {
        return home + "EXP/" + experiment + "/" + name;
    }
    // The names of the files of an experiment's folder, sorted.
    Lines filesOf(const std::string& experiment) const {
        Lines names;
        if (!fs::exists(home + "EXP/" + experiment)) return names;
        for (const auto& entry : fs::directory_iterator(home + "EXP/" + experiment)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string home;
};

}  // namespace runtest
