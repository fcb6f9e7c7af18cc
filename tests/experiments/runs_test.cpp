// Runs of an experiment: the saving hook's period, the end of a run, repeats and restarts, loading, and the
// experiment's folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "experiments/expmanager.h"
#include "experiments/expmanager_fixture.h"
#include "kernel/events.h"
#include "kernel/place.h"
#include "kernel/scheduler.h"
#include "text/errors.h"

namespace {

using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

struct PeriodCase {
    std::vector<std::pair<int, int32_t>> enabled;  // kind, interval
    int32_t snapshotInterval;                       // saves[1].interval, also when kind 1 is disabled
    int32_t duration;
    int32_t period;
};

TEST(SavingPeriod, LargestDivisorOfTheIntervalsServed) {
    const std::vector<PeriodCase> cases = {
        {{{1, 5000}, {3, 50}}, 5000, -1, 50},
        {{{1, 5000}, {2, 1000}}, 5000, 12000, 1000},
        {{{1, 5000}, {2, 3000}}, 5000, -1, 1000},
        {{{2, 1000}}, 300, -1, 250},              // kind 1 disabled, its interval still a bound
        {{{2, 1000}}, 0, -1, 1000},               // how a file stores a disabled kind 1
        {{{1, 5000}, {4, 0}, {5, -20}}, 5000, -1, 5000},  // intervals below 1 are left out
        {{{1, 5000}}, 5000, 0, 5000},             // so is a duration below 1
        {{}, 0, -1, 5000},                        // nothing to serve: the snapshot's default period
        {{{1, 7}, {2, 5}}, 7, 11, 1},
    };
    for (const PeriodCase& c : cases) {
        TExpManager manager;
        for (int k = 1; k <= saveKindCount; ++k) manager.saves[k].enabled = false;
        manager.saves[1].interval = c.snapshotInterval;
        for (auto [kind, interval] : c.enabled) manager.saves[kind] = {true, interval, {}};
        manager.duration = c.duration;
        EXPECT_EQ(manager.savingPeriod(), c.period) << "snapshot " << c.snapshotInterval << " duration " << c.duration;
    }
}

class Runs : public exptest::TExperimentTest {
protected:
    // The queen (who never dies) and a worker, the seed written, the run started.
    void startColony(int32_t duration, int32_t repeat, bool incrementIndex = true) {
        manager.name = "runs";
        manager.duration = duration;
        manager.repeat = repeat;
        manager.incrementIndex = incrementIndex;
        manager.saves[saveSnapshot].interval = 100;
        manager.saves[saveDemography] = {true, 100, {}};
        create();
        place("Queen", 2, 2);
        place("Worker", 6, 2);
        start();
    }
    const THookRec* savingHookEntry() const {
        for (int i = 0; i < scheduler->hookCount; ++i) {
            if (scheduler->hooks[i].name == savingHookName) return &scheduler->hooks[i];
        }
        return nullptr;
    }
    int32_t runUntilOver(int limit) {
        int ran = 0;
        while (!manager.seriesOver && ran < limit) {
            simulation->step();
            ++ran;
        }
        return ran;
    }
};

TEST_F(Runs, TheHookServesThePeriodAndSaysOnceWhatItLeavesOut) {
    manager.saves[saveTasks] = {true, 0, {}};
    manager.repeat = 0;
    create();
    ASSERT_NE(savingHookEntry(), nullptr);
    EXPECT_EQ(savingHookEntry()->interval, 5000);
    manager.registerSavingHook();
    ASSERT_EQ(scriptedMessages().warnings.size(), 1u);
    EXPECT_EQ(scriptedMessages().warnings.front(),
              "Saving data: the tasks interval 0 is below 1 cycle; that file is not written");
    scriptedMessages().warnings.clear();
    manager.prepareFiles();
    steps(5000);  // the hook runs and writes the snapshot but never the tasks file
    EXPECT_EQ(linesOf(manager.saves[saveTasks].fileName).size(), 10u);
}

TEST_F(Runs, SeriesOfRuns) {
    struct Case {
        int32_t repeat;
        bool incrementIndex;
        int runs;
        Lines snapshots;
    };
    const std::vector<Case> cases = {
        {0, true, 1, {"simul001.exp"}},
        {1, true, 1, {"simul001.exp"}},
        {3, true, 3, {"simul001.exp", "simul002.exp", "simul003.exp"}},
        {3, false, 3, {"simul001.exp"}},
    };
    for (const Case& c : cases) {
        resetWorld();
        startUp(home);
        fs::remove_all(home + "EXP");
        manager = TExpManager();
        startColony(300, c.repeat, c.incrementIndex);
        ASSERT_EQ(savingHookEntry()->interval, 100);
        EXPECT_EQ(runUntilOver(10000), 300 * c.runs) << "repeat " << c.repeat;
        EXPECT_EQ(manager.index, c.incrementIndex ? c.runs : 1);
        EXPECT_EQ(manager.repeat, 0);
        Lines snapshots;
        for (const auto& entry : fs::directory_iterator(home + "EXP/runs")) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("simul", 0) == 0) snapshots.push_back(name);
        }
        std::sort(snapshots.begin(), snapshots.end());
        EXPECT_EQ(snapshots, c.snapshots);
        // Every run ends at cycle 300 exactly, and the last run's files hold its own lines only.
        const Lines demography = linesOf(manager.saves[saveDemography].fileName);
        EXPECT_EQ(demography.back().substr(0, 4), "300;");
        EXPECT_EQ(demography.size(), 5u + 3u);
        // After the last run the simulation goes on, and no restart ever follows.
        steps(1000);
        EXPECT_EQ(cycleCount, 1300);
        EXPECT_EQ(manager.index, c.incrementIndex ? c.runs : 1);
    }
}

