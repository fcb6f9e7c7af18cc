// Figures of a saved state: the brood that lies on or next to a source of humidity, and the food that the
// agents of each type hold.

#include "batch/savedstate.h"

#include <gtest/gtest.h>

namespace {

const TStringList lines = {
    "/Experiment:sorting",
    "nest definition {height 4 width 5}",
    "{",
    "1 1 1 1 1 ",
    "1 3 0 0 1 ",
    "1 0 0 0 1 ",
    "1 1 1 1 1 ",
    "}",
    "global simulation {time 500 index 2}",
    "species Sorting {polygyny false}",
    "class Egg {system TBroodAgent type egg }",
    "class Worker {system TMovingAgent type worker }",
    "var foodLevel {min 0.000 max 10.000 init 10.000 value -1.000 increment 0.000 delta 0.000}",
    "//Begin agents",
    "agent Egg {x 2 y 2 activationLevel 1.000 wait 0 vars 3 tasks 0 lineage 0 }",  // on the source
    "agent egg {x 3 y 3 activationLevel 1.000 wait 0 vars 3 tasks 0 lineage 0 }",  // diagonally next to it
    "agent Egg {x 4 y 2 activationLevel 1.000 wait 0 vars 3 tasks 0 lineage 0 }",  // two steps away
    "agent Worker {x 2 y 2 activationLevel 1.000 wait 0 vars 4 tasks 1 lineage 0 index 1 angle 0 carries 1 }",
    "var foodLevel {value 2.500}",
    "agent Egg {x 0 y 0 activationLevel 1.000 wait 0 vars 3 tasks 0 lineage 0 }",  // carried
    "var foodLevel {value 4.000}",
    "var lifeTime {value 7.000}",
    "//End agents",
};

TEST(SavedState, BroodOnOrNextToHumidityAmongAllBrood) {
    const TBroodPlaces places = broodNearHumidity(lines);
    EXPECT_EQ(places.brood, 4);
    EXPECT_EQ(places.nearHumidity, 2);
    EXPECT_DOUBLE_EQ(places.share(), 0.5);
    EXPECT_EQ(broodNearHumidity({"nest definition {height 1 width 1}", "{", "3 ", "}"}).share(), 0.0);
}

TEST(SavedState, TheFoodThatTheAgentsOfEachTypeHold) {
    // The eggs: 4 (the carried one; the others wrote no variable); the worker: 2.5; the class's own record of
    // the variable is no agent's; the kernel's food, not defined in the file, is left out.
    TStringList withFood = lines;
    withFood.insert(withFood.end() - 1, {"agent Food {x 3 y 2 activationLevel 1.000 wait 0 vars 3 tasks 0 lineage 0 }",
                                         "var foodLevel {value 40.000}"});
    EXPECT_EQ(foodByType(withFood), (std::vector<std::pair<std::string, double>>{{"egg", 4.0}, {"worker", 2.5}}));
    EXPECT_TRUE(foodByType({"agent Egg {x 1 y 1 }"}).empty());
}

}  // namespace
