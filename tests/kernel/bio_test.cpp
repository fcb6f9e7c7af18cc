// Living agents: the conditions on their variables, and the primitives cure, eat, kill and mature.

#include "kernel/colony_fixture.h"

namespace {

using namespace colonytest;

// Each test starts from a freshly read species and its own world of three rows of five, places
// agents with placeNew, sets their variables directly and executes one primitive at a time through
// run. Without a third argument run reports doSuccess or doFailure; with true it reports
// repeatSuccess or repeatFailure, where success asks for another round and failure lets the agent
// go on.
class BioTest : public TColonyTest {
protected:
    void SetUp() override {
        TColonyTest::SetUp();
        readSpecies("living.spc");
        buildWorld({".....", ".....", "....."});
    }
};

// Hungry means strictly below 80% of max - min, starving strictly below 20%. The share is compared
// with the value itself and min is not added: for 5..10 the limits are 4 and 1, so even an agent
// at its minimum of 5 is not hungry.
TEST_F(BioTest, HungryAndStarvingCompareTheValueWithAShareOfTheRangeWidth) {
    struct Case {
        float min, max, value;
        bool hungry, starving;
    };
    const Case cases[] = {
        {0, 10, 7.9F, true, false}, {0, 10, 8, false, false}, {0, 10, 2, true, false},
        {0, 10, 1.9F, true, true},  {5, 10, 5, false, false}, {5, 10, 9, false, false},
    };
    // The descriptor belongs to the class, so the bounds are changed before each agent is created.
    TVarDescriptor* foodLevel = classNamed("Larva").variables.atKey("foodLevel");
    for (const Case& c : cases) {
        foodLevel->min = c.min;
        foodLevel->max = c.max;
        // The larva is not put on a place; owner holds it until discardUnborn takes it over, and
        // the raw pointer must not be used after that.
        TAgentPtr owner = species->createAgent("Larva", 0);
        auto* larva = dynamic_cast<TBioAgent*>(owner.get());
        ASSERT_NE(larva, nullptr);
        setValue(larva->foodLevel, c.value);
        EXPECT_EQ(larva->isHungry(), c.hungry) << c.min << ".." << c.max << " at " << c.value;
        EXPECT_EQ(larva->isStarving(), c.starving) << c.min << ".." << c.max << " at " << c.value;
        discardUnborn(std::move(owner));
    }
}

TEST_F(BioTest, EatingMovesOneUnitFromARandomFoodAgentAndFoodThatRunsOutLeavesAtOnce) {
    // Starting at 5 keeps the worker hungry through both meals (5 to 6, then 6 to 7). One unit per
    // food agent makes the random choice visible, since whichever is picked dies.
    auto* worker = placeNew<TMovingAgent>("Worker", 2, 2);
    auto* first = placeNew<TFood>("Food", 2, 2, 1);
    auto* second = placeNew<TFood>("Food", 2, 2, 1);
    setValue(worker->foodLevel, 5);

    EXPECT_EQ(run(*worker, "eat(food)"), doSuccess);
    EXPECT_FLOAT_EQ(worker->foodLevel->getValue(), 6);
    // One of the two was picked; it had one unit, so it died and left its place in the same cycle.
    EXPECT_NE(first->dead, second->dead);
    // The choice is random, so the roles are read from the dead flags instead of being assumed.
    TFood* eaten = first->dead ? first : second;
    TFood* left = first->dead ? second : first;
    EXPECT_EQ(eaten->place, nullptr);
    // The eaten food is off its place but still held in deadAgents, which is why its fields can be
    // read until the next cycle begins.
    EXPECT_EQ(scheduler->deadAgents, TAgentRefs{eaten});
    EXPECT_EQ(left->place, &placeAt(2, 2));
    EXPECT_FLOAT_EQ(left->foodLevel->getValue(), 1);

    EXPECT_EQ(run(*worker, "eat(food)"), doSuccess);
    EXPECT_TRUE(left->dead);
    EXPECT_FLOAT_EQ(worker->foodLevel->getValue(), 7);
    // Nothing left to eat.
    EXPECT_EQ(run(*worker, "eat(food)"), doFailure);

    // An agent that is not hungry does not eat, even with food at hand.
    auto* heap = placeNew<TFood>("Food", 2, 2, 5);
    // 8 is the first value that no longer counts as hungry in a range of 0 to 10. With five units
    // on the place, the failure cannot come from a lack of food.
    setValue(worker->foodLevel, 8);
    EXPECT_EQ(run(*worker, "eat(food)", true), repeatFailure);
    EXPECT_FLOAT_EQ(heap->foodLevel->getValue(), 5);

    // The dead food agents are destroyed at the start of the next cycle.
    steps(1);
    EXPECT_TRUE(scheduler->deadAgents.empty());
    // The one left is the heap; first and second now dangle.
    EXPECT_EQ(countOn(placeAt(2, 2), "food"), 1U);
}

// The search keeps the rounded lifeTime of the best candidate so far and compares the next one's
// unrounded value with it. In the third case 2.6 is kept as 3, 3.4 is not below that, and 2.5 is,
// so index 2 dies and leaves 0.5 rounded to 0, plus 8.
TEST_F(BioTest, KillTakesTheCandidateWithTheSmallestRoundedLifeTime) {
    struct Case {
        float lifeTimes[3];
        int victim;
        float foodLeft;  // lifeTime x 20 / 100, rounded, plus 8
    };
    // 3.2 is not below 3 (3.4 rounded), 2.9 is; a tie keeps the earlier candidate; 2.5 rounds to 2 (halves to
    // even), so neither 2.4 nor 2.2 is below it.
    const Case cases[] = {{{3.4F, 3.2F, 2.9F}, 2, 9},
                          {{3.4F, 3.2F, 3.0F}, 0, 9},
                          {{2.6F, 3.4F, 2.5F}, 2, 8},
                          {{2.5F, 2.4F, 2.2F}, 0, 8}};
    // A place of its own for each case keeps earlier survivors and food out of the candidates and
    // counts.
    int32_t x = 1;
    for (const Case& c : cases) {
        auto* killer = placeNew<TMovingAgent>("Worker", x, 1);
        std::vector<TBroodAgent*> larvae;
        for (float lifeTime : c.lifeTimes) {
            // Placing order matters, because a tie goes to the earlier larva.
            larvae.push_back(placeNew<TBroodAgent>("Larva", x, 1));
            setValue(larvae.back()->lifeTime, lifeTime);
        }
        EXPECT_EQ(run(*killer, "kill(larva)"), doSuccess);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(larvae[static_cast<std::size_t>(i)]->dead, i == c.victim) << "case " << x << ", larva " << i;
            EXPECT_EQ(larvae[static_cast<std::size_t>(i)]->place == nullptr, i == c.victim) << "case " << x << ", larva " << i;
        }
        // The killed larva left its food on the place.
        TAgentRefs food = placeAt(x, 1).agentsOfType("food");
        ASSERT_EQ(food.size(), 1U);
        EXPECT_FLOAT_EQ(static_cast<TFood*>(food[0])->foodLevel->getValue(), c.foodLeft);
        ++x;
    }
    // Nobody of that type here: failure.
    auto* alone = placeNew<TMovingAgent>("Worker", 1, 3);
    EXPECT_EQ(run(*alone, "kill(larva)"), doFailure);
    EXPECT_FALSE(alone->dead);
}

