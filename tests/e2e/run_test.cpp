// orlix-run's experiment commands on small fixtures of the tests' own: what they write, line by line (dates
// masked), the saving periods, series of runs, loading, the exit statuses and the refused names.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "e2e/run_support.h"
#include "experiments/programfolder.h"

namespace {

using runtest::Lines;
using runtest::withoutDates;
namespace fs = std::filesystem;

// The tiny species in the corridor: a queen that lays every 100 cycles, a worker that walks to her; every
// data file on, a run of 500 cycles.
const std::vector<std::string> tinyCreation = {
    "--seed", "5", "--quiet", "create", "tiny", "--species", "tiny.spc", "--nest", "corridor.nst", "--agent",
    "Queen@2,2", "--agent", "Worker@6,2", "--save", "demography=100", "--save", "positions=100", "--save",
    "tasks=100", "--save", "taskfreq=250", "--save", "global=250", "--duration", "500", "--repeat", "1",
    "--comment", "A queen and a worker"};

// Both helpers serve tests that run the real program; home, run(), linesOf(), filesOf() and the
// paths come from runtest::TRunnerTest.
class Runner : public runtest::TRunnerTest {
protected:
    // The creation command shared by most tests, with the case's own options appended after the
    // two agents. It sets neither --repeat nor --max-cycles, so a caller has to bound the run:
    // tiny({}) alone is refused as an infinite series, which ExitStatusesAndMessages relies on.
    std::vector<std::string> tiny(std::vector<std::string> more) const {
        std::vector<std::string> arguments = {"--seed", "5", "--quiet", "create", "tiny", "--species", "tiny.spc",
                                              "--nest", "corridor.nst", "--agent", "Queen@2,2", "--agent", "Worker@6,2"};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return arguments;
    }
    // Counts the food heaps of an experiment file. rfind with position 0 can match only at the
    // start of a line, so "agent Food " further inside a record adds nothing; each match adds 1
    // through the bool.
    int foodRecords(const std::string& path) const {
        int count = 0;
        for (const std::string& line : linesOf(path)) count += line.rfind("agent Food ", 0) == 0;
        return count;
    }
};

TEST_F(Runner, CreateWritesTheSeedTheSnapshotAndTheDataFiles) {
    const runtest::TRun result = run(tinyCreation);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "cycle: 500\nrun: 1\npopulation: egg=1 queen=1 worker=3\n");
    // The folder listing is compared whole and in this order, so a file too many fails the test
    // just as a missing one does.
    const Lines expected = {"currTask.001", "demograp.001", "position.001", "seed.exp", "simul001.exp", "taskfreq.001"};
    ASSERT_EQ(filesOf("tiny"), expected);
    for (const std::string& name : expected) {
        // The date line changes with the day of the run, so it is masked on both sides before the
        // comparison with the stored text.
        EXPECT_EQ(withoutDates(linesOf(experimentFile("tiny", name))),
                  withoutDates(linesOf(fixturePath("experiments/expected/tiny/" + name))))
            << name;
    }
}

TEST_F(Runner, LoadingKeepsEveryRecordAndTheCarriedAgents) {
    fs::create_directories(home + "EXP/carrier");
    fs::copy_file(fixturePath("experiments/carrier/seed.exp"), experimentFile("carrier", "seed.exp"));
    // With --max-cycles 0 no cycle runs between reading and writing, so any difference between the
    // two files comes from loading or saving and not from the simulation.
    const runtest::TRun result = run({"--quiet", "--max-cycles", "0", "load", "carrier"});
    ASSERT_EQ(result.status, 0) << result.err;
    // The snapshot written at the load is the state read, carried egg included.
    const Lines read = linesOf(experimentFile("carrier", "seed.exp"));
    const Lines written = linesOf(experimentFile("carrier", "simul001.exp"));
    // The loop below indexes both files by the same i; unequal lengths must stop the test here, or
    // written[i] could run past its end.
    ASSERT_EQ(written.size(), read.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        // The date is that of the writing, so it may differ from the fixture's.
        if (read[i].rfind("/Date: ", 0) == 0) continue;
        if (read[i].rfind("global ", 0) == 0) {
            EXPECT_EQ(written[i], "global simulation {time 0 index 3}");  // the queen read took a lineage
        } else if (read[i].rfind("manager ", 0) == 0) {
            // "manager " takes eight characters and the number read one digit, so substr(9) is the
            // rest of the record: only the number may change, to 3, and everything behind it must
            // come back as read. A fixture with a two-digit number would need another offset.
            EXPECT_EQ(written[i], "manager 3" + read[i].substr(9));
        } else {
            EXPECT_EQ(written[i], read[i]) << "line " << i + 1;
        }
    }
    EXPECT_NE(result.out.find("population: egg=1 queen=1 worker=1"), std::string::npos);
}

