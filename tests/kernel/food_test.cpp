// Food agents: their amount, their decay through the "Food Decrease" hook, and the registration of both food
// hooks by every food agent.

#include "kernel/colony_fixture.h"

namespace {

using namespace colonytest;

class FoodTest : public TColonyTest {
protected:
    void SetUp() override {
        TColonyTest::SetUp();
        readSpecies("living.spc");
        buildWorld({"...", "..."});
    }
    static const THookRec* hookNamed(const std::string& name) {
        for (int32_t i = 0; i < scheduler->hookCount; ++i) {
            if (scheduler->hooks[i].name == name) return &scheduler->hooks[i];
        }
        return nullptr;
    }
};

TEST_F(FoodTest, FoodLosesAUnitEveryThousandCyclesAndLeavesWhenNoneIsLeft) {
    auto* food = placeNew<TFood>("Food", 1, 1, 3);
    EXPECT_FALSE(food->isActive());
    const std::pair<int32_t, float> levels[] = {{999, 3}, {1000, 2}, {1999, 2}, {2000, 1}, {2999, 1}};
    for (const auto& [cycle, level] : levels) {
        steps(cycle - cycleCount);
        EXPECT_FLOAT_EQ(food->foodLevel->getValue(), level) << "cycle " << cycle;
        EXPECT_EQ(food->place, &placeAt(1, 1)) << "cycle " << cycle;
    }
    steps(1);
    EXPECT_TRUE(food->dead);
    EXPECT_EQ(food->place, nullptr);
    EXPECT_TRUE(placeAt(1, 1).isEmpty());
    EXPECT_EQ(scheduler->deadAgents, TAgentRefs{food});
    steps(1);
    EXPECT_TRUE(scheduler->deadAgents.empty());
    EXPECT_TRUE(scheduler->passiveAgents.empty());
}

TEST_F(FoodTest, EveryFoodAgentRegistersBothHooksAndRefreshesTheFeedingTime) {
    ASSERT_EQ(scheduler->hookCount, 0);
    auto* food = placeNew<TFood>("Food", 1, 1, 150);
    // The amount is stored as it is, beyond the maximum of foodLevel (100); the variable's first update limits it.
    EXPECT_FLOAT_EQ(food->foodLevel->value, 150);
    EXPECT_FLOAT_EQ(food->foodLevel->getValue(), 100);
    ASSERT_EQ(scheduler->hookCount, 2);
    ASSERT_NE(hookNamed("Food Decrease"), nullptr);
    EXPECT_EQ(hookNamed("Food Decrease")->interval, 1000);
    ASSERT_NE(hookNamed("Adding Food"), nullptr);
    EXPECT_EQ(hookNamed("Adding Food")->interval, 3000);  // the kernel's feedingTime

    TVarDescriptor* feedingTime = classNamed("Simulation").variables.atKey("feedingTime");
    feedingTime->value = 500;
    placeNew<TFood>("Food", 2, 1, 40);
    EXPECT_EQ(scheduler->hookCount, 2);
    EXPECT_EQ(hookNamed("Adding Food")->interval, 500);

    // The food supply then runs at that interval: one food agent of 40 per moving agent at the food location.
    buildWorld({"F.", ".."});
    placeNew<TMovingAgent>("Worker", 2, 2);
    placeNew<TFood>("Food", 2, 1, 40);
    steps(499);
    EXPECT_EQ(countOn(placeAt(1, 1), "food"), 0U);
    steps(1);
    TAgentRefs supplied = placeAt(1, 1).agentsOfType("food");
    ASSERT_EQ(supplied.size(), 1U);
    EXPECT_FLOAT_EQ(static_cast<TFood*>(supplied[0])->foodLevel->getValue(), 40);
}

}  // namespace
