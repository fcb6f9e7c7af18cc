// A snapshot of a run of the language's second edition holds what the run needs to go on exactly: a run saved at
// cycle 2,000, reloaded and run on to 4,000 writes the same snapshot as the run that went on without a stop. And
// a first-edition species refuses the records that hold that state.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "experiments/expmanager.h"
#include "experiments/startup.h"
#include "kernel/marks.h"
#include "kernel/scheduler.h"
#include "kernel/simulation.h"
#include "kernel/species.h"
#include "support/testworld.h"
#include "support/textfiles.h"
#include "text/errors.h"
#include "text/system.h"
#include "text/textfile.h"

namespace {

namespace fs = std::filesystem;

// The text with its "/Date:" lines blanked.
std::string withoutDates(const std::string& text) {
    std::string result;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        end = end == std::string::npos ? text.size() : end + 1;
        std::string_view line(text.data() + from, end - from);
        result += line.substr(0, 6) == "/Date:" ? std::string_view("/Date:\r\n") : line;
        from = end;
    }
    return result;
}

class EditionSnapshots : public ::testing::Test {
protected:
    void SetUp() override {
        savedProgramDir = programDir;
        home = makeScratchFolder("orlix-edition");
        ASSERT_NE(home, "");
        home += "/";
        copyShippedData(home, {"PRIVATE", "IMAGES", "SPECIES", "NESTS", "EXP"});
        fs::copy(fixturePath("colony/trails.spc"), home + "SPECIES/marks.spc");
        startUp(home);
    }
    void TearDown() override {
        resetWorld();
        programDir = savedProgramDir;
        fs::remove_all(home);
    }

    // Snapshots every 2,000 cycles, a run of 4,000.
    static void snapshotsOnly(TExpManager& manager) {
        for (int k = 1; k <= saveKindCount; ++k) manager.saves[k].enabled = false;
        manager.saves[saveSnapshot] = {true, 2000, manager.saves[saveSnapshot].fileName};
        manager.duration = 4000;
        manager.repeat = 1;
    }
    std::string snapshotText() const { return withoutDates(contentOf(home + "EXP/marks/simul001.exp")); }

    std::string savedProgramDir;
    std::string home;
};

TEST_F(EditionSnapshots, ARunSavedReloadedAndRunOnEqualsTheRunThatNeverStopped) {
    seedRandom(2027);
    std::string at2000;
    std::string uninterrupted;
    {
        TExpManager manager;
        snapshotsOnly(manager);
        manager.name = "marks";
        expManager = &manager;
        manager.createExperiment(home + "SPECIES/marks.spc", home + "NESTS/arena.nst");
        for (int i = 0; i < 60; ++i) {
            simulation->placeAgent(species->createAgent("Worker", 0), 2 + (i * 37) % 98, 2 + (i * 61) % 98);
        }
        manager.prepareFiles();
        manager.writeSeed();
        simulation->supplyFood();
        for (int i = 0; i < 2000; ++i) simulation->step();
        ASSERT_EQ(cycleCount, 2000);
        at2000 = contentOf(home + "EXP/marks/simul001.exp");
        ASSERT_GT(marks.markedPlaces(0), 0u);
        for (int i = 0; i < 2000; ++i) simulation->step();
        uninterrupted = snapshotText();
        resetWorld();
        expManager = nullptr;
    }
    // The state that must come back: marks, the generator, the scheduler's order, the hooks still due in the saved
    // cycle ("Food Decrease" after "Saving data" at 2,000), each agent's exact values.
    for (const char* record : {"\r\nmarks trail {", "\r\nrandom {", "\r\nschedule {active ", "\r\npending {1 }",
                               "\r\nexact {activation "}) {
        EXPECT_NE(at2000.find(record), std::string::npos) << record;
    }
    {
        TTextWriter out(home + "EXP/marks/at2000.exp", TTextWriter::Mode::create);
        out.write(at2000);
        out.close();
    }
    seedRandom(1);  // the generator's state comes from the file
    {
        TExpManager manager;
        snapshotsOnly(manager);
        manager.name = "marks";
        expManager = &manager;
        species = std::make_unique<TSpecies>();
        manager.loadExperiment("marks", "at2000.exp");
        ASSERT_EQ(cycleCount, 2000);
        for (int i = 0; i < 2000; ++i) simulation->step();
        ASSERT_EQ(cycleCount, 4000);
        const std::string reloaded = snapshotText();
        resetWorld();
        expManager = nullptr;
        ASSERT_NE(uninterrupted.find("global simulation {time 4000"), std::string::npos);
        if (reloaded != uninterrupted) {
            std::size_t at = 0;
            while (at < reloaded.size() && at < uninterrupted.size() && reloaded[at] == uninterrupted[at]) ++at;
            FAIL() << "the snapshots differ from byte " << at << ":\nreloaded:      " << reloaded.substr(at, 160)
                   << "\nuninterrupted: " << uninterrupted.substr(at, 160);
        }
    }
}

TEST_F(EditionSnapshots, AFirstEditionSpeciesRefusesTheRecordsOfTheSecond) {
    // The demo's seed with a record of marks after its agents.
    const std::string seed = home + "EXP/demo/seed.exp";
    std::string text = contentOf(seed);
    const std::size_t end = text.find("//End agents\r\n");
    ASSERT_NE(end, std::string::npos);
    text.insert(end + 14, "marks trail {3 4 1.5 }\r\n");
    {
        TTextWriter out(home + "EXP/demo/marked.exp", TTextWriter::Mode::create);
        out.write(text);
        out.close();
    }
    TExpManager manager;
    manager.name = "demo";
    expManager = &manager;
    species = std::make_unique<TSpecies>();
    try {
        manager.loadExperiment("demo", "marked.exp");
        ADD_FAILURE() << "the record of marks was read";
    } catch (const EInOutError& error) {
        EXPECT_NE(error.file.find("marked.exp"), std::string::npos) << error.file;
        EXPECT_GT(error.line, 0);
        EXPECT_NE(error.message.find("\"marks\" holds the state of a run of the species language's second edition"),
                  std::string::npos)
            << error.message;
    }
    expManager = nullptr;
}

}  // namespace