TEST_F(Runner, TheSavingHookRunsAtItsPeriod) {
    struct Case {
        std::vector<std::string> settings;
        int cycles;
        Lines times;  // the cycles of the first "Saving data" events
    };
    // The expected period has to fit the enabled kinds together: 5000 and 3000 give 1000, which
    // divides both, while 5000 and 50 give 50. In the last row global is switched on at 300 and
    // off again; 250 does not divide 300, so a disabled kind has no say in the period.
    const std::vector<Case> cases = {
        {{"--save", "global=5000", "--save", "positions=50"}, 200, {"00000050", "00000100", "00000150", "00000200"}},
        {{"--save", "global=5000", "--save", "demography=1000", "--duration", "12000"}, 3000,
         {"00001000", "00002000", "00003000"}},
        {{"--save", "global=5000", "--save", "demography=3000"}, 3000, {"00001000", "00002000", "00003000"}},
        {{"--save", "global=300", "--no-save", "global", "--save", "demography=1000"}, 750,
         {"00000250", "00000500", "00000750"}},
    };
    for (const Case& c : cases) {
        // The experiment and the event log of the case before go first, so the times collected
        // below can only come from this run.
        fs::remove_all(home + "EXP");
        fs::remove(home + "events.txt");
        std::vector<std::string> settings = c.settings;
        // The cycle limit is the case's own, so the number of events is bounded: 200 cycles at a
        // period of 50 give exactly four.
        settings.insert(settings.end(), {"--repeat", "1", "--max-cycles", std::to_string(c.cycles), "--events",
                                         home + "events.txt"});
        const runtest::TRun result = run(tiny(settings));
        ASSERT_EQ(result.status, 0) << result.err;
        Lines times;
        for (const std::string& line : linesOf(home + "events.txt")) {
            // An event line starts with its cycle in eight digits. The length test comes first
            // because substr(8) throws on a line shorter than that.
            if (line.size() > 10 && line.substr(8) == ": Saving data") times.push_back(line.substr(0, 8));
        }
        EXPECT_EQ(times, c.times) << c.settings[1] << " " << c.settings[3];
    }
}

TEST_F(Runner, SeriesOfRuns) {
    struct Case {
        std::vector<std::string> settings;
        std::string summary;
        Lines files;
        std::string lastLine;  // the start of the last line of the last run's demography file
    };
    // Both lists are in the order of the folder listing, with the demography files in front. The
    // index size() / 2 - 1 used below therefore picks the last run's file: 3 / 2 - 1 = 0 gives
    // demograp.001, and 7 / 2 - 1 = 2 gives demograp.003.
    const Lines one = {"demograp.001", "seed.exp", "simul001.exp"};
    const Lines three = {"demograp.001", "demograp.002", "demograp.003", "seed.exp",
                         "simul001.exp", "simul002.exp", "simul003.exp"};
    // A repeat of 0 still makes one run. With --no-increment-index the three runs keep index 1 and
    // share one set of file names, so a single set is left. The infinite series is cut by its
    // total of 700 cycles: two whole runs of 300, then a third that stops at cycle 100.
    const std::vector<Case> cases = {
        {{"--repeat", "0"}, "cycle: 300\nrun: 1\n", one, "300;"},
        {{"--repeat", "1"}, "cycle: 300\nrun: 1\n", one, "300;"},
        {{"--repeat", "3"}, "cycle: 300\nrun: 3\n", three, "300;"},
        {{"--repeat", "3", "--no-increment-index"}, "cycle: 300\nrun: 1\n", one, "300;"},
        {{"--infinite", "--max-cycles", "700"}, "cycle: 100\nrun: 3\n", three, "100;"},
    };
    for (const Case& c : cases) {
        fs::remove_all(home + "EXP");
        std::vector<std::string> settings = {"--duration", "300", "--save", "global=100", "--save", "demography=100"};
        // The case's options follow the common ones; a duration of 300 and a saving every 100
        // cycles give three demography lines in a full run.
        settings.insert(settings.end(), c.settings.begin(), c.settings.end());
        const runtest::TRun result = run(tiny(settings));
        ASSERT_EQ(result.status, 0) << result.err;
        // Only the start of the output is compared, since the population line that follows is not
        // part of the case.
        EXPECT_EQ(result.out.substr(0, c.summary.size()), c.summary) << c.settings[1];
        EXPECT_EQ(filesOf("tiny"), c.files) << c.settings[1];
        // Every run writes its own file, which holds its own lines only.
        const Lines lines = linesOf(experimentFile("tiny", c.files[c.files.size() / 2 - 1]));
        // Five header lines come before the data: experiment, frequency, date and the two lines of
        // the demography format. stoul stops at the semicolon, so "300;" gives 300 / 100 = 3 data
        // lines and 8 in all, and "100;" gives 6. Lines left over from another run would raise the
        // count.
        EXPECT_EQ(lines.size(), 5u + std::stoul(c.lastLine) / 100) << c.settings[1];
        EXPECT_EQ(lines.back().substr(0, 4), c.lastLine) << c.settings[1];
    }
}

