// orlix-batch on the demo colony: a one-point study writes what orlix-run writes, every run's command line
// repeats it, the executors agree, a failed run is listed and left out of the summary and retried on demand,
// the exit statuses, and the tables' columns.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "batch/batch_support.h"
#include "batch/manifest.h"

namespace {

using batchtest::Lines;
using runtest::withoutDates;
namespace fs = std::filesystem;

// Adds to the shared study fixture a check that reruns one run of a finished study from the
// command line recorded in runs.csv. Paths are built by appending names straight onto home, so
// home has to end in a separator. The tests call batch for orlix-batch and run for orlix-run, then
// read the files these leave on disk.
class Studies : public batchtest::TStudyTest {
protected:
    // The command line of runs.csv repeats the run as written, in a new folder of its own beside the study: its
    // files are those of the study's run, and nothing of the study changes.
    void expectRepeatedByItsCommand(const std::string& outDir, std::size_t row) {
        const Lines commands = column(outDir + "/runs.csv", "command");
        // A failed ASSERT in this helper returns from the helper alone, and the calling test
        // carries on after it. The check comes first because commands[row] would otherwise read
        // past the end of the column.
        ASSERT_LT(row, commands.size());
        // The row is a zero-based position in runs.csv and the run's number is read from that row,
        // since the two need not match: a study that has grown lists its rows by point and not by
        // run number.
        const std::string id = column(outDir + "/runs.csv", "run")[row];
        const std::string studyName = fs::path(outDir).filename().string();
        // The experiment's folder is fixed to demo, so this helper only suits studies of that
        // experiment.
        const std::string runDir = outDir + "/runs/" + id + "/EXP/demo/";
        const Lines studyFiles = filesIn(runDir);
        const std::string where = home + "elsewhere";
        fs::create_directories(where);
        const std::string said = home + "repeat.out";
        // The command is started from another working directory because the folder it writes to is
        // relative to that directory: it turns up below elsewhere, not below the study.
        const int status = std::system(("cd " + runtest::quoted(where) + " && " + commands[row] + " >" + said).c_str());
        // std::system returns a wait status, not the exit status itself. A command ended by a
        // signal has no exit status and counts as -1, so it cannot pass for a success.
        ASSERT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << commands[row];
        const std::string repeatDir = where + "/" + studyName + "-run-" + id + "/EXP/demo/";
        // The lists of names are compared before the contents, because the loop below walks only
        // the study's own names and would not notice an additional file in the repeat.
        EXPECT_EQ(filesIn(repeatDir), studyFiles);
        for (const std::string& name : studyFiles) {
            EXPECT_EQ(withoutDates(linesOf(repeatDir + name)), withoutDates(linesOf(runDir + name))) << name;
        }
        // The orlix-run command it names does the same in any program folder (here the test's own).
        const std::string text = contentOf(said);
        // The printed command is split at white space, without any handling of shell quotes, so
        // each argument must be a single plain word for the repeat to receive it unchanged.
        const std::string prefix = "the same run with orlix-run: ";
        ASSERT_NE(text.find(prefix), std::string::npos) << text;
        std::istringstream in(text.substr(text.find(prefix) + prefix.size()));
        std::vector<std::string> words;
        for (std::string word; in >> word;) words.push_back(word);
        ASSERT_GT(words.size(), 3u);
        EXPECT_EQ(words[0], testProgramDir() + "orlix-run");
        EXPECT_EQ(words[1], "--home");
        // The first three words are the program, --home and the home's value. They are dropped so
        // that the remaining arguments act on the test's own home. The size check above ensures
        // that at least one argument is left.
        const runtest::TRun single = run({words.begin() + 3, words.end()});
        ASSERT_EQ(single.status, 0) << single.err;
        EXPECT_EQ(filesOf("demo"), studyFiles);
        for (const std::string& name : studyFiles) {
            EXPECT_EQ(withoutDates(linesOf(experimentFile("demo", name))), withoutDates(linesOf(runDir + name))) << name;
        }
        // The names in the study's run folder are listed once more after both repeats, to show
        // that neither has added or removed a file there.
        EXPECT_EQ(filesIn(runDir), studyFiles);
        // A second repeat into the same folder is refused, as is one inside the study.
        EXPECT_NE(std::system(("cd " + runtest::quoted(where) + " && " + commands[row] + " >/dev/null 2>&1").c_str()), 0);
        // Everything from the last --into onwards is replaced by a folder within the study. If the
        // command has no --into, rfind gives npos, substr keeps the whole command and the option
        // is simply appended.
        const std::string inside = commands[row].substr(0, commands[row].rfind(" --into ")) + " --into " +
                                   runtest::quoted(outDir + "/again") + " >/dev/null 2>&1";
        EXPECT_NE(std::system(inside.c_str()), 0);
        // The refusal has to come before anything is created, so a nonzero exit status alone is
        // not enough.
        EXPECT_FALSE(fs::exists(outDir + "/again"));
    }
    // Gives the bare names in one folder without descending into subfolders. They are sorted
    // because directory_iterator promises no order, and callers compare the lists element by
    // element.
    static Lines filesIn(const std::string& folder) {
        Lines names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(Studies, AStudyOfOnePointAndOneReplicateWritesWhatOrlixRunWrites) {
    const std::string path = study("one", "study one {experiment demo seed 3 duration 6000}\n"
                                          "save demography 1000\nsave taskfreq 3000\nsave positions 500\n");
    const runtest::TRun result = batch({"run", path, "--quiet"});
    ASSERT_EQ(result.status, 0) << result.err;
    // The run's seed is derived and is not the 3 written in the study. Pinning the exact number
    // makes a change in the derivation fail here, where it would otherwise silently change the
    // results of existing studies.
    EXPECT_EQ(column(home + "one/runs.csv", "seed"), Lines{"2872476060193302"});
    EXPECT_EQ(column(home + "one/runs.csv", "ending"), Lines{"duration"});
    expectRepeatedByItsCommand(home + "one", 0);
}

TEST_F(Studies, EveryRunsCommandLineRepeatsItWithItsParameters) {
    // Run 3 is carried out in the worker's process after two others: nothing of them is left in its world.
    const std::string path = study("two", "study two {experiment demo seed 5 duration 3000 replicates 2}\n"
                                          "vary Worker.foodLevel.increment {values -0.002 -0.01}\n"
                                          "vary Queen.lay.threshold {values 4}\n"
                                          "save demography 500\n");
    // One worker is essential here: with more, run 3 might be carried out in a process that had
    // done no run before it, and leftovers from earlier runs would go unseen.
    ASSERT_EQ(batch({"run", path, "-j", "1", "--quiet"}).status, 0);
    // Two increments, one threshold and two replicates make four runs, with the replicates of a
    // point next to each other. Row 2, used below, is therefore the first replicate of the second
    // point, with increment -0.01.
    EXPECT_EQ(column(home + "two/runs.csv", "Worker.foodLevel.increment"), (Lines{"-0.002", "-0.002", "-0.01", "-0.01"}));
    expectRepeatedByItsCommand(home + "two", 2);
    // The parameters are in the starting state: the class and each of its agents.
    const Lines snapshot = linesOf(home + "two/runs/3/EXP/demo/simul001.exp");
    // The snapshot prints three decimals, so the study's -0.01 must appear as -0.010. The whole
    // line is matched, which also shows that the other facets of foodLevel kept their values.
    EXPECT_NE(std::find(snapshot.begin(), snapshot.end(),
                        "var foodLevel {min 0.000 max 20.000 init 14.000 value -1.000 increment -0.010 delta 6.000}"),
              snapshot.end());
    const auto queenTask = std::find_if(snapshot.begin(), snapshot.end(), [](const std::string& line) {
        return line.rfind("agent Queen ", 0) == 0;
    });
    ASSERT_NE(queenTask, snapshot.end());
    // The search starts at the queen agent's line, so a lay task listed earlier, outside that
    // agent, cannot satisfy the check.
    const auto lay = std::find_if(queenTask, snapshot.end(), [](const std::string& line) { return line.rfind("task lay ", 0) == 0; });
    ASSERT_NE(lay, snapshot.end());
    // Both the current and the initial threshold must carry the study's value.
    EXPECT_NE(lay->find("threshold 4 initialthreshold 4.000"), std::string::npos) << *lay;
}

TEST_F(Studies, OneWorkerOrFourGiveTheSameTables) {
    const std::string text = "study grid {experiment demo seed 9 duration 3000 replicates 3}\n"
                             "vary Worker.foodLevel.increment {values -0.002 -0.02}\n"
                             "save demography 1000\nsave taskfreq 3000\n";
    const std::string path = study("grid", text);
    ASSERT_EQ(batch({"run", path, "-j", "1", "--quiet", "--out", home + "one"}).status, 0);
    // This call leaves out --quiet because the closing progress line on the error stream is
    // checked next.
    const runtest::TRun four = batch({"run", path, "-j", "4", "--out", home + "four"});
    ASSERT_EQ(four.status, 0) << four.err;
    EXPECT_NE(four.err.find("6 done, 0 failed, 0 running, 0 pending"), std::string::npos) << four.err;
    for (const char* table : {"results.csv", "tasks.csv", "summary.csv"}) {
        // Workers may finish in any order, so the tables are compared through sortedTable and the
        // order of rows is not part of the agreement.
        EXPECT_EQ(sortedTable(home + "one/" + table), sortedTable(home + "four/" + table)) << table;
    }
    // That is 91 lines: one header, then 90 rows from 6 runs, 3 saved demography lines per run and
    // 5 types.
    EXPECT_EQ(linesOf(home + "one/results.csv").size(), 1u + 6u * 3u * 5u);  // runs x lines x types
    EXPECT_EQ(linesOf(home + "one/results.csv")[0],
              "run,point,replicate,seed,Worker.foodLevel.increment,cycle,day,type,count");
    EXPECT_EQ(linesOf(home + "one/summary.csv")[0],
              "point,Worker.foodLevel.increment,cycle,day,type,n,mean,sd,se,ci_low,ci_high,min,median,max");
    // The summary merges the replicates: 2 points, 3 cycles and 5 types give 30 rows, each over 3
    // runs. The parentheses matter, as they ask for 30 copies of the text where braces would list
    // elements.
    EXPECT_EQ(column(home + "one/summary.csv", "n"), Lines(2 * 3 * 5, "3"));
    EXPECT_EQ(column(home + "one/runs.csv", "status"), Lines(6, "done"));
    // A second run finds everything done and runs nothing.
    ASSERT_EQ(batch({"run", path, "--quiet", "--out", home + "one"}).status, 0);
    // A rerun would show as a second finish for the same run, even if its tables came out
    // identical.
    for (const auto& [run, count] : finishes(home + "one")) EXPECT_EQ(count, 1) << "run " << run;
}

TEST_F(Studies, CollectReadsOnlyTheDataFilesARunWrites) {
    const std::string path = study("side",
                                   "study side {experiment demo seed 4 duration 3000 replicates 2}\n"
                                   "save demography 1000\nsave taskfreq 3000\n");
    ASSERT_EQ(batch({"run", path, "--quiet"}).status, 0);
    // The order of this array ties each table to its entry in before, which is filled and later
    // compared by the same index.
    const char* tables[] = {"results.csv", "tasks.csv", "summary.csv", "runs.csv"};
    std::vector<Lines> before;
    for (const char* table : tables) before.push_back(linesOf(home + "side/" + table));
    // The side files that a run continued from a snapshot leaves, and a copy of the user's, are not data.
    const std::string folder = home + "side/runs/1/EXP/demo/";
    // Both copies begin with the name of a real data file. A collector that matched on the
    // beginning of a name would take run 1's rows several times over.
    for (const char* name : {"demograp.001", "taskfreq.001"}) {
        fs::copy_file(folder + name, folder + name + ".discarded");
        fs::copy_file(folder + name, folder + name + "~");
    }
    ASSERT_EQ(batch({"collect", path}).status, 0);
    // Lines are compared unsorted, so collecting again must reproduce the order of the rows as
    // well as their contents.
    for (std::size_t i = 0; i < std::size(tables); ++i) EXPECT_EQ(linesOf(home + "side/" + tables[i]), before[i]) << tables[i];
}

TEST_F(Studies, GnuParallelThroughPendingAndWorkGivesTheSameTables) {
    if (std::system("command -v parallel >/dev/null 2>&1") != 0) GTEST_SKIP() << "GNU parallel is not installed";
    const std::string path = study("par", "study par {experiment demo seed 9 duration 2000 replicates 3}\n"
                                          "vary Worker.foodLevel.increment {values -0.002 -0.02}\nsave demography 1000\n");
    ASSERT_EQ(batch({"run", path, "-j", "2", "--quiet", "--out", home + "local"}).status, 0);
    // The option --runs stands last because parallel puts the run numbers where {} follows it.
    // With -N 2 each call gets two of them, for example --runs 1 2, so the six runs become three
    // jobs.
    const std::string work = batchCommand({"work", path, "--out", home + "par", "--quiet", "--runs"});
    const std::string command = batchCommand({"pending", path, "--out", home + "par"}) +
                                " | parallel --will-cite -j 3 -N 2 " + work + " {} >/dev/null 2>&1";
    // The shell reports the status of the last command in a pipe, here parallel, which is nonzero
    // when one of its jobs fails. A failure of pending itself would not show here, only in the
    // tables.
    ASSERT_EQ(std::system(command.c_str()), 0);
    // The separate work calls each carry out a part of the plan. Collect then gathers all their
    // runs into the tables, so it has to come after the pipe has ended.
    ASSERT_EQ(batch({"collect", path, "--out", home + "par"}).status, 0);
    EXPECT_EQ(sortedTable(home + "par/results.csv"), sortedTable(home + "local/results.csv"));
}

TEST_F(Studies, GnuParallelResumedFromItsJobLogRunsWhatIsLeft) {
    if (std::system("command -v parallel >/dev/null 2>&1") != 0) GTEST_SKIP() << "GNU parallel is not installed";
    const std::string path = study("res",
                                   "study res {experiment demo seed 2 duration 2000 replicates 6}\n"
                                   "save demography 1000\n");
    // The documented recipe: every run of the plan as the jobs' arguments, so that a job's number names the
    // same run however many are done; the first call stops after two jobs, as a killed one would.
    const std::string recipe = batchCommand({"pending", path, "--all"}) + " | parallel --will-cite --joblog " +
                               runtest::quoted(home + "res.joblog") + " -j 1 ";
    const std::string work = " " + batchCommand({"work", path, "--quiet", "--runs"}) + " {} >/dev/null 2>&1";
    // (parallel says that it was halted by its exit status, which is not the point here)
    [[maybe_unused]] const int halted = std::system((recipe + "--halt now,done=2" + work).c_str());
    // With one job at a time, halting after two finished jobs leaves exactly two runs in the
    // journal. This confirms that the first call really was cut short, without which the resume
    // below would prove nothing.
    EXPECT_EQ(finishes(home + "res").size(), 2u);
    // Resuming skips by job number, not by argument. If only the pending runs 3 to 6 were fed in,
    // they would become jobs 1 to 4, the job log would mark the first two as done, and runs 3 and
    // 4 would never be carried out.
    ASSERT_EQ(std::system((recipe + "--resume" + work).c_str()), 0);
    const auto done = finishes(home + "res");
    EXPECT_EQ(done.size(), 6u);
    for (const auto& [run, count] : done) EXPECT_EQ(count, 1) << "run " << run;
    const runtest::TRun status = batch({"status", path});
    EXPECT_NE(status.out.find("done 6"), std::string::npos) << status.out;
}

TEST_F(Studies, APointsTableRunsItsRowsAndIsCheckedAgainstTheSpecies) {
    // The stream is a temporary that closes at the end of the statement, so the table is
    // completely written before the program reads it. Each row is one point, which gives two runs
    // here.
    std::ofstream(home + "table.csv") << "Worker.feedme.threshold,Worker.foodLevel.increment\n6,-0.002\n14,-0.01\n";
    const std::string path = study("table", "study table {experiment demo seed 3 duration 1000}\ndesign points {file table.csv}\n");
    ASSERT_EQ(batch({"run", path, "--quiet"}).status, 0);
    EXPECT_EQ(column(home + "table/runs.csv", "Worker.feedme.threshold"), (Lines{"6", "14"}));
    EXPECT_EQ(column(home + "table/runs.csv", "Worker.foodLevel.increment"), (Lines{"-0.002", "-0.01"}));
    // The same file is replaced by one naming a task the species lacks. The study text itself is
    // unchanged, so the refusal must come from checking the table's header.
    std::ofstream(home + "table.csv") << "Worker.nosuch.threshold\n6\n";
    const runtest::TRun refused = batch({"plan", path});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("nosuch"), std::string::npos) << refused.err;
}

TEST_F(Studies, MeasuresOfTheStudysOwnAndAStopOnOne) {
    const std::string path = study("own",
                                   "study own {experiment demo seed 5 duration 12000 replicates 2}\n"
                                   "save demography 1000\nmeasures {every 1000}\n"
                                   "measure workers {count worker}\nmeasure queens {count Queen}\n"
                                   "measure resting {count worker task default}\n"
                                   "measure hunger {mean Worker.foodLevel}\nmeasure jobs {shares Worker}\n"
                                   "stop workers {above 5}\n");
    ASSERT_EQ(batch({"run", path, "--quiet"}).status, 0);
    const std::string table = home + "own/measures.csv";
    ASSERT_EQ(linesOf(table).at(0), "run,point,replicate,seed,cycle,day,measure,value");
    const Lines runs = column(table, "run");
    const Lines cycles = column(table, "cycle");
    const Lines names = column(table, "measure");
    const Lines values = column(table, "value");
    // Per run and cycle: the workers as the demography file counts them, those resting among them, one queen,
    // and the shares of the workers' tasks adding up to 1.
    std::map<std::pair<std::string, std::string>, std::map<std::string, double>> taken;
    // Groups the long table by run and cycle, giving one map from measure to value for each
    // taking. The at calls below throw if a measure is missing from a taking, which fails the
    // test.
    for (std::size_t i = 0; i < names.size(); ++i) taken[{runs[i], cycles[i]}][names[i]] = std::stod(values[i]);
    const Lines resultRuns = column(home + "own/results.csv", "run");
    const Lines resultCycles = column(home + "own/results.csv", "cycle");
    const Lines resultTypes = column(home + "own/results.csv", "type");
    const Lines resultCounts = column(home + "own/results.csv", "count");
    int compared = 0;
    for (const auto& [when, measured] : taken) {
        EXPECT_EQ(measured.at("queens"), 1);
        EXPECT_LE(measured.at("resting"), measured.at("workers"));
        double shares = 0;
        // The shares measure yields several rows, whose names start with its own name and a dot.
        // Only these are added up, and the small tolerance allows for rounding in the sum.
        for (const auto& [name, value] : measured) shares += name.rfind("jobs.", 0) == 0 ? value : 0;
        EXPECT_NEAR(shares, 1, 1e-9);
        // Finds the demography row of the same run and cycle. The two tables can be matched
        // because both demography and measures are taken every 1000 cycles.
        for (std::size_t i = 0; i < resultRuns.size(); ++i) {
            if (resultRuns[i] == when.first && resultCycles[i] == when.second && resultTypes[i] == "worker") {
                EXPECT_EQ(measured.at("workers"), std::stod(resultCounts[i])) << when.first << " at " << when.second;
                ++compared;
            }
        }
    }
    // Guards the comparison itself: if no run and cycle matched, the loop above would pass without
    // having compared any worker counts.
    EXPECT_GT(compared, 2);
    // The run stopped at the first taking that saw six workers, and runs.csv says so with the last values.
    for (const std::string& ending : column(home + "own/runs.csv", "ending")) EXPECT_EQ(ending, "stop");
    for (const std::string& message : column(home + "own/runs.csv", "message")) EXPECT_EQ(message, "workers above 5");
    for (const std::string& workers : column(home + "own/runs.csv", "workers")) EXPECT_GT(std::stod(workers), 5);
    for (const std::string& cycles : column(home + "own/runs.csv", "cycles")) EXPECT_LT(std::stoi(cycles), 12000);

    // Taking measures changes nothing of a run: its data files are those of the same study without them.
    const std::string same = "study S {experiment demo seed 5 duration 6000}\nsave demography 500\nsave taskfreq 3000\n";
    // Both studies share their name, seed and save lines, so the measures are the only difference
    // between them. Taking them every 250 cycles also puts takings between the demography lines,
    // which are 500 cycles apart.
    const std::string with = study("with", same +
                                               "measures {every 250}\nmeasure hunger {mean Worker.foodLevel}\n"
                                               "measure jobs {shares Worker}\nmeasure all {count Worker}\n");
    const std::string without = study("without", same);
    ASSERT_EQ(batch({"run", with, "--quiet"}).status, 0);
    ASSERT_EQ(batch({"run", without, "--quiet"}).status, 0);
    for (const char* table : {"results.csv", "tasks.csv"}) {
        EXPECT_EQ(linesOf(home + "with/" + table), linesOf(home + "without/" + table)) << table;
    }
}

TEST_F(Studies, AFoodSupplyBeyondMemoryFailsItsRunWithTheReason) {
    const std::string path = study("feast",
                                   "study feast {experiment demo seed 1 duration 24000}\n"
                                   "vary Simulation.foodPerAgent.value {values 1e30}\n");
    const runtest::TRun result = batch({"run", path, "--quiet"});
    // Status 1 means that the study was accepted but a run failed, while 2 is kept for studies and
    // arguments that are refused. The program must survive the failure, since it still has to
    // write the reason to runs.csv.
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(column(home + "feast/runs.csv", "status"), Lines{"failed"});
    EXPECT_NE(column(home + "feast/runs.csv", "message").at(0).find("cannot fit in memory"), std::string::npos)
        << result.err;
}

TEST_F(Studies, StatusGivesThePaceAndTheTimeLeftFromTheJournal) {
    const std::string path = study("pace", "study pace {experiment demo seed 2 duration 100 replicates 6}\n");
    // Planning creates the study's folder without carrying out a run, so the journal can be
    // written by hand with known times.
    ASSERT_EQ(batch({"plan", path}).status, 0);
    // Runs 7 to 9 lie outside the plan of six, so they set the pace while all six planned runs
    // stay pending. The finishes of both workers are pooled: three of them enclose two intervals
    // of 36 s.
    std::ofstream(home + "pace/journal.txt") << "7 finished by a 1 at 1000\n8 finished by b 2 at 1036\n9 finished by a 1 at 1072\n";
    const runtest::TRun status = batch({"status", path});
    ASSERT_EQ(status.status, 0) << status.err;
    // Two finishes in 72 s: 100 an hour, and the six pending runs take 216 s.
    EXPECT_NE(status.out.find("pending 6\nrate 100 runs an hour\nleft 0:03:36\n"), std::string::npos) << status.out;
}

TEST_F(Studies, CollectWritesTheProvenanceAndOnRequestSqlite) {
    const std::string path = study("prov",
                                   "study prov {experiment demo seed 2 duration 2000 replicates 2}\n"
                                   "save demography 1000\n");
    ASSERT_EQ(batch({"run", path, "--quiet"}).status, 0);
    EXPECT_FALSE(fs::exists(home + "prov/results.sqlite"));
    // No collect has been called yet, so the manifest read here is the one that run leaves when it
    // ends.
    const std::string manifest = contentOf(home + "prov/manifest.json");
    // The two checksums are computed afresh from the study file and from the experiment's base
    // file, which ties the results to the exact inputs.
    for (const std::string& part : {std::string("\"orlix_version\": \"2.0\""), std::string("\"runs\": {\"planned\": 2, \"done\": 2"),
                                    std::string("\"sha256\": \"") + fileSha256(path) + "\"",
                                    std::string("\"sha256\": \"") + fileSha256(home + "EXP/demo/seed.exp") + "\""}) {
        EXPECT_NE(manifest.find(part), std::string::npos) << part << " in " << manifest;
    }
    EXPECT_EQ(manifest.find("null"), std::string::npos) << "the runs' start and end are known: " << manifest;
    ASSERT_EQ(batch({"collect", path, "--sqlite"}).status, 0);
    EXPECT_TRUE(fs::is_regular_file(home + "prov/results.sqlite"));
}

TEST_F(Studies, AFailedRunIsListedLeftOutOfTheSummaryAndRetriedOnlyWhenAsked) {
    const std::string path = study("fail", "study fail {experiment demo seed 1 duration 2000 replicates 2}\n"
                                           "save demography 1000\n");
    // Run 1 is finished while the base file is still whole, so that only run 2 meets the damaged
    // one.
    ASSERT_EQ(batch({"work", path, "--runs", "1", "--quiet"}).status, 0);
    // The base file loses its nest: the species still reads, the load of run 2 fails.
    const std::string seed = experimentFile("demo", "seed.exp");
    const std::string kept = contentOf(seed);
    // Keeps only the text from "global simulation" onwards. If that text were not in the file,
    // find would give npos and substr would throw, so the test cannot go on with an undamaged
    // file.
    std::ofstream(seed, std::ios::binary) << kept.substr(kept.find("global simulation"));
    EXPECT_EQ(batch({"work", path, "--runs", "2"}).status, 1);
    // The file is restored before the next call. Run 2 would now succeed if it were tried, so its
    // staying failed below shows that a plain run does not retry it.
    std::ofstream(seed, std::ios::binary) << kept;

    const runtest::TRun again = batch({"run", path, "--quiet"});
    // An old failure still counts in the exit status, even though this call had nothing left to
    // carry out.
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("run 2 (point 1, replicate 2) failed: "), std::string::npos) << again.err;
    EXPECT_EQ(column(home + "fail/runs.csv", "status"), (Lines{"done", "failed"}));
    EXPECT_EQ(column(home + "fail/runs.csv", "ending"), (Lines{"duration", "failure"}));
    EXPECT_NE(column(home + "fail/runs.csv", "message")[1].find("nest"), std::string::npos);
    // Two saved cycles and five types give ten rows, each with n of 1: the failed replicate is
    // left out and not counted as zero.
    EXPECT_EQ(column(home + "fail/summary.csv", "n"), Lines(2 * 5, "1"));
    EXPECT_EQ(column(home + "fail/results.csv", "run"), Lines(2 * 5, "1"));

