// Whole experiments run twice with the same seed, once on the kernel's fast path and once on its plain path
// (every optimisation replaced by its plain rule, kernel/plainpath.h): every data file and every snapshot
// they write must be the same, byte for byte (the date lines aside); after every cycle the state the kernel
// derived to go faster agrees with a fresh computation (kernel/invariants.h). The demo colony, and the stress species in the open arena, in the colony
// nest with its walls and narrow passages, and with intensities of one half in a nest with a closed room.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "experiments/expmanager.h"
#include "experiments/startup.h"
#include "kernel/invariants.h"
#include "kernel/nestcodes.h"
#include "kernel/plainpath.h"
#include "kernel/scheduler.h"
#include "kernel/simulation.h"
#include "kernel/species.h"
#include "support/testworld.h"
#include "text/system.h"
#include "text/textfile.h"

namespace {

namespace fs = std::filesystem;

using TFiles = std::map<std::string, std::string>;  // file name -> contents, date lines masked

std::string contentOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The file with its "/Date:" lines blanked: the only lines that may differ between two runs.
std::string masked(const std::string& text) {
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

struct TPlacement {
    std::string className;
    int32_t x;
    int32_t y;
};

class ExactRuns : public ::testing::Test {
protected:
    void SetUp() override {
        savedProgramDir = programDir;
        home = makeScratchFolder("orlix-exact");
        ASSERT_NE(home, "");
        home += "/";
        copyShippedData(home, {"PRIVATE", "IMAGES", "SPECIES", "NESTS", "EXP"});
        fs::copy(std::string(ORLIX_SOURCE_DIR) + "bench/scenarios/stress.spc", home + "SPECIES/stress.spc");
        startUp(home);
    }
    void TearDown() override {
        resetWorld();
        programDir = savedProgramDir;
        fs::remove_all(home);
    }

    // Every kind of file, often.
    static void saveEverything(TExpManager& manager, int32_t cycles) {
        const int32_t intervals[] = {0, 500, 100, 50, 50, 500, 100, 100};
        for (int k = 1; k <= saveKindCount; ++k) manager.saves[k] = {true, intervals[k], manager.saves[k].fileName};
        manager.duration = cycles;
        manager.repeat = 1;
    }

    TFiles filesOf(const std::string& experiment) const {
        TFiles files;
        for (const auto& entry : fs::directory_iterator(home + "EXP/" + experiment)) {
            files[entry.path().filename().string()] = masked(contentOf(entry.path()));
        }
        return files;
    }

    // Cycle after cycle, the state derived to go faster agreeing with a fresh computation after each.
    static void runToTheEnd(TExpManager& manager, int32_t cycles) {
        for (int32_t i = 0; i < cycles + 10 && !manager.seriesOver; ++i) {
            simulation->step();
            ASSERT_EQ(derivedStateFault(), "") << "at cycle " << cycleCount;
        }
    }

    // A new experiment of the species in the nest with the agents, as the creation window starts it.
    TFiles runCreated(const std::string& speciesFile, const std::string& nestFile, const std::vector<TPlacement>& agents,
                      int32_t cycles, bool plain) {
        TPlainPathScope path(plain);
        seedRandom(4242);
        TExpManager manager;
        saveEverything(manager, cycles);
        manager.name = "exact";
        expManager = &manager;
        manager.createExperiment(home + "SPECIES/" + speciesFile, home + "NESTS/" + nestFile);
        for (const TPlacement& agent : agents) simulation->placeAgent(species->createAgent(agent.className, 0), agent.x, agent.y);
        manager.prepareFiles();
        manager.writeSeed();
        simulation->supplyFood();
        runToTheEnd(manager, cycles);
        EXPECT_TRUE(manager.seriesOver);
        TFiles files = filesOf("exact");
        resetWorld();
        fs::remove_all(home + "EXP/exact");
        return files;
    }

    // The bundled demo, loaded from its seed as the runner's demo command does.
    TFiles runDemo(int32_t cycles, bool plain) {
        TPlainPathScope path(plain);
        seedRandom(4242);
        TExpManager manager;
        manager.deleteFormerFiles("demo", true);
        {
            TTextReader file = TTextReader::open(resolvePath(TExpManager::experimentFolder("demo") + "/", "seed.exp"));
            manager.fileInManager(file);
        }
        saveEverything(manager, cycles);
        manager.name = "demo";
        expManager = &manager;
        species = std::make_unique<TSpecies>();
        manager.loadExperiment("demo", "seed.exp");
        runToTheEnd(manager, cycles);
        EXPECT_TRUE(manager.seriesOver);
        TFiles files = filesOf("demo");
        resetWorld();
        return files;
    }

    static void expectSameFiles(const TFiles& engine, const TFiles& plain) {
        ASSERT_GT(engine.size(), 7U);  // the seed, snapshots and the six data files
        std::vector<std::string> names;
        for (const auto& [name, text] : engine) names.push_back(name);
        std::vector<std::string> plainNames;
        for (const auto& [name, text] : plain) plainNames.push_back(name);
        ASSERT_EQ(names, plainNames);
        for (const auto& [name, text] : engine) {
            const std::string& other = plain.at(name);
            if (text == other) continue;
            std::size_t at = 0;
            while (at < text.size() && at < other.size() && text[at] == other[at]) ++at;
            std::size_t line = static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n')) + 1;
            ADD_FAILURE() << name << " differs from line " << line << ":\nengine: " << text.substr(at, 120) << "\nplain:  " << other.substr(at, 120);
        }
    }

    // The agents of the stress scenario: the queen on a source of humidity, eggs on the places around it,
    // and the workers on open places spread over the nest.
    static std::vector<TPlacement> stressAgents(const std::string& nestPath, int workers) {
        TTextReader file = TTextReader::open(nestPath);
        std::vector<std::vector<int32_t>> rows;
        std::string line;
        bool inNest = false;
        while (file.readLine(line)) {
            if (line.rfind("nest definition", 0) == 0) inNest = true;
            if (!inNest || line.empty() || line[0] == '{' || line[0] == '}' || line[0] == 'n') continue;
            std::istringstream codes(line);
            std::vector<int32_t> row;
            for (int32_t code = 0; codes >> code;) row.push_back(code);
            rows.push_back(row);
        }
        std::vector<TPlacement> agents;
        std::vector<std::pair<int32_t, int32_t>> open;
        for (std::size_t y = 0; y < rows.size(); ++y) {
            for (std::size_t x = 0; x < rows[y].size(); ++x) {
                auto px = static_cast<int32_t>(x + 1);
                auto py = static_cast<int32_t>(y + 1);
                if (rows[y][x] == codeHumidity && agents.empty()) agents.push_back({"Queen", px, py});
                if (rows[y][x] != codeObstacle) open.emplace_back(px, py);
            }
        }
        std::mt19937 random(7);
        for (int i = 0; i < 20; ++i) {
            const TPlacement& queen = agents.front();
            int32_t x = queen.x - 2 + i % 5;
            int32_t y = queen.y - 2 + (i / 5) % 5;
            if (y >= 1 && y <= static_cast<int32_t>(rows.size()) && x >= 1 && x <= static_cast<int32_t>(rows[0].size()) &&
                rows[static_cast<std::size_t>(y - 1)][static_cast<std::size_t>(x - 1)] != codeObstacle) {
                agents.push_back({"Egg", x, y});
            }
        }
        for (int i = 0; i < workers; ++i) {
            auto [x, y] = open[random() % open.size()];
            agents.push_back({"Worker", x, y});
        }
        return agents;
    }

    std::string home;
    std::string savedProgramDir;
};

TEST_F(ExactRuns, TheDemoColonyWritesTheSameFiles) {
    TFiles engine = runDemo(3000, false);
    TFiles plain = runDemo(3000, true);
    expectSameFiles(engine, plain);
}

TEST_F(ExactRuns, TheStressColonyWritesTheSameFilesInTheArena) {
    std::vector<TPlacement> agents = stressAgents(home + "NESTS/arena.nst", 40);
    TFiles engine = runCreated("stress.spc", "arena.nst", agents, 1500, false);
    TFiles plain = runCreated("stress.spc", "arena.nst", agents, 1500, true);
    expectSameFiles(engine, plain);
}

TEST_F(ExactRuns, TheStressColonyWritesTheSameFilesInTheColonyNest) {
    // Walls and narrow passages, and crowds: the workers keep off each other's places where they can.
    std::vector<TPlacement> agents = stressAgents(home + "NESTS/colony.nst", 80);
    TFiles engine = runCreated("stress.spc", "colony.nst", agents, 1500, false);
    TFiles plain = runCreated("stress.spc", "colony.nst", agents, 1500, true);
    expectSameFiles(engine, plain);
}

TEST_F(ExactRuns, HalvesAndAClosedRoomGiveTheSameFiles) {
    // Intensities of one half round to even; a light and a food location shut in a room of their own are felt
    // everywhere at full strength; walls with gaps and diagonal passages.
    std::string species = contentOf(home + "SPECIES/stress.spc");
    for (auto [from, to] : {std::pair<std::string, std::string>{"\t{value 3.000}", "\t{value 2.500}"}, {"then 3.000", "then 3.500"}}) {
        species.replace(species.find(from), from.size(), to);
    }
    std::ofstream(home + "SPECIES/halves.spc", std::ios::binary) << species;
    std::vector<std::string> rows = {
        "111111111111111111111111111111",
        "100000000000010000000000000001",
        "100300000000010000000004000001",
        "100000000000010000000000000001",
        "100000000000000000000000000001",
        "111111101111111111110111111111",
        "100000000000100000000000000001",
        "100000000000010000000011111111",
        "100000000000001000000010000201",
        "100040000000000000000010400001",
        "100000000000000000000011111111",
        "111111111111111111111111111111",
    };
    std::ofstream nest(home + "NESTS/rooms.nst", std::ios::binary);
    nest << "/A nest of rooms\r\n\r\nnest definition {height " << rows.size() << " width " << rows[0].size() << "}\r\n{\r\n";
    for (const std::string& row : rows) {
        for (char code : row) nest << code << ' ';
        nest << "\r\n";
    }
    nest << "}\r\n";
    nest.close();
    std::vector<TPlacement> agents = stressAgents(home + "NESTS/rooms.nst", 60);
    TFiles engine = runCreated("halves.spc", "rooms.nst", agents, 1500, false);
    TFiles plain = runCreated("halves.spc", "rooms.nst", agents, 1500, true);
    expectSameFiles(engine, plain);
}

}  // namespace