// The stage ends when lifeTime reaches 100 or cureLevel is 0. Either way the larva dies and the
// primitive succeeds, but a successor appears only if food and cure are both left at full
// development.
TEST_F(BioTest, MatureEndsTheStageAndPlacesTheNextOnlyAfterAFullDevelopment) {
    struct Case {
        float food, cure, life;
        int32_t mark;
        bool dies, successor;
        // 28 is 100 x 20 / 100 + 8 and 18 is 50 x 20 / 100 + 8; 0 means that no food agent may
        // appear at all.
        int32_t foodLeft;
    };
    const Case cases[] = {
        {5, 5, 100, doSuccess, true, true, 28},   // developed: a worker of the same lineage
        {0, 5, 100, doSuccess, true, false, 28},  // starved at the end of its development
        {5, 0, 50, doSuccess, true, false, 18},   // fell ill halfway
        {5, 5, 50, doFailure, false, false, 0},   // nothing is over yet
    };
    int32_t x = 1;
    for (const Case& c : cases) {
        // The last argument is the lineage here, which the successor must inherit, whereas for
        // food it is the number of units.
        auto* larva = placeNew<TBroodAgent>("Larva", x, 1, 7);
        setValue(larva->foodLevel, c.food);
        setValue(larva->cureLevel, c.cure);
        setValue(larva->lifeTime, c.life);
        EXPECT_EQ(run(*larva, "mature()"), c.mark) << "case " << x;
        EXPECT_EQ(larva->dead, c.dies) << "case " << x;
        EXPECT_EQ(larva->place == nullptr, c.dies) << "case " << x;
        TAgentRefs workers = placeAt(x, 1).agentsOfType("worker");
        ASSERT_EQ(workers.size(), c.successor ? 1U : 0U) << "case " << x;
        if (c.successor) {
            EXPECT_EQ(static_cast<TMovingAgent*>(workers[0])->lineage, 7);
            EXPECT_TRUE(scheduled(workers[0]));
        }
        TAgentRefs food = placeAt(x, 1).agentsOfType("food");
        ASSERT_EQ(food.size(), c.foodLeft > 0 ? 1U : 0U) << "case " << x;
        if (c.foodLeft > 0) {
            EXPECT_FLOAT_EQ(static_cast<TFood*>(food[0])->foodLevel->getValue(), static_cast<float>(c.foodLeft));
        }
        ++x;
    }
    // The successor's birth is announced.
    EXPECT_NE(std::find(events.lines.begin(), events.lines.end(), "born worker"), events.lines.end());
}