    ASSERT_EQ(batch({"run", path, "--quiet", "--retry-failed"}).status, 0);
    EXPECT_EQ(column(home + "fail/runs.csv", "status"), (Lines{"done", "done"}));
    EXPECT_EQ(column(home + "fail/summary.csv", "n"), Lines(2 * 5, "2"));
}

TEST_F(Studies, BadStudiesAndArgumentsExitWithTwoAndNameTheLine) {
    struct Case {
        std::vector<std::string> arguments;
        std::string says;
    };
    const std::string good = study("good", "study good {experiment demo duration 100}\n");
    // Calling study while the list is built writes each bad study to disk. The number after the
    // file name is the line at fault: 2 where the vary line is wrong, 1 where the experiment is.
    // The file missing.swp is deliberately never written.
    const std::vector<Case> cases = {
        {{"run", study("bad1", "study bad {experiment demo}\nvary Worker.nothing.value {values 1}\n")},
         "bad1.swp:2: Worker.nothing.value: the class Worker has no variable nothing"},
        {{"run", study("bad2", "study bad {experiment demo}\nvary Drone.lay.weight {values 1}\n")},
         "bad2.swp:2: Drone.lay.weight: the species has no class Drone"},
        {{"plan", study("bad3", "study bad {experiment demo}\nvary Worker.x.y {values 1}\n")}, "bad3.swp:2: \"y\" is neither"},
        {{"plan", study("bad4", "study bad {experiment nowhere}\n")}, "bad4.swp:1: the experiment nowhere has no file seed.exp"},
        {{"plan", home + "missing.swp"}, "missing.swp: no such study file"},
        {{"launch", good}, "unknown command launch"},
        {{"run", good, "-j", "0"}, "-j needs a whole number of 1 or more"},
        {{"run", good, "--colour"}, "unknown option --colour"},
        {{"work", good}, "work takes --runs ID... or --all"},
        {{"work", good, "--runs", "2"}, "the plan has no run 2"},
        {{"run"}, "run needs the study file"},
    };
    for (const Case& c : cases) {
        const runtest::TRun result = batch(c.arguments);
        EXPECT_EQ(result.status, 2) << c.says;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    }
    // This study was given to run and not just to plan, so the missing folder shows that checking
    // ends before any run is started.
    EXPECT_FALSE(fs::exists(home + "bad1/runs"));
}

TEST_F(Studies, AFacetReachesTheStimulusRulesThatReadIt) {
    // The eggs' rule "grown" compares their lifeTime with max[lifeTime]: a lower max lets them hatch sooner.
    const std::vector<std::string> load = {"--seed", "1", "--quiet", "load", "demo", "--duration", "1000", "--repeat", "1"};
    const runtest::TRun kept = run(load);
    std::vector<std::string> lowered = load;
    // The two calls differ in this option alone and share the seed, so any difference in the
    // population comes from the lowered maximum.
    lowered.insert(lowered.end(), {"--set", "Egg.lifeTime.max=300"});
    const runtest::TRun sooner = run(lowered);
    ASSERT_EQ(kept.status, 0) << kept.err;
    ASSERT_EQ(sooner.status, 0) << sooner.err;
    // The same five young are counted in both cases: three eggs and two larvae with the normal
    // maximum, five larvae with the lowered one. A type with no members is left out of the line,
    // so no egg entry precedes the larvae.
    EXPECT_NE(kept.out.find("population: egg=3 larva=2 "), std::string::npos) << kept.out;
    EXPECT_NE(sooner.out.find("population: larva=5 "), std::string::npos) << sooner.out;
}

TEST_F(Studies, OrlixRunRefusesParametersItCannotSet) {
    struct Case {
        std::string set;
        int status;
        std::string says;
    };
    // The status tells two stages apart. What is wrong in the text alone, such as a missing facet
    // or a value that is no number, gives 2. A well-formed name that the loaded species does not
    // have gives 1.
    const std::vector<Case> cases = {
        {"Worker.foodLevel", 2, "--set takes TARGET=VALUE"},
        {"Worker.foodLevel=1", 2, "\"Worker.foodLevel\" is not CLASS.VARIABLE.FACET"},
        {"Worker.foodLevel.colour=1", 2, "is neither a facet"},
        {"Worker.foodLevel.value=much", 2, "the value must be a number"},
        {"Drone.foodLevel.value=1", 1, "Drone.foodLevel.value: the species has no class Drone"},
        {"Worker.flying.weight=1", 1, "Worker.flying.weight: the class Worker has no task flying"},
    };
    for (const Case& c : cases) {
        // The limit of one cycle keeps the test short should a bad parameter be accepted by
        // mistake.
        const runtest::TRun result = run({"--quiet", "--max-cycles", "1", "load", "demo", "--set", c.set});
        EXPECT_EQ(result.status, c.status) << c.set;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    }
}

TEST_F(Studies, StatusPendingAndAPlanGrownByAReplicate) {
    const std::string head = "study grow {experiment demo seed 2 duration 1000 replicates ";
    const std::string path = study("grow", head + "1}\nvary Worker.foodLevel.increment {values -0.002 -0.004}\n");
    ASSERT_EQ(batch({"run", path, "--quiet"}).status, 0);
    // Overwrites the same study file. The plan grows from 2 values with 1 replicate to 3 values
    // with 2 replicates, so from two runs to six.
    study("grow", head + "2}\nvary Worker.foodLevel.increment {values -0.002 -0.004 -0.008}\n");
    // The finished runs keep the numbers 1 and 2 and the additions are numbered after them,
    // although they fall between the old runs in the order of points.
    const runtest::TRun pending = batch({"pending", path});
    EXPECT_EQ(pending.out, "3\n4\n5\n6\n");
    // (then the pace, when the two finishes were a second apart or more)
    EXPECT_EQ(batch({"status", path}).out.rfind("runs 6\ndone 2\nfailed 0\nrunning 0\npending 4\n", 0), 0u);
    ASSERT_EQ(batch({"run", path, "--quiet"}).status, 0);
    EXPECT_EQ(finishes(home + "grow"), (std::map<std::string, int>{{"1", 1}, {"2", 1}, {"3", 1}, {"4", 1}, {"5", 1}, {"6", 1}}));
    // Rows go by point and then by replicate. Runs 1 and 2 are both first replicates, so in order
    // of run number the column would have begun with 1, 1.
    EXPECT_EQ(column(home + "grow/runs.csv", "replicate"), (Lines{"1", "2", "1", "2", "1", "2"}));
    // Values taken away are refused: the finished runs would no longer belong to the study.
    study("grow", head + "2}\nvary Worker.foodLevel.increment {values -0.002}\n");
    const runtest::TRun refused = batch({"run", path});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("leaves out runs that were planned"), std::string::npos) << refused.err;
}

