// The Slurm job array of a study: its task numbers stay below the cluster's MaxArraySize, the runs packed
// into fewer, longer chunks when there are more of them than it takes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "batch/slurm.h"
#include "support/testworld.h"

namespace {

namespace fs = std::filesystem;

TEST(SlurmScript, TheArrayStaysWithinTheClustersMaxArraySize) {
    const std::string out = makeScratchFolder("orlix-slurm-script");
    ASSERT_NE(out, "");
    const TStudy study = parseStudy("study big {experiment demo replicates 1500 duration 100}\n", "big.swp");
    const TPlan plan = makePlan(study, {}, "");
    TSlurmSettings settings;
    settings.runsPerChunk = 1;
    settings.program = "/bin/orlix-batch";
    settings.studyPath = out + "/big.swp";
    struct Case {
        int maxArraySize;
        std::string array;
        std::size_t longest;
    };
    for (const Case& c : {Case{1001, "#SBATCH --array=1-750", 2}, Case{2000, "#SBATCH --array=1-1500", 1},
                          Case{10, "#SBATCH --array=1-9", 167}}) {
        settings.maxArraySize = c.maxArraySize;
        const std::string script = writeSlurmScript(study, plan, {out, out}, settings);
        std::ifstream text(script);
        std::string all((std::istreambuf_iterator<char>(text)), std::istreambuf_iterator<char>());
        EXPECT_NE(all.find(c.array + "\n"), std::string::npos) << all;
        // Every run is in one chunk, none twice.
        std::ifstream chunks(out + "/slurm-chunks.txt");
        std::set<int64_t> runs;
        std::size_t lines = 0;
        std::size_t longest = 0;
        for (std::string line; std::getline(chunks, line); ++lines) {
            std::istringstream words(line);
            std::size_t count = 0;
            for (int64_t id; words >> id; ++count) EXPECT_TRUE(runs.insert(id).second) << id;
            longest = std::max(longest, count);
        }
        EXPECT_EQ(runs.size(), 1500u);
        EXPECT_EQ(longest, c.longest);
        EXPECT_LT(lines, static_cast<std::size_t>(c.maxArraySize));
    }
    fs::remove_all(out);
}

TEST(SlurmScript, TheLimitIsReadFromTheClustersConfiguration) {
    EXPECT_EQ(maxArraySizeOf("Configuration data as of 2027-01-04T12:00:00\nMaxArraySize            = 40001\n"
                             "MaxJobCount             = 10000\n"),
              40001);
    EXPECT_EQ(maxArraySizeOf("MaxJobCount = 10000\n"), 0);
    EXPECT_EQ(maxArraySizeOf("MaxArraySize = none\n"), 0);
}

}  // namespace
