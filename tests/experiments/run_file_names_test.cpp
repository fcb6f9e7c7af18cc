// The names of a run's files: found without regard to case, as every path is, but without reading the
// experiment's folder again at each restart, so that a long series does not slow down as its folder fills.
// The folder reads are counted by standing in for opendir in this test program.

#include <gtest/gtest.h>

#include <dirent.h>
#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "experiments/expmanager_fixture.h"

namespace {

std::string countedFolder;  // without its trailing "/"
int folderReads = 0;

}  // namespace

extern "C" DIR* opendir(const char* name) {
    using TOpenDir = DIR* (*)(const char*);
    static const auto next = reinterpret_cast<TOpenDir>(::dlsym(RTLD_NEXT, "opendir"));
    std::string folder = name;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (!countedFolder.empty() && folder == countedFolder) ++folderReads;
    return next(name);
}

namespace {

namespace fs = std::filesystem;

class RunFileNames : public exptest::TExperimentTest {
protected:
    void TearDown() override {
        countedFolder.clear();
        exptest::TExperimentTest::TearDown();
    }
};

TEST_F(RunFileNames, RestartsFindTheirFilesWithoutReadingTheFolderAgain) {
    const std::string folder = home + "EXP/many";
    fs::create_directories(folder);
    constexpr int fillers = 2000;
    for (int i = 0; i < fillers; ++i) std::ofstream(folder + "/filler" + std::to_string(i) + ".dat");
    // Files of runs 3 and 4 spelt otherwise, as another system may have left them.
    std::ofstream(folder + "/SIMUL003.EXP") << "old";
    std::ofstream(folder + "/Demograp.004") << "old";

    manager.name = "many";
    manager.duration = 100;
    manager.repeat = 21;
    manager.saves[saveSnapshot].interval = 100;
    manager.saves[saveDemography] = {true, 100, {}};
    create();
    place("Queen", 2, 2);
    start();
    countedFolder = folder;
    folderReads = 0;
    int cycles = 0;
    while (!manager.seriesOver && cycles < 10000) {
        simulation->step();
        ++cycles;
    }
    EXPECT_EQ(cycles, 21 * 100);
    EXPECT_EQ(manager.index, 21);
    EXPECT_EQ(folderReads, 0) << "20 restarts read the folder";

    // The files spelt otherwise are the ones the runs wrote; no second spelling was made.
    for (const char* name : {"SIMUL003.EXP", "Demograp.004"}) EXPECT_EQ(contentOf(folder + "/" + name).rfind("/Experiment:many", 0), 0u) << name;
    EXPECT_FALSE(fs::exists(folder + "/simul003.exp"));
    EXPECT_FALSE(fs::exists(folder + "/demograp.004"));
    const auto entries = std::distance(fs::directory_iterator(folder), fs::directory_iterator());
    // The lock, the seed, and a snapshot and a demography file per run.
    EXPECT_EQ(entries, fillers + 1 + 1 + 21 + 21);
    EXPECT_TRUE(fs::exists(folder + "/" + lockFileName));
}

}  // namespace
