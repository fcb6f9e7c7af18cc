// orlix-batch under faults: coordinators in two PID namespaces, workers that die on a run, a read-only output
// folder, standard output that cannot be written, a link planted at the journal, and what an interrupted
// study leaves behind.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "batch/batch_support.h"
#include "batch/claims.h"
#include "text/errors.h"

namespace {

using batchtest::Lines;
namespace fs = std::filesystem;

const char* const twelveRuns =
    "study ns {experiment demo seed 4 duration 24000 replicates 4}\n"
    "vary Worker.foodLevel.increment {values -0.002 -0.004 -0.02}\n"
    "save demography 2000\n";

class Faults : public batchtest::TStudyTest {
protected:
    static bool isRoot() { return ::geteuid() == 0; }
    // A shell command line run with standard output (unless `output` redirects it) and error kept.
    runtest::TRun shell(const std::string& command, const std::string& output = {}) const {
        const std::string line = command + " </dev/null " + (output.empty() ? ">" + runtest::quoted(home + "bout.txt") : output) +
                                 " 2>" + runtest::quoted(home + "berr.txt");
        std::ofstream(home + "bout.txt", std::ios::trunc);
        const int status = std::system(line.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, contentOf(home + "bout.txt"), contentOf(home + "berr.txt")};
    }
    // orlix-batch in a mount namespace of its own where the folder is mounted read-only.
    runtest::TRun readOnly(const std::string& folder, const std::vector<std::string>& arguments) const {
        const std::string inner = "mount --bind " + runtest::quoted(folder) + " " + runtest::quoted(folder) +
                                  " && mount -o remount,bind,ro " + runtest::quoted(folder) + " && exec " +
                                  batchCommand(arguments);
        return shell("unshare --mount sh -c " + runtest::quoted(inner));
    }
};

TEST_F(Faults, CoordinatorsInTwoPidNamespacesRunEveryRunOnceAndWhole) {
    if (!isRoot()) GTEST_SKIP() << "unshare --pid needs root";
    if (std::system("unshare --pid --fork --mount-proc true 2>/dev/null") != 0) GTEST_SKIP() << "no PID namespaces here";
    const std::string path = study("ns", twelveRuns);
    ASSERT_EQ(batch({"run", path, "-j", "2", "--quiet", "--out", home + "reference"}).status, 0);
    // The same host name, another PID namespace: neither may take the other's live claims for dead ones.
    const pid_t outside = startBatch({"run", path, "-j", "3", "--quiet"});
    const runtest::TRun inside = shell("unshare --pid --fork --mount-proc " + batchCommand({"run", path, "-j", "3", "--quiet"}));
    EXPECT_EQ(waitFor(outside), 0);
    EXPECT_EQ(inside.status, 0) << inside.err;
    const auto counts = finishes(home + "ns");
    EXPECT_EQ(counts.size(), 12u);
    for (const auto& [run, count] : counts) EXPECT_EQ(count, 1) << "run " << run;
    EXPECT_EQ(sortedTable(home + "ns/results.csv"), sortedTable(home + "reference/results.csv"));
    EXPECT_EQ(column(home + "ns/runs.csv", "status"), Lines(12, "done"));
}

TEST_F(Faults, ARunWhoseWorkerKeepsDyingIsRecordedAsFailed) {
    // Each worker may use one second of processor time; the long run needs more and kills it every time.
    const std::string longRun = study("long", "study long {experiment demo duration 3000000}\n");
    const runtest::TRun result = shell("ulimit -t 1; " + batchCommand({"run", longRun, "-j", "1", "--quiet"}));
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_NE(result.err.find("run 1: its worker was killed by signal "), std::string::npos) << result.err;
    EXPECT_EQ(column(home + "long/runs.csv", "status"), Lines{"failed"});
    const Lines message = column(home + "long/runs.csv", "message");
    ASSERT_EQ(message.size(), 1u);
    EXPECT_EQ(message[0].find("its worker was killed by signal "), 0u) << message[0];
    EXPECT_NE(message[0].find("(3 tries)"), std::string::npos) << message[0];
    EXPECT_EQ(finishes(home + "long"), (std::map<std::string, int>{{"1", 1}}));
}

TEST_F(Faults, AStudyThatCannotWriteItsClaimsEndsWithTheReason) {
    // No file may grow (as on a full disk) once the study is planned: no claim can name its owner.
    const std::string path = study("nospace", "study nospace {experiment demo duration 1000 replicates 2}\n");
    ASSERT_EQ(batch({"plan", path}).status, 0);
    // Its messages go through a pipe, which no file size limits; the pipe's status is the study's.
    const std::string limited = "set -o pipefail; (ulimit -f 0; exec timeout 60 " +
                                batchCommand({"run", path, "-j", "2", "--quiet"}) + ") 2>&1 | cat";
    const runtest::TRun result = shell("bash -c " + runtest::quoted(limited));
    EXPECT_EQ(result.status, 1) << result.out;
    EXPECT_NE(result.out.find("owner: cannot write"), std::string::npos) << result.out;
    EXPECT_EQ(batch({"status", path}).out, "runs 2\ndone 0\nfailed 0\nrunning 0\npending 2\n");
}

TEST_F(Faults, AReadOnlyStudyIsReadAndWritingCommandsSaySo) {
    if (!isRoot()) GTEST_SKIP() << "a read-only mount needs root";
    if (std::system("unshare --mount true 2>/dev/null") != 0) GTEST_SKIP() << "no mount namespaces here";
    const std::string path = study("ro", "study ro {experiment demo seed 1 duration 1000 replicates 2}\n");
    ASSERT_EQ(batch({"run", path, "--quiet"}).status, 0);
    const runtest::TRun status = readOnly(home + "ro", {"status", path});
    EXPECT_EQ(status.status, 0) << status.err;
    EXPECT_EQ(status.out, "runs 2\ndone 2\nfailed 0\nrunning 0\npending 0\n");
    const runtest::TRun pending = readOnly(home + "ro", {"pending", path});
    EXPECT_EQ(pending.status, 0) << pending.err;
    EXPECT_EQ(pending.out, "");
    for (const char* command : {"plan", "collect", "run", "work", "slurm"}) {
        std::vector<std::string> arguments = {command, path};
        if (std::string(command) == "work") arguments.push_back("--all");
        const runtest::TRun refused = readOnly(home + "ro", arguments);
        EXPECT_EQ(refused.status, 1) << command;
        EXPECT_NE(refused.err.find("ro: the output folder is read-only"), std::string::npos) << command << ": " << refused.err;
    }
}

TEST_F(Faults, StandardOutputThatCannotBeWrittenFailsTheCommand) {
    const std::string path = study("full", "study full {experiment demo duration 1000 replicates 3}\n");
    for (const char* command : {"plan", "status", "pending"}) {
        const runtest::TRun result = shell(batchCommand({command, path}), ">/dev/full");
        EXPECT_EQ(result.status, 1) << command;
        EXPECT_NE(result.err.find("standard output: cannot write"), std::string::npos) << command << ": " << result.err;
    }
}

TEST_F(Faults, ALinkAtTheJournalIsNotWrittenThrough) {
    const std::string path = study("link", "study link {experiment demo duration 1000}\n");
    ASSERT_EQ(batch({"plan", path}).status, 0);
    std::ofstream(home + "target.txt") << "kept\n";
    fs::create_symlink(home + "target.txt", home + "link/journal.txt");
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"work", path, "--all"}, {"run", path}}) {
        const runtest::TRun result = batch(arguments);
        EXPECT_EQ(result.status, 1) << arguments[0];
        EXPECT_NE(result.err.find("journal.txt: is a link"), std::string::npos) << result.err;
    }
    EXPECT_EQ(contentOf(home + "target.txt"), "kept\n");
    EXPECT_TRUE(fs::is_symlink(home + "link/journal.txt"));
    // Planted while the runs go on, it is refused at the append.
    fs::remove(home + "link/journal.txt");
    ASSERT_TRUE(claimRun(home + "link", 1, false));
    fs::create_symlink(home + "target.txt", home + "link/journal.txt");
    EXPECT_THROW(journalFinished(home + "link", 1), EInOutError);
    EXPECT_EQ(contentOf(home + "target.txt"), "kept\n");
}

