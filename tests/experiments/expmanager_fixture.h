#pragma once
// A program folder of the tests' own for the experiment tests: a temporary folder with the kernel species
// and pictures of the built program folder and the fixtures of tests/fixtures/experiments/ in SPECIES/ and
// NESTS/, started up as the programs start the core. Every test builds its world there and the world is
// taken down afterwards.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "experiments/expmanager.h"
#include "experiments/startup.h"
#include "kernel/agent.h"
#include "kernel/scheduler.h"
#include "kernel/simulation.h"
#include "kernel/species.h"
#include "support/testworld.h"
#include "support/textfiles.h"
#include "text/strutils.h"
#include "text/system.h"

namespace exptest {

namespace fs = std::filesystem;

using ::contentOf;

class TExperimentTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedProgramDir = programDir;
        home = makeScratchFolder("orlix-exp");
        ASSERT_NE(home, "");
        home += "/";
        copyShippedData(home, {"PRIVATE", "IMAGES"});
        fs::create_directories(home + "SPECIES");
        fs::create_directories(home + "NESTS");
        for (const auto& entry : fs::directory_iterator(fixturePath("experiments"))) {
            const std::string name = entry.path().filename().string();
            const bool isNest = entry.path().extension() == ".nst";
            fs::copy(entry.path(), home + (isNest ? "NESTS/" : "SPECIES/") + name);
        }
        startUp(home);
        seedRandom(7);
    }

    void TearDown() override {
        resetWorld();
        programDir = savedProgramDir;
        fs::remove_all(home);
    }

    // A new experiment of the tiny species in a nest of the fixtures, with the manager as expManager.
    void create(const std::string& nest = "corridor.nst") {
        expManager = &manager;
        manager.createExperiment(home + "SPECIES/tiny.spc", home + "NESTS/" + nest);
    }
    TAgent* place(const std::string& className, int32_t x, int32_t y) {
        return simulation->placeAgent(species->createAgent(className, 0), x, y);
    }
    // What the creation window's Start does.
    void start() {
        manager.prepareFiles();
        manager.writeSeed();
        simulation->supplyFood();
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) simulation->step();
    }
    std::string file(const std::string& name) const { return home + "EXP/" + manager.name + "/" + name; }

    TExpManager manager;
    std::string home;
    std::string savedProgramDir;
};

}  // namespace exptest
