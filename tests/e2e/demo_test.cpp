// The bundled experiment "demo": its seed is the system's own writing, a run of it can be repeated exactly,
// every run starts afresh, and the colony lives.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "e2e/run_support.h"

namespace {

using runtest::Lines;
using runtest::withoutDates;
namespace fs = std::filesystem;

class Demo : public runtest::TRunnerTest {
protected:
    // Every file of the demo's folder, dates masked.
    std::map<std::string, Lines> demoFiles() const {
        std::map<std::string, Lines> files;
        for (const std::string& name : filesOf("demo")) files[name] = withoutDates(linesOf(experimentFile("demo", name)));
        return files;
    }
    // The first line in which two sets of files differ ("" when they are the same).
    static std::string firstDifference(const std::map<std::string, Lines>& a, const std::map<std::string, Lines>& b) {
        for (const auto& [name, lines] : a) {
            if (b.count(name) == 0) return name + " is missing";
            const Lines& other = b.at(name);
            for (std::size_t i = 0; i < std::max(lines.size(), other.size()); ++i) {
                if (i >= lines.size() || i >= other.size() || lines[i] != other[i]) {
                    return name + " line " + std::to_string(i + 1);
                }
            }
        }
        return a.size() == b.size() ? "" : "another file";
    }
    // The demography line of a cycle: type=count for each column of the header.
    std::map<std::string, int> demographyAt(int cycle) const {
        const Lines lines = linesOf(experimentFile("demo", "demograp.001"));
        std::vector<std::string> types;
        std::string header = lines.at(4).substr(6);  // "/TIME;egg;larva;..."
        for (std::size_t at = 0; at != std::string::npos;) {
            const std::size_t next = header.find(';', at);
            types.push_back(header.substr(at, next == std::string::npos ? next : next - at));
            at = next == std::string::npos ? next : next + 1;
        }
        std::map<std::string, int> counts;
        for (const std::string& line : lines) {
            if (line.rfind(std::to_string(cycle) + ";", 0) != 0) continue;
            std::size_t at = line.find(';') + 1;
            for (const std::string& type : types) {
                counts[type] = std::stoi(line.substr(at));
                at = line.find(';', at) + 1;
            }
        }
        return counts;
    }
};

// This is how data/EXP/demo/seed.exp is made: the Harvesters in the colony nest, the queen on a source of
// humidity with three eggs and two pupae, two larvae and four workers nearby.
TEST_F(Demo, TheBundledSeedIsTheSystemsOwnWriting) {
    fs::remove_all(home + "EXP/demo");
    const runtest::TRun result = run(
        {"--seed", "1", "--quiet", "--max-cycles", "0", "create", "demo", "--species", "harvesters.spc", "--nest",
         "colony.nst", "--agent", "Queen@5,13", "--agent", "Egg@5,13", "--agent", "Egg@5,13", "--agent", "Egg@5,13",
         "--agent", "Pupa@5,13", "--agent", "Pupa@5,13", "--agent", "Larva@9,14", "--agent", "Larva@9,14",
         "--agent", "Worker@8,13", "--agent", "Worker@9,13", "--agent", "Worker@8,15", "--agent", "Worker@10,12",
         "--save", "global=12000", "--save", "demography=1000", "--save", "taskfreq=12000", "--duration", "360000",
         "--repeat", "1", "--comment",
         "The demo colony: a queen, her brood and four workers of the Harvesters in the colony nest"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(withoutDates(linesOf(experimentFile("demo", "seed.exp"))),
              withoutDates(linesOf(std::string(ORLIX_SOURCE_DIR) + "data/EXP/demo/seed.exp")));
}

TEST_F(Demo, TheSameSeedWritesTheSameFilesAndEveryRunStartsAfresh) {
    const Lines bundledSeed = linesOf(experimentFile("demo", "seed.exp"));
    const std::vector<std::string> arguments = {"--seed", "3", "--quiet", "demo", "--duration", "3000", "--save", "positions=500"};
    const runtest::TRun first = run(arguments);
    ASSERT_EQ(first.status, 0) << first.err;
    const std::map<std::string, Lines> firstFiles = demoFiles();
    const runtest::TRun second = run(arguments);
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.out, first.out);
    EXPECT_EQ(firstDifference(demoFiles(), firstFiles), "");
    EXPECT_EQ(linesOf(experimentFile("demo", "seed.exp")), bundledSeed);
    // The former run's lines are gone: one line every 1000 cycles, of this run only.
    EXPECT_EQ(linesOf(experimentFile("demo", "demograp.001")).size(), 5u + 3u);
    // Another seed, another colony.
    ASSERT_EQ(run({"--seed", "4", "--quiet", "demo", "--duration", "3000", "--save", "positions=500"}).status, 0);
    EXPECT_NE(firstDifference(demoFiles(), firstFiles), "");
}

TEST_F(Demo, TheColonyLivesThroughItsFirstDay) {
    const runtest::TRun result = run({"--seed", "11", "--quiet", "demo", "--duration", "12000"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("cycle: 12000\nrun: 1\npopulation: "), std::string::npos) << result.out;
    const std::map<std::string, int> start = demographyAt(1000);
    const std::map<std::string, int> end = demographyAt(12000);
    EXPECT_EQ(end.at("queen"), 1);
    EXPECT_GT(end.at("worker"), start.at("worker"));  // pupae became workers
    EXPECT_GT(end.at("egg") + end.at("larva") + end.at("pupa"), 0);  // the first brood has grown up: the queen laid
}

}  // namespace
