// orlix-run when things go wrong around it: a second process on the experiment, a series that could not
// run, signals, a full disk, memory running out and a standard output that takes nothing. Each must leave
// whole files that load, and an exit status that says what happened.

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "e2e/run_support.h"
#include "experiments/expmanager.h"

namespace {

using runtest::Lines;
namespace fs = std::filesystem;

class DataSafety : public runtest::TRunnerTest {
protected:
    // The tiny species in the corridor: a queen (unless left out) and a worker.
    std::vector<std::string> tiny(const std::string& name, bool withQueen, std::vector<std::string> more) const {
        std::vector<std::string> arguments = {"--seed", "5", "--quiet", "create", name, "--species", "tiny.spc",
                                              "--nest", "corridor.nst", "--agent", "Worker@6,2"};
        if (withQueen) arguments.insert(arguments.end(), {"--agent", "Queen@2,2"});
        arguments.insert(arguments.end(), more.begin(), more.end());
        return arguments;
    }
    // Waits until the file exists and is not empty (at most ten seconds).
    bool appears(const std::string& path) const {
        for (int i = 0; i < 1000; ++i) {
            if (fs::exists(path) && fs::file_size(path) > 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    Lines temporaryFiles(const std::string& experiment) const {
        Lines found;
        for (const std::string& name : filesOf(experiment)) {
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) found.push_back(name);
        }
        return found;
    }
    // Every line of the file ends with CR LF, the last one included.
    static bool whole(const std::string& text) {
        if (text.empty()) return true;
        if (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0) return false;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
        }
        return true;
    }
    // Loads a copy of the experiment file in an experiment of its own, for no cycle.
    runtest::TRun loadCopy(const std::string& experiment, const std::string& file) const {
        fs::remove_all(home + "EXP/check");
        fs::create_directories(home + "EXP/check");
        fs::copy_file(experimentFile(experiment, file), experimentFile("check", file));
        return run({"--quiet", "--max-cycles", "0", "load", "check", "--file", file, "--duration", "1000000",
                    "--repeat", "1"});
    }
};

const std::vector<std::string> longDemo = {"--quiet", "--seed", "3", "demo", "--save", "global=50", "--infinite",
                                           "--duration", "2000", "--max-cycles", "100000000", "--events"};

TEST_F(DataSafety, ASecondProcessIsRefusedWhileTheFirstKeepsItsFiles) {
    std::vector<std::string> first = longDemo;
    first.push_back(home + "events.txt");
    const pid_t holder = start(first, "first");
    ASSERT_TRUE(appears(experimentFile("demo", "simul001.exp")));
    ASSERT_TRUE(appears(experimentFile("demo", lockFileName)));
    const std::vector<std::vector<std::string>> seconds = {
        {"--quiet", "demo", "--max-cycles", "10"},
        {"--quiet", "load", "demo", "--max-cycles", "10", "--repeat", "1"},
        {"--quiet", "create", "demo", "--species", "tiny.spc", "--nest", "corridor.nst", "--agent", "Queen@2,2",
         "--repeat", "1"},
    };
    for (const auto& second : seconds) {
        const runtest::TRun refused = run(second);
        EXPECT_EQ(refused.status, 1) << second[1];
        EXPECT_NE(refused.err.find("the experiment demo is in use by process " + std::to_string(holder)),
                  std::string::npos)
            << refused.err;
        EXPECT_TRUE(fs::exists(experimentFile("demo", "simul001.exp")));
    }
    ::kill(holder, SIGTERM);
    const runtest::TRun ended = finish(holder, "first");
    EXPECT_EQ(ended.status, 143) << ended.err;
    EXPECT_FALSE(fs::exists(experimentFile("demo", lockFileName)));
    // Once the first has gone, the experiment is free again.
    EXPECT_EQ(run({"--quiet", "demo", "--max-cycles", "10"}).status, 0);
}

TEST_F(DataSafety, TheHolderRemovesTheTemporaryFilesOfWritersKilledOnTheirWay) {
    ASSERT_EQ(run({"--quiet", "--seed", "1", "demo", "--duration", "100", "--repeat", "1"}).status, 0);
    for (const char* name : {"simul001.exp.99999.3.tmp", "notes.tmp"}) std::ofstream(experimentFile("demo", name)) << "x";
    ASSERT_EQ(run({"--quiet", "load", "demo", "--file", "simul001.exp", "--max-cycles", "0"}).status, 0);
    EXPECT_FALSE(fs::exists(experimentFile("demo", "simul001.exp.99999.3.tmp")));
    EXPECT_TRUE(fs::exists(experimentFile("demo", "notes.tmp")));
}

TEST_F(DataSafety, SignalsStopAfterTheCycleWithWholeFilesAndTheSummary) {
    for (const int signal : {SIGINT, SIGTERM}) {
        std::vector<std::string> arguments = longDemo;
        const std::string events = home + "events" + std::to_string(signal) + ".txt";
        arguments.push_back(events);
        for (const std::string& name : filesOf("demo")) {
            if (name != "seed.exp") fs::remove(experimentFile("demo", name));
        }
        const pid_t pid = start(arguments, "signalled");
        ASSERT_TRUE(appears(experimentFile("demo", "simul002.exp")));
        ::kill(pid, signal);
        const runtest::TRun ended = finish(pid, "signalled");
        EXPECT_EQ(ended.status, 128 + signal) << ended.err;
        EXPECT_TRUE(ended.out.rfind("cycle: ", 0) == 0 && ended.out.find("\nrun: ") != std::string::npos &&
                    ended.out.find("\npopulation: ") != std::string::npos && ended.out.back() == '\n')
            << ended.out;
        EXPECT_NE(ended.err.find(signal == SIGINT ? "stopped by SIGINT" : "stopped by SIGTERM"), std::string::npos)
            << signal << ": " << ended.err;
        const std::string logged = contentOf(events);
        EXPECT_TRUE(whole(logged));
        for (const std::string& line : linesOf(events)) {
            EXPECT_TRUE(line.size() > 10 && line.find_first_not_of("0123456789") == 8 && line.compare(8, 2, ": ") == 0)
                << line;
        }
        EXPECT_EQ(temporaryFiles("demo"), Lines{});
        for (const std::string& name : filesOf("demo")) {
            EXPECT_TRUE(whole(contentOf(experimentFile("demo", name)))) << name;
            if (name.rfind("simul", 0) == 0) {
                EXPECT_EQ(loadCopy("demo", name).status, 0) << name;
            }
        }
    }
}

// A load of the experiment "feast" (the tiny species, made by the fixture's tiny("feast", ...)) from its snapshot
// of cycle 100, whose food supply of cycle 101 makes FOOD food agents for each of its two moving agents, all on
// the corridor's one food location; the demography line of a cycle is written before its food supply.
std::vector<std::string> feastAt101(const std::string& food) {
    return {"--quiet", "--seed", "3", "load", "feast", "--file", "simul001.exp", "--duration", "1000", "--repeat", "1",
            "--save", "demography=1", "--save", "global=1000", "--set", "Simulation.feedingTime.value=101",
            "--set", "Simulation.foodPerAgent.value=" + food};
}

const std::vector<std::string> feastUntil100 = {"--duration", "100", "--repeat", "1", "--save", "global=100", "--save",
                                                "demography=1"};

TEST_F(DataSafety, AFirstSignalStopsACycleThatDoesNotEndWithinASecond) {
    ASSERT_EQ(run(tiny("feast", true, feastUntil100)).status, 0);
    // 100,000 food agents on one place: a cycle of some seconds.
    std::vector<std::string> arguments = feastAt101("50000");
    arguments.insert(arguments.end(), {"--events", home + "events.txt"});
    const pid_t pid = start(arguments, "feast");
    const std::string demography = experimentFile("feast", "demograp.001");
    bool inCycle101 = false;
    for (int i = 0; i < 2000 && !inCycle101; ++i) {
        inCycle101 = contentOf(demography).find("\n101;") != std::string::npos;
        if (!inCycle101) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(inCycle101);
    ::kill(pid, SIGTERM);
    const runtest::TRun ended = finish(pid, "feast");
    EXPECT_EQ(ended.status, 1) << ended.err;
    EXPECT_NE(ended.err.find("orlix-run: stopped by SIGTERM at cycle 101 while running the experiment feast: a second "
                             "after the signal the work under way had not ended, so the run failed"),
              std::string::npos)
        << ended.err;
    EXPECT_EQ(ended.out, "");
    EXPECT_TRUE(whole(contentOf(home + "events.txt")));
    EXPECT_EQ(temporaryFiles("feast"), Lines{});
    // The lock file, which holds the number of the process, may stay behind.
    for (const std::string& name : filesOf("feast")) {
        if (name == lockFileName) continue;
        EXPECT_TRUE(whole(contentOf(experimentFile("feast", name)))) << name;
    }
    EXPECT_EQ(loadCopy("feast", "simul001.exp").status, 0);
}

TEST_F(DataSafety, AFoodSupplyThatCannotFitInMemoryIsRefusedBeforeItIsMade) {
    ASSERT_EQ(run(tiny("feast", true, feastUntil100)).status, 0);
    // Before the cycle that would make it: the files end with the cycle before.
    runtest::TRun refused = run(feastAt101("1e30"));
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("orlix-run: Simulation.foodPerAgent: the food supply of 4294967294 food agents (2 moving "
                               "agents times 2147483647) cannot fit in memory: it needs at least "),
              std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("; the run stopped after cycle 100\n"), std::string::npos) << refused.err;
    const Lines demography = linesOf(experimentFile("feast", "demograp.001"));
    ASSERT_FALSE(demography.empty());
    EXPECT_EQ(demography.back().rfind("100;", 0), 0u) << demography.back();
    // At the start of a run from the seed, whose first food supply comes with the loading.
    refused = run({"--quiet", "load", "feast", "--max-cycles", "10", "--set", "Simulation.foodPerAgent.value=1e30"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("orlix-run: Simulation.foodPerAgent: the food supply of 4294967294 food agents"),
              std::string::npos)
        << refused.err;
}

TEST_F(DataSafety, ALinkPlantedAtAFileTheRunWritesIsRefusedAndNotFollowed) {
    ASSERT_EQ(run({"--quiet", "--seed", "1", "demo", "--duration", "100", "--repeat", "1", "--save", "demography=1"}).status,
              0);
    const std::string victim = home + "victim.txt";
    const struct {
        std::string link;  // under the program folder
        std::vector<std::string> arguments;
        std::string says;
    } cases[] = {
        // Emptied when the debug log starts.
        {"debug.txt", {"--quiet", "load", "demo", "--max-cycles", "1"}, "debug.txt"},
        // Appended to by the run that goes on with the data files of run 001.
        {"EXP/demo/demograp.001", {"--quiet", "load", "demo", "--max-cycles", "1", "--save", "demography=1"}, "EXP/demo/demograp.001"},
        {"events.txt", {"--quiet", "load", "demo", "--max-cycles", "1", "--events", home + "events.txt"}, home + "events.txt"},
    };
    for (const auto& c : cases) {
        std::ofstream(victim, std::ios::binary | std::ios::trunc) << "kept\n";
        const std::string link = home + c.link;
        const std::string former = link + ".former";
        if (fs::exists(link)) fs::rename(link, former);
        fs::create_symlink(victim, link);
        const runtest::TRun result = run(c.arguments);
        EXPECT_EQ(result.status, 1) << c.link;
        EXPECT_NE(result.err.find(c.says + ": cannot open for writing: it is a symbolic link"), std::string::npos)
            << result.err;
        EXPECT_EQ(contentOf(victim), "kept\n") << c.link;
        fs::remove(link);
        if (fs::exists(former)) fs::rename(former, link);
    }
}

TEST_F(DataSafety, ASeriesUntilTheLastReproductiveAgentsDeathNeedsOne) {
    // Refused before anything is written, when created and when its seed is loaded.
    runtest::TRun refused = run(tiny("queenless", false, {"--repeat", "1"}));
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("holds no reproductive agent"), std::string::npos) << refused.err;
    EXPECT_EQ(filesOf("queenless"), Lines{});
    ASSERT_EQ(run(tiny("queenless", false, {"--duration", "100", "--repeat", "1", "--save", "global=50"})).status, 0);
    const Lines made = filesOf("queenless");
    refused = run({"--quiet", "load", "queenless", "--until-extinction", "--infinite", "--max-cycles", "100000"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("holds no reproductive agent"), std::string::npos) << refused.err;
    EXPECT_EQ(filesOf("queenless"), made);
}

TEST_F(DataSafety, ASeriesWhoseRunsWouldEndAtOnceStopsInsteadOfSpinning) {
    struct Case {
        std::string what;
        std::vector<std::string> arguments;
    };
    // A snapshot (the run's first) that is not refused, whose seed has no queen; runs of 0 cycles.
    ASSERT_EQ(run(tiny("queenless", false, {"--duration", "100", "--repeat", "1"})).status, 0);
    const std::vector<Case> cases = {
        {"a seed without a queen",
         {"--quiet", "load", "queenless", "--file", "simul001.exp", "--until-extinction", "--infinite",
          "--max-cycles", "1000000"}},
        {"a duration of 0", tiny("instant", true, {"--duration", "0", "--infinite", "--max-cycles", "1000000"})},
    };
    for (const Case& c : cases) {
        const runtest::TRun result = run(c.arguments);
        EXPECT_EQ(result.status, 0) << c.what << "\n" << result.err;
        EXPECT_NE(result.err.find("stops its series"), std::string::npos) << c.what << "\n" << result.err;
        EXPECT_NE(result.out.find("cycle: 0\nrun: 2\n"), std::string::npos) << c.what << "\n" << result.out;
    }
}

TEST_F(DataSafety, StandardOutputThatTakesNothingFailsTheRun) {
    const struct {
        std::string experiment;
        std::string output;
    } cases[] = {{"full", ">/dev/full"}, {"closed", ">&-"}};
    for (const auto& c : cases) {
        const runtest::TRun result =
            run(tiny(c.experiment, true, {"--duration", "100", "--repeat", "1", "--events", home + c.experiment}), {},
                c.output);
        EXPECT_EQ(result.status, 1) << c.output << "\n" << result.err;
        EXPECT_NE(result.err.find("cannot write the summary"), std::string::npos) << result.err;
        // Nothing meant for standard output went into a file of the run.
        EXPECT_EQ(contentOf(home + c.experiment).find("population:"), std::string::npos);
        for (const std::string& name : filesOf(c.experiment)) {
            EXPECT_EQ(contentOf(experimentFile(c.experiment, name)).find("population:"), std::string::npos) << name;
        }
    }
}

TEST_F(DataSafety, AFullDiskStopsTheRunAndCutsTheTornLineBack) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    const std::string folder = home + "EXP/full";
    fs::create_directories(folder);
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0) GTEST_SKIP() << "no tmpfs can be mounted here";
    struct TUnmount {
        std::string folder;
        ~TUnmount() { ::umount2(folder.c_str(), MNT_DETACH); }
    } unmount{folder};
    const runtest::TRun result =
        run(tiny("full", true, {"--no-save", "global", "--save", "demography=1", "--duration", "1000000", "--repeat", "1"}));
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_NE(result.err.find("EXP/full/demograp.001: cannot write: no space left on device; the file was cut back"),
              std::string::npos)
        << result.err;
    const std::string data = contentOf(experimentFile("full", "demograp.001"));
    EXPECT_GT(data.size(), 10000u);
    EXPECT_TRUE(whole(data));
    EXPECT_EQ(temporaryFiles("full"), Lines{});
}

TEST_F(DataSafety, MemoryRunningOutEndsTheRunWithAMessage) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs more address space than any limit that would show it";
#endif
    ASSERT_EQ(run(tiny("tiny", true, {"--duration", "100", "--repeat", "1", "--save", "global=50"})).status, 0);
    // A seed far larger than the limit: 64 MB of comment lines after its header.
    Lines seed = linesOf(experimentFile("tiny", "seed.exp"));
    {
        std::ofstream padded(experimentFile("tiny", "seed.exp"), std::ios::binary | std::ios::trunc);
        const std::string filler = "/" + std::string(1021, '.') + "\r\n";
        for (std::size_t i = 0; i < seed.size(); ++i) {
            padded << seed[i] << "\r\n";
            if (i == 2) {
                for (int k = 0; k < 64 * 1024; ++k) padded << filler;
            }
        }
    }
    const std::string limit = "ulimit -v 49152";
    const runtest::TRun loading = run({"--quiet", "load", "tiny", "--repeat", "1"}, limit);
    EXPECT_EQ(loading.status, 1) << loading.err;
    EXPECT_NE(loading.err.find("orlix-run: out of memory while loading the experiment file seed.exp of tiny"),
              std::string::npos)
        << loading.err;
    // The run from the snapshot of cycle 100 ends at 200 and its restart reads the seed.
    const runtest::TRun running = run(
        {"--quiet", "load", "tiny", "--file", "simul001.exp", "--duration", "200", "--repeat", "2"}, limit);
    EXPECT_EQ(running.status, 1) << running.err;
    EXPECT_NE(running.err.find("orlix-run: out of memory while running the experiment tiny"), std::string::npos)
        << running.err;
    EXPECT_EQ(running.out.find("cycle:"), std::string::npos);
    EXPECT_NE(contentOf(experimentFile("tiny", "simul001.exp")).find("global simulation {time 200 "), std::string::npos);
    EXPECT_EQ(loadCopy("tiny", "simul001.exp").status, 0);
    EXPECT_EQ(temporaryFiles("tiny"), Lines{});
}

}  // namespace