TEST_F(Runner, TheFirstFoodComesWithTheSeedNotWithASnapshot) {
    // Zero cycles leave a seed that has not yet been simulated, which the next command loads.
    ASSERT_EQ(run(tiny({"--repeat", "1", "--max-cycles", "0"})).status, 0);
    ASSERT_EQ(run({"--quiet", "--max-cycles", "100", "--save", "global=100", "load", "tiny"}).status, 0);
    EXPECT_EQ(foodRecords(experimentFile("tiny", "simul001.exp")), 2);  // one heap per moving agent
    // The next run writes simul001.exp again, so the state at cycle 100 is kept under another name
    // and loaded from there.
    fs::copy_file(experimentFile("tiny", "simul001.exp"), experimentFile("tiny", "at100.exp"));
    ASSERT_EQ(run({"--quiet", "--max-cycles", "50", "--save", "global=50", "load", "tiny", "--file", "at100.exp"}).status, 0);
    // Time goes on from the snapshot: 100 cycles carried plus the 50 run here make 150. The global
    // record is the tenth line of the file, index 9.
    EXPECT_EQ(linesOf(experimentFile("tiny", "simul001.exp"))[9].rfind("global simulation {time 150 ", 0), 0u);
    // Still two heaps: a fresh supply at loading the snapshot would have added records to those it
    // already carries.
    EXPECT_EQ(foodRecords(experimentFile("tiny", "simul001.exp")), 2);
}

TEST_F(Runner, NestCommandWritesTheNestSection) {
    // The name is given in capitals on purpose; the creation commands above use corridor.nst, so
    // the lookup has to ignore case.
    const runtest::TRun result = run({"nest", "CORRIDOR.NST"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "nest definition {height 3 width 10}\r\n{\r\n1 1 1 1 1 1 1 1 1 1 \r\n1 3 0 0 0 0 0 0 4 1 \r\n"
                          "1 1 1 1 1 1 1 1 1 1 \r\n}\r\n");
}

TEST_F(Runner, ExitStatusesAndMessages) {
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string message;  // in standard error
    };
    // Status 2 stands for a command line that cannot be carried out, status 1 for a file that
    // cannot be read. A wrong agent counts as the former even though the species or nest must be
    // read to find out: the corridor is 10 wide, so Worker@11,2 lies outside it, and Worker@1,2
    // falls on the border column.
    const std::vector<Case> cases = {
        {{"--bogus", "demo"}, 2, "unknown option --bogus"},
        {{"create", "x", "--nest", "corridor.nst"}, 2, "create needs --species FILE and --nest FILE"},
        {tiny({"--repeat", "1", "--agent", "Worker@1,2"}), 2, "--agent Worker@1,2: "},
        {tiny({"--repeat", "1", "--agent", "Worker@11,2"}), 2, "--agent Worker@11,2: "},
        {tiny({"--repeat", "1", "--agent", "Drone@3,2"}), 2, "--agent Drone: the species has no such class"},
        {tiny({"--repeat", "1", "--agent", "Worker3,2"}), 2, "--agent takes CLASS@X,Y"},
        {tiny({"--repeat", "1", "--duration", "ten"}), 2, "--duration needs a whole number"},
        {tiny({"--repeat", "1", "--save", "gobal=100"}), 2, "unknown save kind \"gobal\""},
        {tiny({}), 2, "an infinite series (repeat -1) needs --max-cycles N"},
        {{"create", "y", "--species", "absent.spc", "--nest", "corridor.nst", "--repeat", "1"}, 1, "SPECIES/absent.spc"},
        {{"load", "nowhere"}, 1, "EXP/nowhere/seed.exp"},
        {{"nest", "absent.nst"}, 1, "NESTS/absent.nst"},
    };
    for (const Case& c : cases) {
        const runtest::TRun result = run(c.arguments);
        EXPECT_EQ(result.status, c.status) << c.message << "\n" << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        // The usage text is required with status 2 only; for a missing file the test asks for no
        // more than the path in the message.
        if (c.status == 2) {
            EXPECT_NE(result.err.find("usage: orlix-run"), std::string::npos);
        }
    }
    // Nothing ran and nothing was written for the refused agents.
    EXPECT_FALSE(fs::exists(experimentFile("tiny", "seed.exp")));
    const runtest::TRun help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: orlix-run"), std::string::npos);
    EXPECT_NE(help.out.find("  demo "), std::string::npos);
    const runtest::TRun version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    // The version is taken from orlixVersion(), so a new version number does not break the test,
    // and the folder line must also say where the choice of folder came from.
    EXPECT_EQ(version.out, "orlix-run " + std::string(orlixVersion()) + "\nprogram folder: " + home +
                               " (given with --home)\n");
}