TEST_F(Runs, ARestartStartsFromTheSeedWithTheNestsSources) {
    startColony(300, 2);
    const std::string seed = contentOf(file("seed.exp"));
    steps(300);
    EXPECT_EQ(manager.index, 2);
    EXPECT_EQ(cycleCount, 0);
    EXPECT_EQ(scheduler->countByType(), (TStringList{"queen=1", "worker=1"}));
    // The nest's sources are back and emit as in the first run.
    EXPECT_EQ(simulation->placeAt(2, 2)->placeCode(), codeHumidity);
    EXPECT_EQ(simulation->placeAt(9, 2)->placeCode(), codeFoodLocation);
    EXPECT_GT(simulation->placeAt(6, 2)->perceivedIntensity("humidity"), 0.0f);
    EXPECT_GT(simulation->placeAt(6, 2)->perceivedIntensity("loc_food"), 0.0f);
    // The new run's snapshot is the seed's state, with fileKind 3; the seed itself is untouched.
    Lines snapshot = linesOf(file("simul002.exp"));
    Lines seedLines = linesOf(file("seed.exp"));
    ASSERT_EQ(snapshot.size(), seedLines.size());
    for (std::size_t i = 0; i < snapshot.size(); ++i) {
        if (snapshot[i].rfind("/Date: ", 0) == 0) continue;
        if (seedLines[i].rfind("manager ", 0) == 0) {
            // The series' settings as they stand: the second run, one run left.
            EXPECT_EQ(seedLines[i].rfind("manager 2 {index 1 duration 300 repeat 2 name runs ", 0), 0u);
            EXPECT_EQ(snapshot[i], "manager 3 {index 2 duration 300 repeat 1" + seedLines[i].substr(40));
        } else if (seedLines[i].rfind("global ", 0) == 0) {
            // Reading the seed's queen took a lineage number: nextLineage is one more than in the seed.
            EXPECT_EQ(seedLines[i], "global simulation {time 0 index 2}");
            EXPECT_EQ(snapshot[i], "global simulation {time 0 index 3}");
        } else {
            EXPECT_EQ(snapshot[i], seedLines[i]);
        }
    }
    EXPECT_EQ(contentOf(file("seed.exp")), seed);
}

TEST_F(Runs, UntilTheLastReproductiveAgentsDeath) {
    manager.name = "orphans";
    manager.saves[saveSnapshot].interval = 100;
    manager.repeat = 1;
    create();
    place("Worker", 6, 2);
    start();
    EXPECT_TRUE(manager.endReached());
    EXPECT_EQ(runUntilOver(1000), 100);
}

TEST_F(Runs, TheLastRunNumberEndsTheSeries) {
    startColony(100, -1);
    manager.index = 65535;
    EXPECT_EQ(runUntilOver(1000), 100);
    EXPECT_EQ(manager.index, 65535);
    EXPECT_EQ(manager.repeat, 0);
    ASSERT_EQ(scriptedMessages().warnings.size(), 1u);
    EXPECT_NE(scriptedMessages().warnings.front().find("the series ends here"), std::string::npos);
    scriptedMessages().warnings.clear();
}

