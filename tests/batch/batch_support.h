#pragma once
// Running the built orlix-batch (and orlix-run) on a program folder of the test's own, with study files
// written into it.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "batch/csv.h"
#include "e2e/run_support.h"

namespace batchtest {

using runtest::Lines;

class TStudyTest : public runtest::TRunnerTest {
protected:
    // Writes a study file into the program folder; its path.
    std::string study(const std::string& name, const std::string& text) const {
        const std::string path = home + name + ".swp";
        std::ofstream(path) << text;
        return path;
    }
    std::string batchCommand(const std::vector<std::string>& arguments) const {
        std::string command = runtest::quoted(testProgramDir() + "orlix-batch") + " --home " + runtest::quoted(home);
        for (const std::string& argument : arguments) command += " " + runtest::quoted(argument);
        return command;
    }
    // orlix-batch --home HOME ARGUMENTS; standard output and error are kept.
    runtest::TRun batch(const std::vector<std::string>& arguments) const {
        const std::string command = batchCommand(arguments) + " </dev/null >" + runtest::quoted(home + "bout.txt") +
                                    " 2>" + runtest::quoted(home + "berr.txt");
        const int status = std::system(command.c_str());
        runtest::TRun result;
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.out = contentOf(home + "bout.txt");
        result.err = contentOf(home + "berr.txt");
        return result;
    }
    // orlix-batch started in the background; its process.
    pid_t startBatch(const std::vector<std::string>& arguments) const {
        const pid_t child = ::fork();
        if (child == 0) {
            const std::string command = "exec " + batchCommand(arguments) + " </dev/null >/dev/null 2>&1";
            ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        return child;
    }
    static int waitFor(pid_t child) {
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The rows of a table, sorted, its header first.
    static Lines sortedTable(const std::string& path) {
        Lines lines = linesOf(path);
        if (lines.empty()) return lines;
        std::sort(lines.begin() + 1, lines.end());
        return lines;
    }
    // The number of "ID finished" lines of the journal for each run.
    static std::map<std::string, int> finishes(const std::string& outDir) {
        std::map<std::string, int> count;
        for (const std::string& line : linesOf(outDir + "/journal.txt")) ++count[line.substr(0, line.find(' '))];
        return count;
    }
    // The values of one column of a table, in row order.
    static Lines column(const std::string& path, const std::string& name) {
        const Lines lines = linesOf(path);
        Lines values;
        if (lines.empty()) return values;
        const Lines header = csvFields(lines[0]);
        const std::size_t at = static_cast<std::size_t>(std::find(header.begin(), header.end(), name) - header.begin());
        for (std::size_t i = 1; i < lines.size(); ++i) {
            const Lines row = csvFields(lines[i]);
            values.push_back(at < row.size() ? row[at] : std::string("(none)"));
        }
        return values;
    }
};

}  // namespace batchtest
