// The columns of the model library's measures in runs.csv, from a run's task counts and its last snapshot.

#include "batch/modelmeasures.h"
#include "support/testworld.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

TEST(ModelMeasures, TheLastPeriodOfTheTaskCounts) {
    // Period 100 is over; in period 200 agent 3 has only "clean", agent 2 both, and agent 5 no count.
    const std::vector<TTaskCount> counts = {
        {100, 2, "worker", "nurse", 40}, {200, 2, "worker", "nurse", 60}, {200, 2, "worker", "clean", 10},
        {200, 3, "worker", "clean", 2},  {200, 2, "worker", "default", 30},
    };
    EXPECT_EQ(lastPeriodTaskCounts(counts), (std::vector<std::vector<double>>{{10, 30, 60}, {2, 0, 0}}));
    EXPECT_TRUE(lastPeriodTaskCounts({}).empty());
}

TEST(ModelMeasures, DivisionColumnsOnlyForARunWithTaskCounts) {
    TRunRecord record;
    TMeasureColumns columns;
    divisionColumns(record, columns);
    EXPECT_TRUE(columns.empty());
    // Two workers leaning 3:1 and 1:3 to two tasks: the hand-worked index 0.188722 (division_test.cpp).
    record.tasks = {{12000, 1, "worker", "clean", 3}, {12000, 1, "worker", "nurse", 1},
                    {12000, 2, "worker", "clean", 1}, {12000, 2, "worker", "nurse", 3}};
    divisionColumns(record, columns);
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(columns[0].first, "dol_index");
    EXPECT_NEAR(std::stod(columns[0].second), 0.188722, 1e-5);
    EXPECT_EQ(columns[1], (std::pair<std::string, std::string>{"dol_specialisation", "0.75"}));
    EXPECT_EQ(columns[2], (std::pair<std::string, std::string>{"dol_workers", "2"}));
}

TEST(ModelMeasures, SavedStateColumnsFromTheLastSnapshot) {
    const std::string scratch = makeScratchFolder("orlix-measures");
    ASSERT_NE(scratch, "");
    TRunRecord record;
    record.experimentFolder = scratch + "/";
    TMeasureColumns columns;
    savedStateColumns(record, columns);
    EXPECT_TRUE(columns.empty()) << "no snapshot, no columns";

    // simul002.exp is the last snapshot: one egg of two on the source, the queen holding 12.5, no worker left.
    const auto write = [&](const std::string& name, const std::string& text) { std::ofstream(record.experimentFolder + name) << text; };
    write("simul001.exp", "nest definition {height 1 width 1}\n{\n3 \n}\n");
    write("simul002.exp",
          "nest definition {height 3 width 4}\n{\n1 1 1 1 \n1 3 0 0 \n1 1 1 1 \n}\n"
          "class Egg {system TBroodAgent type egg }\nclass Queen {system TReproductiveAgent type queen }\n"
          "class Worker {system TMovingAgent type worker }\n"
          "agent Egg {x 3 y 2 }\nagent Egg {x 4 y 2 }\nagent Queen {x 2 y 2 }\nvar foodLevel {value 12.500}\n");
    write("seed.exp", "nest definition {height 1 width 1}\n{\n3 \n}\nclass Egg {system TBroodAgent type egg }\nagent Egg {x 1 y 1 }\n");
    savedStateColumns(record, columns);
    EXPECT_EQ(columns, (TMeasureColumns{{"brood", "2"}, {"brood_near_humidity", "0.5"}, {"food_egg", "0"}, {"food_queen", "12.5"}, {"food_worker", "0"}}));
    fs::remove_all(scratch);
}

}  // namespace