TEST_F(BioTest, CureOneselfUntilHealthyThenCureOthersWhoNeedIt) {
    auto* worker = placeNew<TMovingAgent>("Worker", 1, 1);
    setValue(worker->cureLevel, 8);
    EXPECT_EQ(run(*worker, "cure()", true), repeatSuccess);  // 9: still needs cure
    // The failure does not mean that nothing happened: this call still adds the unit from 9 to 10,
    // and the mark reflects the state afterwards.
    EXPECT_EQ(run(*worker, "cure()", true), repeatFailure);  // 10: healthy, go on
    EXPECT_FLOAT_EQ(worker->cureLevel->getValue(), 10);

    auto* ill = placeNew<TBroodAgent>("Larva", 1, 1);
    auto* healthy = placeNew<TBroodAgent>("Larva", 1, 1);
    // As ill as the first larva but one place away, so it must stay at 3.
    auto* elsewhere = placeNew<TBroodAgent>("Larva", 2, 1);
    setValue(ill->cureLevel, 3);
    setValue(healthy->cureLevel, 10);
    setValue(elsewhere->cureLevel, 3);
    EXPECT_EQ(run(*worker, "cure(larva)"), doSuccess);
    EXPECT_FLOAT_EQ(ill->cureLevel->getValue(), 4);
    EXPECT_FLOAT_EQ(healthy->cureLevel->getValue(), 10);
    EXPECT_FLOAT_EQ(elsewhere->cureLevel->getValue(), 3);

    setValue(ill->cureLevel, 10);
    EXPECT_EQ(run(*worker, "cure(larva)"), doFailure);  // nobody needs cure
}

// The note is kept per class and primitive: feed and move each get a line for Larva, while the
// second feed, though run as a repeat, adds none.
TEST_F(BioTest, APrimitiveTheKindDoesNotCarryOutFailsAndIsNotedOnce) {
    auto* larva = placeNew<TBroodAgent>("Larva", 1, 1);
    auto* worker = placeNew<TMovingAgent>("Worker", 2, 1);
    EXPECT_EQ(run(*larva, "feed()"), doFailure);
    EXPECT_EQ(run(*larva, "feed()", true), repeatFailure);
    EXPECT_EQ(run(*larva, "move()"), doFailure);
    EXPECT_EQ(run(*worker, "reproduce()"), doFailure);
    EXPECT_EQ(larva->place, &placeAt(1, 1));
    EXPECT_EQ(worker->place, &placeAt(2, 1));

    std::string log = worldtest::readDebugLog();
    auto occurrences = [&log](const std::string& text) {
        std::size_t n = 0;
        // Searching on from at + 1 steps past the match just found; restarting at the same
        // position would loop forever.
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(occurrences("Class Larva does not carry out the primitive feed"), 1U) << log;
    EXPECT_EQ(occurrences("Class Larva does not carry out the primitive move"), 1U) << log;
    EXPECT_EQ(occurrences("Class Worker does not carry out the primitive reproduce"), 1U) << log;
}

}  // namespace
