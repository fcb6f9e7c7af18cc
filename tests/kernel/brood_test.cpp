// Brood agents: starving, eating while waiting for food, the summed emission of siblings and its refresh, and
// the food a dead brood agent leaves.

#include "kernel/colony_fixture.h"

namespace {

using namespace colonytest;

class BroodTest : public TColonyTest {
protected:
    void SetUp() override {
        TColonyTest::SetUp();
        readSpecies("living.spc");
        buildWorld({".....", ".....", "....."});
    }

    // The intensity the environment holds for the agent's emission of that name at its place.
    static float registeredIntensity(const TAgent& agent, const std::string& name) {
        const TStimulusCopies* list = environment->stimuliAt(name, *agent.place);
        if (list != nullptr) {
            for (const TStimulus& copy : *list) {
                if (copy.emitter == &agent) return copy.intensity;
            }
        }
        ADD_FAILURE() << "no emission of " << name;
        return -1;
    }
};

TEST_F(BroodTest, AStarvingBroodAgentLosesTenUnitsOfLifeTimeACycleOnTopOfItsIncrement) {
    struct Case {
        float food, life, after;
    };
    // lifeTime rises by 1 a cycle; starving (below 2 of 0..10) takes 10 more, down to the minimum.
    const Case cases[] = {{1, 50, 41}, {1, 5, 0}, {2, 50, 51}};
    classNamed("Larva").variables.atKey("lifeTime")->increment = 1;
    for (const Case& c : cases) {
        auto* larva = placeNew<TBroodAgent>("Larva", 1, 1);
        setValue(larva->foodLevel, c.food);
        setValue(larva->lifeTime, c.life);
        ++cycleCount;
        larva->live();
        EXPECT_FLOAT_EQ(larva->lifeTime->getValue(), c.after) << "food " << c.food << ", lifeTime " << c.life;
    }
}

TEST_F(BroodTest, AHungryBroodAgentWaitsForFoodAndEatsWhatLiesOnItsPlace) {
    auto* larva = placeNew<TBroodAgent>("Larva", 1, 1);
    setValue(larva->foodLevel, 5);
    EXPECT_EQ(run(*larva, "eat(food)", true), repeatSuccess);  // no food, yet success: it keeps waiting
    EXPECT_FLOAT_EQ(larva->foodLevel->getValue(), 5);

    auto* food = placeNew<TFood>("Food", 1, 1, 10);
    EXPECT_EQ(run(*larva, "eat(food)", true), repeatSuccess);
    EXPECT_FLOAT_EQ(larva->foodLevel->getValue(), 6);
    EXPECT_FLOAT_EQ(food->foodLevel->getValue(), 9);

    setValue(larva->foodLevel, 9);  // not hungry: failure, go on
    EXPECT_EQ(run(*larva, "eat(food)", true), repeatFailure);

    // Carried, it neither eats nor matures.
    auto* worker = placeNew<TMovingAgent>("Worker", 1, 1);
    setValue(larva->foodLevel, 5);
    setValue(larva->lifeTime, 100);
    ASSERT_EQ(run(*worker, "carryOne(larva)"), doSuccess);
    EXPECT_EQ(run(*larva, "eat(food)", true), repeatFailure);
    EXPECT_EQ(run(*larva, "mature()"), doFailure);
    EXPECT_FALSE(larva->dead);
}

TEST_F(BroodTest, SiblingsOnAPlaceEmitTheSumOfTheirStimuli) {
    TBroodAgent* larvae[3];
    const float intensities[3] = {2, 3, -1};
    for (int i = 0; i < 3; ++i) larvae[i] = placeNew<TBroodAgent>("Larva", 2, 2);
    ++cycleCount;
    for (int i = 0; i < 3; ++i) {
        TStimulus& call = *larvae[i]->externalStimuli.front();
        ASSERT_EQ(call.name(), "larva");
        call.setIntensity(intensities[i]);
        call.stampCycle = cycleCount;
    }
    // Each emitted its own stimulus when it entered; the next one asked sums the brood, negatives as 0.
    placeAt(2, 2).emitAgentStimuli(*larvae[0]);
    EXPECT_FLOAT_EQ(registeredIntensity(*larvae[0], "larva"), 5);
    EXPECT_TRUE(larvae[1]->counted);
    EXPECT_TRUE(larvae[2]->counted);
    EXPECT_FALSE(larvae[0]->counted);
    // The others, counted in that sum, answer with their own stimuli at their next request.
    placeAt(2, 2).emitAgentStimuli(*larvae[1]);
    placeAt(2, 2).emitAgentStimuli(*larvae[2]);
    EXPECT_FLOAT_EQ(registeredIntensity(*larvae[1], "larva"), 3);
    EXPECT_FLOAT_EQ(registeredIntensity(*larvae[2], "larva"), -1);
    EXPECT_FALSE(larvae[1]->counted);
    // What agents around perceive is the strongest emission of the place: the sum.
    ++cycleCount;
    EXPECT_FLOAT_EQ(placeAt(2, 2).perceivedIntensity("larva"), 5);
    EXPECT_FLOAT_EQ(placeAt(4, 2).perceivedIntensity("larva"), 3);
}

TEST_F(BroodTest, TheEmissionIsRefreshedEveryTwentyCycles) {
    auto* grub = placeNew<TBroodAgent>("Grub", 3, 2);
    steps(1);
    float entered = registeredIntensity(*grub, "grub");
    steps(18);
    ASSERT_EQ(cycleCount, 19);
    EXPECT_FLOAT_EQ(registeredIntensity(*grub, "grub"), entered);
    steps(1);
    float refreshed = registeredIntensity(*grub, "grub");
    EXPECT_FLOAT_EQ(refreshed, grub->lifeTime->getValue());
    EXPECT_GT(refreshed, entered + 10);
    steps(19);
    EXPECT_FLOAT_EQ(registeredIntensity(*grub, "grub"), refreshed);
}

TEST_F(BroodTest, ADeadBroodAgentLeavesFoodInProportionToItsDevelopment) {
    struct Case {
        float life;
        float food;
    };
    // lifeTime x 20 / 100, rounded with halves to even, plus 8.
    const Case cases[] = {{100, 28}, {25, 13}, {2.5F, 8}, {7.5F, 10}, {0, 8}};
    int32_t x = 1;
    for (const Case& c : cases) {
        auto* killer = placeNew<TMovingAgent>("Worker", x, 1);
        auto* larva = placeNew<TBroodAgent>("Larva", x, 1);
        setValue(larva->lifeTime, c.life);
        EXPECT_EQ(run(*killer, "kill(larva)"), doSuccess);
        TAgentRefs food = placeAt(x, 1).agentsOfType("food");
        ASSERT_EQ(food.size(), 1U) << "lifeTime " << c.life;
        EXPECT_FLOAT_EQ(static_cast<TFood*>(food[0])->foodLevel->getValue(), c.food) << "lifeTime " << c.life;
        EXPECT_TRUE(scheduled(food[0]));
        ++x;
    }
}

TEST_F(BroodTest, WithoutAFoodClassABroodAgentDiesWithoutLeavingFood) {
    species->classes.removeKey("Food");
    auto* killer = placeNew<TMovingAgent>("Worker", 1, 1);
    auto* larva = placeNew<TBroodAgent>("Larva", 1, 1);
    EXPECT_EQ(run(*killer, "kill(larva)"), doSuccess);
    EXPECT_TRUE(larva->dead);
    EXPECT_EQ(placeAt(1, 1).agents.size(), 1U);
    steps(2);
    EXPECT_EQ(scheduler->countByType(), TStringList{"worker=1"});
}

}  // namespace