TEST_F(Runs, LoadingASeedAddsTheFirstFoodAndASnapshotDoesNot) {
    startColony(-1, -1);
    steps(1100);  // the first food has lost a unit at cycle 1000
    fs::copy_file(file("simul001.exp"), file("at1100.exp"));
    for (const auto& [fileName, time, fresh] : {std::tuple{"seed.exp", 0, 2}, std::tuple{"at1100.exp", 1100, 0}}) {
        const std::string text = contentOf(file(fileName));
        int inFile = 0;
        for (std::size_t at = text.find("agent Food "); at != std::string::npos; at = text.find("agent Food ", at + 1)) ++inFile;
        resetWorld();
        startUp(home);
        TExpManager loader;
        loader.name = "runs";
        loader.saves[saveSnapshot].enabled = false;
        expManager = &loader;
        loader.loadExperiment("runs", fileName);
        EXPECT_EQ(cycleCount, time);
        int freshFood = 0;
        int oldFood = 0;
        for (TAgent* agent : scheduler->newAgents) {
            if (agent->typeName() != "food") continue;
            const float level = agent->variables.atKey("foodLevel")->value;
            (level == 40.0f ? freshFood : oldFood) += 1;
        }
        EXPECT_EQ(freshFood, fresh) << fileName;  // one heap per moving agent, at the food location
        EXPECT_EQ(oldFood, inFile) << fileName;
    }
}

TEST_F(Runs, ASnapshotTakenMidRunIsContinued) {
    startColony(1000, 1);
    steps(500);
    fs::create_directories(home + "EXP/resumed");
    fs::copy_file(file("simul001.exp"), home + "EXP/resumed/at500.exp");

    resetWorld();
    startUp(home);
    TExpManager loader;
    loader.name = "resumed";
    loader.duration = 1000;
    loader.repeat = 1;
    loader.saves[saveSnapshot].interval = 100;
    loader.saves[saveDemography] = {true, 100, {}};
    expManager = &loader;
    loader.loadExperiment("resumed", "at500.exp");
    EXPECT_EQ(cycleCount, 500);
    // The snapshot written at the load holds the state read: the same records, in the same order.
    const Lines read = linesOf(home + "EXP/resumed/at500.exp");
    const Lines written = linesOf(loader.saves[saveSnapshot].fileName);
    ASSERT_EQ(written.size(), read.size());
    for (std::size_t i = 3; i < read.size(); ++i) {
        if (read[i].rfind("global ", 0) == 0 || read[i].rfind("manager ", 0) == 0) continue;
        EXPECT_EQ(written[i], read[i]);
    }
    int ran = 0;
    while (!loader.seriesOver && ran < 5000) {
        simulation->step();
        ++ran;
    }
    EXPECT_EQ(ran, 500);
    EXPECT_EQ(cycleCount, 1000);
    const Lines demography = linesOf(loader.saves[saveDemography].fileName);
    ASSERT_EQ(demography.size(), 5u + 5u);
    EXPECT_EQ(demography[5].substr(0, 4), "600;");
}

TEST_F(Runs, AContinuedRunSetsAsideTheLinesPastItsSnapshot) {
    const std::vector<int> kinds = {saveDemography, saveTasks, saveTaskFreq};
    auto settle = [this] {
        manager.name = "lost";
        manager.duration = 2000;
        manager.repeat = 1;
        manager.saves[saveSnapshot].interval = 500;
        manager.saves[saveDemography] = {true, 100, {}};
        manager.saves[saveTasks] = {true, 100, {}};
        manager.saves[saveTaskFreq] = {true, 250, {}};
    };
    settle();
    create();
    place("Queen", 2, 2);
    place("Worker", 6, 2);
    start();
    // The run goes on past its snapshot at 500 and is lost at 800.
    steps(800);
    std::map<int, std::string> before;
    for (int k : kinds) before[k] = contentOf(manager.saves[k].fileName);
    resetWorld();
    startUp(home);
    manager = TExpManager();
    settle();
    expManager = &manager;
    manager.loadExperiment("lost", "simul001.exp");
    ASSERT_EQ(cycleCount, 500);
    // Each file keeps its lines up to the snapshot's time, as they were; the rest is in its side file.
    const std::map<int, std::string> firstPast = {
        {saveDemography, "\r\n600;"}, {saveTasks, "\r\n550;"}, {saveTaskFreq, "\r\n\r\nPERIOD FROM 500 TO 750"}};
    for (int k : kinds) {
        SCOPED_TRACE(k);
        const std::size_t at = before[k].find(firstPast.at(k));
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(contentOf(manager.saves[k].fileName), before[k].substr(0, at + 2));
        EXPECT_EQ(contentOf(manager.saves[k].fileName + ".discarded"),
                  "/Set aside when the run went on from its snapshot at cycle 500:\r\n" + before[k].substr(at + 2));
    }
    // The run goes on to its end: one history, each time once and in order.
    steps(1500);
    ASSERT_TRUE(manager.seriesOver);
    Lines times;
    for (const std::string& line : linesOf(manager.saves[saveDemography].fileName)) {
        if (line[0] != '/') times.push_back(line.substr(0, line.find(';')));
    }
    Lines expected;
    for (int t = 100; t <= 2000; t += 100) expected.push_back(std::to_string(t));
    EXPECT_EQ(times, expected);

    // Continued from a snapshot whose time the files end at, nothing is set aside and they stay as they are.
    fs::copy_file(file("simul001.exp"), file("at2000.exp"));
    for (int k : kinds) before[k] = contentOf(manager.saves[k].fileName);
    const std::string aside = contentOf(manager.saves[saveDemography].fileName + ".discarded");
    resetWorld();
    startUp(home);
    manager.loadExperiment("lost", "at2000.exp");
    ASSERT_EQ(cycleCount, 2000);
    for (int k : kinds) EXPECT_EQ(contentOf(manager.saves[k].fileName), before[k]) << k;
    EXPECT_EQ(contentOf(manager.saves[saveDemography].fileName + ".discarded"), aside);
}

