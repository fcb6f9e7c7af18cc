// The bundled experiments of the model library (data/EXP/NAME/seed.exp) are the system's own writing: each
// is what orlix-run create writes with the arguments below, dates aside. Changing a model's species or nest
// means writing its seed again with these arguments. And every study of data/STUDIES/ can be planned: its
// experiment exists and its targets are in its species.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/run_support.h"

namespace {

using runtest::withoutDates;
namespace fs = std::filesystem;

// Keeps the command line behind each bundled model and replays it through the real orlix-run in
// the fixture's scratch program folder, so that the fresh seed can be held against the one in the
// source tree. A second test hands each entry of the studies folder to the real orlix-batch. Both
// judge by exit status and by the files written under home, which TearDown removes.
struct TBundled {
    std::string name;
    std::vector<std::string> arguments;  // after "create NAME"
};

// broodcare: 24 larvae on a grid over the nest (columns 6 to 26 by 4, rows 3 to 15 by 4), four workers in
// the middle.
std::vector<std::string> broodcareArguments() {
    std::vector<std::string> arguments = {"--species", "broodcare.spc", "--nest", "broodroom.nst"};
    // Six columns times four rows give the 24 larvae, listed column by column: 6,3 then 6,7 and so
    // on to 26,15.
    for (int x = 6; x <= 26; x += 4) {
        for (int y = 3; y <= 15; y += 4) arguments.insert(arguments.end(), {"--agent", "Larva@" + std::to_string(x) + "," + std::to_string(y)});
    }
    // All four share one cell, half way between 6 and 26 and between 3 and 15. The grid has no
    // column 16 and no row 9, so no larva starts there.
    for (int worker = 0; worker < 4; ++worker) arguments.insert(arguments.end(), {"--agent", "Worker@16,9"});
    arguments.insert(arguments.end(), {"--save", "global=1000", "--save", "demography=1000", "--save", "taskfreq=12000",
                                       "--duration", "48000", "--repeat", "1", "--comment",
                                       "Brood care and sorting: four workers gather 24 scattered larvae by the "
                                       "sources of humidity"});
    return arguments;
}

const std::vector<TBundled>& bundledModels() {
    static const std::vector<TBundled> models = {
        {"division",
         {"--species", "division.spc", "--nest", "workroom.nst", "--agent", "BroodPile@2,5", "--agent",
          "RefusePile@24,5", "--agent", "Queen@13,5", "--save", "global=12000", "--save", "demography=1000", "--save",
          "taskfreq=12000", "--duration", "36000", "--repeat", "1", "--comment",
          "Division of labour: a queen lays 16 workers between a brood pile and a refuse pile, and the workers "
          "learn"}},
        {"broodcare", broodcareArguments()},
        {"foraging",
         {"--species", "foraging.spc", "--nest", "trail.nst", "--agent", "Patch@2,3", "--agent", "Queen@2,3",
          "--save", "global=1000", "--save", "demography=1000", "--save", "taskfreq=12000", "--duration", "48000",
          "--repeat", "1", "--comment",
          "Foraging: four foragers bring food from a patch fifteen steps down a corridor to their queen"}},
        {"founding",
         {"--species", "founding.spc", "--nest", "founding.nst", "--agent", "Queen@4,7", "--save", "global=12000",
          "--save", "demography=1000", "--save", "taskfreq=12000", "--duration", "72000", "--repeat", "1", "--comment",
          "Colony founding: a lone queen in her chamber raises her first workers, if the food comes often enough"}},
    };
    return models;
}

class BundledModels : public runtest::TRunnerTest {};

TEST_F(BundledModels, EachSeedIsWhatCreateWrites) {
    for (const TBundled& model : bundledModels()) {
        SCOPED_TRACE(model.name);
        // SetUp has copied EXP into home, so the shipped seed may already be there. Left in place,
        // it could be compared with itself and hide a create that wrote nothing.
        fs::remove_all(home + "EXP/" + model.name);
        std::vector<std::string> arguments = {"--seed", "1", "--quiet", "--max-cycles", "0", "create", model.name};
        arguments.insert(arguments.end(), model.arguments.begin(), model.arguments.end());
        const runtest::TRun result = run(arguments);
        // Ends the test at the first model that fails, whereas a seed that differs lets the loop
        // go on to the next model.
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(withoutDates(linesOf(experimentFile(model.name, "seed.exp"))),
                  withoutDates(linesOf(std::string(ORLIX_SOURCE_DIR) + "data/EXP/" + model.name + "/seed.exp")));
    }
}

TEST_F(BundledModels, EveryStudyCanBePlanned) {
    const std::string batch = testProgramDir() + "orlix-batch";
    // GTEST_SKIP returns from the test, so nothing below runs without the program.
    if (!fs::exists(batch)) GTEST_SKIP() << "orlix-batch is not built";
    int studies = 0;
    for (const auto& entry : fs::directory_iterator(std::string(ORLIX_SOURCE_DIR) + "data/STUDIES")) {
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        ++studies;
        // The line goes through a shell, so every path is quoted. Error output lands in plan.txt,
        // which each study overwrites and the check below prints on failure.
        const std::string command = runtest::quoted(batch) + " --home " + runtest::quoted(home) + " plan " +
                                    runtest::quoted(entry.path().string()) + " --out " +
                                    runtest::quoted(home + "studies/" + name) + " >/dev/null 2>" +
                                    runtest::quoted(home + "plan.txt");
        EXPECT_EQ(std::system(command.c_str()), 0) << contentOf(home + "plan.txt");
        // A plan of a single line does not pass: something must follow the first line.
        EXPECT_GT(linesOf(home + "studies/" + name + "/plan.csv").size(), 1u);
    }
    // An empty folder would pass the loop without a check. Adding or removing a study means
    // changing this number.
    EXPECT_EQ(studies, 5);
}

}  // namespace