TEST_F(Faults, WhatAnInterruptedStudyLeavesIsMendedByItsNextCommand) {
    const std::string path = study("left",
                                   "study left {experiment demo seed 3 duration 1000 replicates 2}\n"
                                   "save demography 500\n");
    ASSERT_EQ(batch({"run", path, "--quiet"}).status, 0);
    // A collect killed while it wrote its tables, a probe of the claims' clock, and a finished run whose
    // outcome was taken away.
    for (const char* name : {"results.csv.Ab12Cd", "summary.csv.x9Y8z7", "results.sqlite.Zz0011", "runs/.clock.QwErTy"}) {
        std::ofstream(home + "left/" + name) << "half";
    }
    std::ofstream(home + "left/notes.csv.Ab12Cd") << "not ours";
    fs::remove(home + "left/runs/2/run.txt");
    const runtest::TRun status = batch({"status", path});
    EXPECT_EQ(status.status, 0) << status.err;
    EXPECT_EQ(status.out, "runs 2\ndone 1\nfailed 1\nrunning 0\npending 0\n");
    for (const char* name : {"results.csv.Ab12Cd", "summary.csv.x9Y8z7", "results.sqlite.Zz0011", "runs/.clock.QwErTy"}) {
        EXPECT_FALSE(fs::exists(home + "left/" + name)) << name;
    }
    EXPECT_TRUE(fs::exists(home + "left/notes.csv.Ab12Cd"));
    const runtest::TRun retried = batch({"run", path, "--quiet", "--retry-failed"});
    EXPECT_EQ(retried.status, 0) << retried.err;
    EXPECT_EQ(column(home + "left/runs.csv", "status"), (Lines{"done", "done"}));
}

}  // namespace