TEST_F(Runner, ASpeciesFileHoldingNoSpeciesIsRefused) {
    const std::string text = contentOf(home + "SPECIES/tiny.spc");
    // FF FE is the byte order mark of little-endian UTF-16. Following each byte of the text with a
    // zero byte then gives its UTF-16 form, which holds as long as the fixture is plain ASCII.
    std::string utf16 = "\xFF\xFE";
    for (char c : text) utf16 += std::string{c, '\0'};
    std::string crOnly = text;
    // The CRs go first, so that each CR LF ends up as one CR; replacing the LFs alone would leave
    // two.
    std::erase(crOnly, '\r');
    std::replace(crOnly.begin(), crOnly.end(), '\n', '\r');
    const std::vector<std::pair<std::string, std::string>> files = {
        {utf16, "the file looks like UTF-16 text"}, {crOnly, "its lines end with CR alone"}};
    for (const auto& [content, hint] : files) {
        SCOPED_TRACE(hint);
        {
            // The inner block closes the stream, so the whole file is on disk before the program
            // opens it. Binary mode keeps the bytes as built.
            std::ofstream out(home + "SPECIES/odd.spc", std::ios::binary | std::ios::trunc);
            out << content;
        }
        const std::string message = "SPECIES/odd.spc: holds no species: no \"species\" record was found (" + hint;
        const runtest::TRun read = run({"species", "odd.spc"});
        EXPECT_EQ(read.status, 1);
        EXPECT_EQ(read.out, "");
        EXPECT_NE(read.err.find(message), std::string::npos) << read.err;
        const runtest::TRun created = run({"--quiet", "--repeat", "1", "--max-cycles", "1", "create", "odd", "--species",
                                           "odd.spc", "--nest", "corridor.nst"});
        EXPECT_EQ(created.status, 1);
        EXPECT_NE(created.err.find(message), std::string::npos) << created.err;
        // The refusal has to come before the experiment's folder is made, or a failed creation
        // would leave an empty experiment behind.
        EXPECT_FALSE(fs::exists(home + "EXP/odd"));
    }
}

TEST_F(Runner, NamesLeadingOutOfTheExperimentsFolderAreRefused) {
    // A real experiment must exist, so that the paths through tiny/ fail because of their names
    // and not because tiny is missing; the outside folder is created for the same reason.
    ASSERT_EQ(run(tiny({"--repeat", "1", "--max-cycles", "0"})).status, 0);
    fs::create_directories(home + "outside");
    // The names cover loading, the --file option and creation. A backslash is an ordinary
    // character in a POSIX file name, yet it is refused as a separator would be.
    const std::vector<std::vector<std::string>> hostile = {
        {"load", "../outside"},
        {"load", "tiny", "--file", "../../outside/seed.exp"},
        {"load", "tiny/../../outside"},
        {"--repeat", "1", "create", "..", "--species", "tiny.spc", "--nest", "corridor.nst"},
        {"--repeat", "1", "create", "a\\b", "--species", "tiny.spc", "--nest", "corridor.nst"},
    };
    for (const auto& arguments : hostile) {
        const runtest::TRun result = run(arguments);
        EXPECT_EQ(result.status, 1) << arguments[1];
        EXPECT_NE(result.err.find("refused name"), std::string::npos) << result.err;
    }
    EXPECT_TRUE(fs::is_empty(home + "outside"));
    // The experiment made at the start must come through all the refusals with its two files and
    // no others.
    EXPECT_EQ(filesOf("tiny"), (Lines{"seed.exp", "simul001.exp"}));
}

}  // namespace