TEST_F(Studies, DrawnDesignsRunAndMorrisAndSobolGiveTheEffectsOfEachTarget) {
    const std::string ranges = "vary Worker.foodLevel.increment {from -0.02 to -0.002}\n"
                               "vary Worker.feedme.threshold {from 4 to 16}\nsave demography 1000\n";
    const std::string lhs = study("lhs", "study lhs {experiment demo seed 8 duration 2000}\n" + ranges + "design lhs {samples 4}\n");
    ASSERT_EQ(batch({"run", lhs, "--quiet"}).status, 0);
    const Lines thresholds = column(home + "lhs/runs.csv", "Worker.feedme.threshold");
    ASSERT_EQ(thresholds.size(), 4u);
    for (const std::string& value : thresholds) {
        EXPECT_GE(std::stod(value), 4);
        // A drawn value differs from one design to another, so only the bounds of the range are
        // checked, both ends included.
        EXPECT_LE(std::stod(value), 16);
    }
    // The effects table belongs to the Morris design alone and must not appear for other designs.
    EXPECT_FALSE(fs::exists(home + "lhs/morris.csv"));

    const std::string morris = study("morris", "study morris {experiment demo seed 8 duration 2000 replicates 2}\n" + ranges +
                                                   "design morris {trajectories 3 levels 4}\n");
    ASSERT_EQ(batch({"run", morris, "--quiet"}).status, 0);
    // Each trajectory starts at one point and then moves each of the two targets once, which makes
    // three points. Three trajectories with two replicates give 18 runs.
    EXPECT_EQ(column(home + "morris/runs.csv", "run").size(), 3u * 3u * 2u);
    const Lines lines = linesOf(home + "morris/morris.csv");
    // An empty file has to stop the test here: lines[0] would not exist, and lines.size() - 1
    // would wrap round to a huge count.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "target,type,r,mu_star,mu,sigma");
    // Each target has its three effects for every type of the final counts.
    EXPECT_EQ(column(home + "morris/morris.csv", "r"), Lines(lines.size() - 1, "3"));
    const Lines targets = column(home + "morris/morris.csv", "target");
    // With two targets and the same types for both, each target must fill exactly half of the
    // rows.
    EXPECT_EQ(std::count(targets.begin(), targets.end(), "Worker.feedme.threshold"), static_cast<long>(targets.size() / 2));
    // The mu_star column is the mean of the absolute effects, so unlike mu it cannot be negative.
    for (const std::string& value : column(home + "morris/morris.csv", "mu_star")) EXPECT_GE(std::stod(value), 0);

    const std::string sobol = study("sobol", "study sobol {experiment demo seed 8 duration 2000}\n" + ranges +
                                                 "design sobol {samples 3}\n");
    ASSERT_EQ(batch({"run", sobol, "--quiet"}).status, 0);
    // Each base row needs two independent samples and one mixed point for each of the two targets,
    // which makes four runs. Three base rows therefore give 12.
    EXPECT_EQ(column(home + "sobol/runs.csv", "run").size(), 3u * (2 + 2));
    const Lines indices = linesOf(home + "sobol/sobol.csv");
    ASSERT_FALSE(indices.empty());
    EXPECT_EQ(indices[0], "target,type,n,first,first_low,first_high,total,total_low,total_high");
    // A row per target and type of the final counts, each over the three base rows.
    EXPECT_EQ(column(home + "sobol/sobol.csv", "n"), Lines(indices.size() - 1, "3"));
    const Lines sobolTargets = column(home + "sobol/sobol.csv", "target");
    EXPECT_EQ(std::count(sobolTargets.begin(), sobolTargets.end(), "Worker.foodLevel.increment"),
              static_cast<long>(sobolTargets.size() / 2));
}

}  // namespace
