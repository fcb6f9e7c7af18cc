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
#include "text/errors.h"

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

// Without a chunk size given, chunks are made short enough that the array has a task for each idle CPU; the
// options given for sbatch are lines of both scripts, and an option that would add a line of its own is refused.
TEST(SlurmScript, ChunksForTheIdleCpusAndTheOptionsOfSbatch) {
    const std::string out = makeScratchFolder("orlix-slurm-script");
    ASSERT_NE(out, "");
    const TStudy study = parseStudy("study s {experiment demo replicates 36 duration 100}\n", "s.swp");
    const TPlan plan = makePlan(study, {}, "");
    // A finished run (of 2 s) gives the time of a run: 300 of them would fit in one ten-minute chunk.
    fs::create_directories(out + "/runs/1");
    std::ofstream(out + "/runs/1/run.txt") << "status=ok\nending=duration\nmessage=\ncycles=100\nseconds=2\npopulation=\n";
    TSlurmSettings settings;
    settings.program = "/bin/orlix-batch";
    settings.studyPath = out + "/s.swp";
    settings.sbatchArguments = {"--account=ants", "--qos=short"};
    const auto lines = [](const std::string& path) {
        std::ifstream text(path);
        std::string all((std::istreambuf_iterator<char>(text)), std::istreambuf_iterator<char>());
        return all;
    };
    for (const auto& [least, array] : {std::pair{0, "--array=1-1\n"}, std::pair{8, "--array=1-7\n"},
                                       std::pair{64, "--array=1-35\n"}}) {
        settings.leastTasks = least;
        const std::string script = lines(writeSlurmScript(study, plan, {out, out}, settings));
        EXPECT_NE(script.find(array), std::string::npos) << least << ": " << script;
        EXPECT_NE(script.find("#SBATCH --account=ants\n#SBATCH --qos=short\n"), std::string::npos) << script;
    }
    const std::string collect = lines(writeSlurmCollectScript(study, {out, out}, settings));
    EXPECT_NE(collect.find("#SBATCH --account=ants\n"), std::string::npos) << collect;
    EXPECT_NE(collect.find(" collect "), std::string::npos) << collect;
    for (const std::string& bad : {std::string("--account=a\n#SBATCH --wrap=rm"), std::string("account=a")}) {
        settings.sbatchArguments = {bad};
        EXPECT_THROW(writeSlurmScript(study, plan, {out, out}, settings), EInOutError) << bad;
    }
    EXPECT_EQ(idleCpusOf("12/36/0/48\n"), 36);
    EXPECT_EQ(idleCpusOf("48/0/0/48\n"), 0);
    EXPECT_EQ(idleCpusOf("n/a"), 0);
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