// Records what the progress window is told.
struct TRecordedProgress : TProgress {
    Lines told;
    int at = 0;
    void show() override { told.push_back("show"); }
    void close() override { told.push_back("close"); }
    void setCaption(const std::string& caption) override { told.push_back(caption); }
    void setPosition(int position) override {
        at = position;
        if (position % 10 == 0) told.push_back(std::to_string(position));
    }
    int position() const override { return at; }
};

TEST_F(Runs, ProgressOfCreatingAndLoading) {
    TRecordedProgress recorded;
    setProgress(&recorded);
    startColony(-1, -1);
    // The neighbourhoods move the bar on between the steps: only the steps' own positions are looked for.
    auto contains = [](const Lines& told, const Lines& expected) {
        std::size_t next = 0;
        for (const std::string& line : told) {
            if (next < expected.size() && line == expected[next]) ++next;
        }
        return next == expected.size();
    };
    EXPECT_TRUE(contains(recorded.told, {"0", "show", "Creating Species...", "20", "Creating Nest...", "30", "50",
                                         "Initializing environment...", "100", "close"}));
    EXPECT_EQ(recorded.told.back(), "close");
    recorded.told.clear();
    resetWorld();
    startUp(home);
    TExpManager loader;
    loader.name = "runs";
    expManager = &loader;
    loader.loadExperiment("runs", "seed.exp");
    setProgress(nullptr);
    EXPECT_TRUE(contains(recorded.told, {"0", "show", "Loading Experiment runs...", "Filing in nest...", "10",
                                         "Filing in global variables...", "20", "Filing in species...", "30",
                                         "Filing in agents...", "Filing in Queen...", "Filing in Worker...", "40", "60",
                                         "close"}))
        << ::testing::PrintToString(recorded.told);
}

TEST_F(Runs, TheExperimentsFolder) {
    startColony(-1, -1);
    EXPECT_TRUE(manager.hasRunFiles("runs"));
    EXPECT_FALSE(manager.hasRunFiles("other"));
    manager.deleteFormerFiles("runs", true);
    // The lock file of the manager that writes into the folder stays with the seed.
    EXPECT_EQ(std::distance(fs::directory_iterator(home + "EXP/runs"), fs::directory_iterator()), 2);
    EXPECT_TRUE(fs::exists(file("seed.exp")));
    EXPECT_TRUE(fs::exists(file(lockFileName)));
    EXPECT_FALSE(manager.hasRunFiles("runs"));
    manager.deleteFormerFiles("runs");
    EXPECT_EQ(std::distance(fs::directory_iterator(home + "EXP/runs"), fs::directory_iterator()), 1);
    manager.deleteFormerFiles("never made");
}

TEST_F(Runs, NamesThatLeadOutOfTheExperimentsFolderAreRefused) {
    startColony(-1, -1);
    fs::create_directories(home + "outside");
    std::ofstream(home + "outside/seed.exp") << "keep me";
    auto refused = [](const std::function<void()>& action) {
        try {
            action();
        } catch (const EInOutError& error) {
            return error.message.find("refused name") != std::string::npos;
        }
        return false;
    };
    TExpManager other;
    for (const std::string& name : std::vector<std::string>{"../outside", "a/b", "a\\b", "C:x", "..", "tab\there", ""}) {
        EXPECT_TRUE(refused([&] { other.loadExperiment(name, "seed.exp"); })) << name;
        EXPECT_TRUE(refused([&] { other.deleteFormerFiles(name); })) << name;
        EXPECT_TRUE(refused([&] { other.hasRunFiles(name); })) << name;
        other.name = name;
        EXPECT_TRUE(refused([&] { other.prepareFiles(); })) << name;
    }
    EXPECT_TRUE(refused([&] { other.loadExperiment("runs", "../../outside/seed.exp"); }));
    EXPECT_EQ(contentOf(home + "outside/seed.exp"), "keep me");
}

}  // namespace
