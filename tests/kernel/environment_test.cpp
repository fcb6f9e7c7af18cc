// The environment: registered emissions, the per-cycle cache of the strongest emission of each place, and
// perception (intensity less the steps, rounded halves to even, when positive).

#include "kernel/simulation_fixture.h"

using namespace worldtest;

namespace {

// Agents made by emitter() register copies of their stimuli under name and place, and the tests
// read them back through a place's perception or from the environment itself. The first request of
// a cycle gathers the strongest copy of each place into a cache, which answers until cycleCount
// changes. A test that alters emissions after such a request must therefore advance the cycle
// before it can feel the difference. The lists of registered copies show a change at once.
class WorldEnvironment : public TWorldTest {
protected:
    // The perceived copy of that name at (x, y), or none.
    static const TStimulus* perceivedAt(const TStimulusList& perceived, const std::string& name) {
        for (const auto& s : perceived) {
            if (s->name() == name) return s.get();
        }
        return nullptr;
    }
    static float felt(int32_t x, int32_t y, const std::string& name) {
        // The list owns the copies, so it has to outlive the pointer taken from it; only the
        // number leaves this method.
        TStimulusList perceived = simulation->placeAt(x, y)->perceivedStimuli();
        const TStimulus* s = perceivedAt(perceived, name);
        return s != nullptr ? s->intensity : -1.0F;  // -1: nothing of that name
    }
};

TEST_F(WorldEnvironment, AStimulusFadesByOneUnitPerStep) {
    buildWorld({"........"});
    emitter("odour", 5.0F, 1, 1);
    EXPECT_EQ(felt(1, 1, "odour"), 5.0F);
    EXPECT_EQ(felt(4, 1, "odour"), 2.0F);  // distance 3
    EXPECT_EQ(felt(5, 1, "odour"), 1.0F);
    EXPECT_EQ(felt(6, 1, "odour"), -1.0F);  // distance 5: nothing
    EXPECT_EQ(felt(8, 1, "odour"), -1.0F);
    EXPECT_EQ(simulation->placeAt(4, 1)->perceivedIntensity("odour"), 2.0F);
    // Where the perceived list has no entry, perceivedIntensity answers 0, and it does the same
    // for a name nobody emits.
    EXPECT_EQ(simulation->placeAt(7, 1)->perceivedIntensity("odour"), 0.0F);
    EXPECT_EQ(simulation->placeAt(7, 1)->perceivedIntensity("nothing"), 0.0F);
}

// The steps come off before the rounding: 2.5 one step away is 1.5 and feels like 2, whereas
// rounding first would give 2 - 1 = 1. Likewise 3.5 - 1 = 2.5 gives 2, and 1.5 - 1 = 0.5 gives 0,
// which is not felt.
TEST_F(WorldEnvironment, FeltIntensitiesRoundHalvesToEven) {
    const struct {
        float intensity;
        int32_t x;
        float expected;
    } cases[] = {{2.5F, 1, 2.0F}, {3.5F, 1, 4.0F}, {2.5F, 2, 2.0F}, {3.5F, 2, 2.0F}, {1.5F, 2, -1.0F}, {0.5F, 1, -1.0F}};
    for (const auto& c : cases) {
        buildWorld({"..."});
        emitter("odour", c.intensity, 1, 1);
        EXPECT_EQ(felt(c.x, 1, "odour"), c.expected) << c.intensity << " at distance " << c.x - 1;
    }
}

TEST_F(WorldEnvironment, OnlyTheStrongestEmissionOfAPlaceCounts) {
    buildWorld({"...."});
    TTestAgent* weak = emitter("food", 4.0F, 1, 1);
    TTestAgent* strong = emitter("food", 7.0F, 1, 1);
    // Only the stronger emission is felt, 7 - 1 = 6; the two are not added up.
    EXPECT_EQ(felt(2, 1, "food"), 6.0F);
    // Building the cache sorted the place's own list, strongest first.
    const TStimulusCopies& here = *simulation->placeAt(1, 1)->stimuliHere("food");
    ASSERT_EQ(here.size(), 2U);
    EXPECT_EQ(here[0].emitter, strong);
    EXPECT_EQ(here[1].emitter, weak);
    EXPECT_EQ(simulation->placeAt(1, 1)->livingEmittersHere("food"), (TAgentRefs{strong, weak}));
    const TStrongestList* cached = environment->strongestOf("food");
    ASSERT_NE(cached, nullptr);
    // The cache has one entry per place, while the place's own list keeps both copies.
    ASSERT_EQ(cached->entries.size(), 1U);
    EXPECT_EQ(cached->entries[0].emitter, strong);
}

TEST_F(WorldEnvironment, TheBestOfAllPlacesIsPerceivedAndTiesGoToTheFirstPlaceName) {
    buildWorld({"........."});
    emitter("odour", 6.0F, 3, 1);  // distance 2 from (1, 1): 4
    emitter("odour", 9.0F, 7, 1);  // distance 6: 3
    EXPECT_EQ(felt(1, 1, "odour"), 4.0F);
    EXPECT_EQ(simulation->placeAt(1, 1)->perceivedIntensity("odour"), 4.0F);

    buildWorld({"..........", "..........", "..........", "..........", ".........."});
    // West is emitted first and is the weaker at its source, but both arrive as 5: 9 - 4 and 10 -
    // 5. The names are compared as text, and '0' sorts before '@', so "10@5" wins.
    TTestAgent* west = emitter("odour", 9.0F, 1, 5);   // distance 4 from (5, 5): 5
    TTestAgent* east = emitter("odour", 10.0F, 10, 5);  // distance 5: 5
    TStimulusList perceived = simulation->placeAt(5, 5)->perceivedStimuli();
    const TStimulus* best = perceivedAt(perceived, "odour");
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(best->intensity, 5.0F);
    EXPECT_EQ(best->emitter, east);  // "10@5" comes before "1@5"
    EXPECT_NE(best->emitter, west);
    // The perceived copy names the place it was emitted at, not the one where it is felt.
    EXPECT_EQ(best->place, simulation->placeAt(10, 5));
    EXPECT_FALSE(best->isLive);
}

TEST_F(WorldEnvironment, PerceptionGivesOneCopyPerNameInNameOrder) {
    buildWorld({"..."});
    emitter("light", 3.0F, 1, 1);
    emitter("Brood", 2.0F, 2, 1);
    emitter("alarm", 1.0F, 3, 1);
    // At (2, 1) Brood loses nothing and light loses one step, so both are felt as 2, listed by
    // name and not in the order of emission.
    TStimulusList perceived = simulation->placeAt(2, 1)->perceivedStimuli();
    std::vector<std::string> names;
    for (const auto& s : perceived) names.push_back(s->name() + "=" + std::to_string(static_cast<int>(s->intensity)));
    EXPECT_EQ(names, (std::vector<std::string>{"Brood=2", "light=2"}));  // alarm: 1 - 1 = 0 is not felt
}

TEST_F(WorldEnvironment, EmittingTwiceKeepsOneCopyWithTheSecondIntensity) {
    buildWorld({"."});
    TTestAgent* agent = emitter("odour", 3.0F, 1, 1);
    TStimulus& own = *agent->externalStimuli[0];
    own.setIntensity(8.0F);
    // Emitting again replaces the copy already held for this emitter. The list read below is the
    // registry itself, so no new cycle is needed.
    simulation->placeAt(1, 1)->emitStimulus(own);
    const TStimulusCopies& list = *simulation->placeAt(1, 1)->stimuliHere("odour");
    ASSERT_EQ(list.size(), 1U);
    EXPECT_EQ(list[0].intensity, 8.0F);
    EXPECT_FALSE(list[0].isLive);
}

TEST_F(WorldEnvironment, TheCacheIsBuiltAtTheFirstRequestOfACycle) {
    buildWorld({"...."});
    // This request finds nothing, but it still fixes the cache for the cycle.
    EXPECT_EQ(felt(1, 1, "odour"), -1.0F);
    TTestAgent* late = emitter("odour", 5.0F, 1, 1);
    EXPECT_EQ(felt(1, 1, "odour"), -1.0F);  // emitted after this cycle's first request
    ++cycleCount;
    EXPECT_EQ(felt(1, 1, "odour"), 5.0F);

    // Leaving the nest hands the agent's ownership back; holding it here keeps the emitter alive
    // while the cache can still refer to it.
    TAgentPtr owned = late->setPlace(nullptr);
    EXPECT_EQ(felt(2, 1, "odour"), 4.0F);  // still this cycle's cache
    EXPECT_NE(environment->strongestOf("odour"), nullptr);
    ++cycleCount;
    EXPECT_EQ(environment->strongestOf("odour"), nullptr);
    EXPECT_EQ(simulation->placeAt(2, 1)->perceivedIntensity("odour"), 0.0F);
    // With its last emission gone the name itself is dropped from the registry, not left with an
    // empty list.
    EXPECT_TRUE(environment->emitted.empty());
}

TEST_F(WorldEnvironment, CopiesKeepTheIntensityTheyWereRegisteredWith) {
    buildWorld({".."});
    TTestAgent* agent = emitter("odour", 5.0F, 1, 1);
    // The rule changes but the registered copy does not: in the next cycle the agent's own
    // stimulus computes 9 while the place still gives off 5.
    agent->classDescriptor->stimuli.atKey("odour")->fixedValue = 9.0F;
    ++cycleCount;
    EXPECT_EQ(agent->externalStimuli[0]->currentIntensity(), 9.0F);
    EXPECT_EQ(felt(1, 1, "odour"), 5.0F);
    simulation->placeAt(1, 1)->emitAgentStimuli(*agent);  // a refresh of the emission
    // The request just above built this cycle's cache with 5, so the refreshed 9 shows only in the
    // next cycle.
    ++cycleCount;
    EXPECT_EQ(felt(1, 1, "odour"), 9.0F);
}

TEST_F(WorldEnvironment, AFreshListOfTheStrongestLeavesTheCacheAlone) {
    buildWorld({".........."});
    emitter("odour", 4.0F, 1, 1);
    TTestAgent* strong = emitter("odour", 6.0F, 1, 1);
    TTestAgent* far = emitter("odour", 2.0F, 10, 1);
    int32_t cacheCycle = environment->strongestCycle;
    // The list is computed straight from the registry, one entry per place in order of place name,
    // so the weaker emitter at 10@1 comes first. The cycle stamp of the cache stays as it was.
    std::vector<TStrongestEntry> fresh = environment->freshStrongestOf("odour");
    ASSERT_EQ(fresh.size(), 2U);
    EXPECT_EQ(fresh[0].emitter, far);  // "10@1" comes before "1@1"
    EXPECT_EQ(fresh[1].emitter, strong);
    EXPECT_EQ(fresh[1].intensity, 6.0F);
    EXPECT_EQ((*simulation->placeAt(1, 1)->stimuliHere("odour"))[0].emitter, strong);  // sorted in place
    EXPECT_EQ(environment->strongestCycle, cacheCycle);
    EXPECT_TRUE(environment->freshStrongestOf("nothing").empty());
}

TEST_F(WorldEnvironment, RemovingAPlaceForgetsWhatWasEmittedThere) {
    buildWorld({"..."});
    emitter("odour", 5.0F, 1, 1);
    emitter("food", 5.0F, 1, 1);
    emitter("odour", 5.0F, 3, 1);
    environment->removePlace(*simulation->placeAt(1, 1));
    EXPECT_EQ(environment->emitted.count("food"), 0U);
    // This must hold before the next line, where operator[] would insert an empty entry for a
    // missing name.
    ASSERT_EQ(environment->emitted.count("odour"), 1U);
    EXPECT_EQ(environment->emitted["odour"].size(), 1U);
    EXPECT_NE(environment->stimuliAt("odour", *simulation->placeAt(3, 1)), nullptr);
}

TEST_F(WorldEnvironment, TheFirstCacheIsBuiltInTheCycleTheEnvironmentIsCreated) {
    cycleCount = 0;
    // The starting stamp differs from the current cycle in both cases, 100 at cycle 0 and 0 at
    // cycle 100; an equal stamp would make the unbuilt cache look current.
    EXPECT_EQ(TEnvironment().strongestCycle, 100);
    cycleCount = 100;
    EXPECT_EQ(TEnvironment().strongestCycle, 0);
    cycleCount = 0;
}

TEST_F(WorldEnvironment, ALiveStimulusComputesItsIntensityOncePerCycle) {
    TClassDescriptor* cls = makeClass("Counter", "counter");
    TStimDescriptor* descriptor = addFixedStimulus(cls, "count", 2.0F);
    // A live stimulus is evaluated on construction, so it holds 2 before anyone asks for its
    // intensity.
    TStimulus live(descriptor, true, nullptr);
    EXPECT_EQ(live.intensity, 2.0F);
    descriptor->fixedValue = 3.0F;
    EXPECT_EQ(live.currentIntensity(), 2.0F);  // same cycle: not evaluated again
    ++cycleCount;
    EXPECT_EQ(live.currentIntensity(), 3.0F);
    EXPECT_EQ(live.stampCycle, cycleCount);
    // The copy is not live: it keeps 7 in the next cycle although the descriptor now gives 3.
    std::unique_ptr<TStimulus> frozen = live.copyWithIntensity(7.0F);
    ++cycleCount;
    EXPECT_EQ(frozen->currentIntensity(), 7.0F);
    EXPECT_EQ(frozen->name(), "count");
    // Made not live, a stimulus is not evaluated at all and starts at 0.
    TStimulus uncomputed(descriptor, false, nullptr);
    EXPECT_EQ(uncomputed.intensity, 0.0F);
}

}  // namespace
