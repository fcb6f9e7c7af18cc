// Fields of perception that change at every cycle, against the plain algorithms: strong emissions whose
// values need many binary digits, up to the largest the levels follow and beyond, in open and walled nests;
// and places holding many copies of one name, whose strongest copy is the first of the strongest.

#include <algorithm>
#include <functional>
#include <random>

#include "kernel/plainperception.h"
#include "kernel/simulation_fixture.h"

using namespace worldtest;

namespace {

class PerceptionField : public TWorldTest {
protected:
    // The agent emits `value` from now on: its stimulus is stamped with the cycle, so that the value stands.
    static void emitAt(TTestAgent& agent, float value) {
        TStimulus& stimulus = *agent.externalStimuli[0];
        stimulus.descriptor->fixedValue = value;
        stimulus.setIntensity(value);
        stimulus.stampCycle = cycleCount;
        agent.place->emitAgentStimuli(agent);
    }

    // Every place: the copies perceived and the intensity of each name, as the plain algorithms give them.
    // Both sort the lists of the registry at their first request of a cycle, and whichever comes second
    // finds them sorted: `referenceFirst` lets the engine sort them after the plain algorithms.
    void expectSameEverywhere(TPlainPerception& reference, const std::vector<std::string>& names, const std::string& where,
                              bool referenceFirst = false) {
        for (int32_t x = 1; x <= displayManager.nestWidth; ++x) {
            for (int32_t y = 1; y <= displayManager.nestHeight; ++y) {
                TPlace& place = *simulation->placeAt(x, y);
                TStimulusList plain;
                if (referenceFirst) plain = reference.perceivedStimuli(place);
                TStimulusList engine = place.perceivedStimuli();
                if (!referenceFirst) plain = reference.perceivedStimuli(place);
                ASSERT_EQ(engine.size(), plain.size()) << where << " at " << place.name;
                for (std::size_t i = 0; i < engine.size(); ++i) {
                    ASSERT_EQ(engine[i]->name(), plain[i]->name()) << where << " at " << place.name;
                    ASSERT_EQ(engine[i]->intensity, plain[i]->intensity) << where << " at " << place.name << " " << plain[i]->name();
                    ASSERT_EQ(engine[i]->emitter, plain[i]->emitter) << where << " at " << place.name << " " << plain[i]->name();
                    ASSERT_EQ(engine[i]->place, plain[i]->place) << where << " at " << place.name << " " << plain[i]->name();
                }
                for (const std::string& name : names) {
                    ASSERT_EQ(place.perceivedIntensity(name), reference.perceivedIntensity(place, name)) << where << " at " << place.name << " " << name;
                }
            }
        }
    }
};

std::vector<std::string> openNest(int width, int height) {
    return std::vector<std::string>(static_cast<std::size_t>(height), std::string(static_cast<std::size_t>(width), '.'));
}

// Walls across the nest with one gap each, at alternate ends: the steps between two places wind far.
std::vector<std::string> windingNest(int width, int height) {
    std::vector<std::string> rows = openNest(width, height);
    for (int y = 1; y < height; y += 2) {
        rows[static_cast<std::size_t>(y)] = std::string(static_cast<std::size_t>(width), '#');
        rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(y % 4 == 1 ? width - 1 : 0)] = '.';
    }
    return rows;
}

TEST_F(PerceptionField, StrongEmissionsChangingEveryCycleAreFeltAsThePlainAlgorithmsGive) {
    struct TCase {
        const char* label;
        std::vector<std::string> nest;
        std::vector<float> strengths;  // the strongest emitter's, one per cycle
    };
    const TCase cases[] = {
        {"open, about a hundred levels", openNest(30, 20), {63.0F, 64.0F, 65.0F, 127.0F, 128.0F, 129.0F}},
        {"open, the most levels followed", openNest(30, 20), {4095.0F, 4096.0F, 4000.0F, 2048.0F, 2047.0F, 4096.0F}},
        {"open, beyond the levels", openNest(30, 20), {4096.0F, 4097.0F, 5000.0F, 4096.0F, 4098.0F, 4095.0F}},
        {"winding", windingNest(21, 17), {200.0F, 201.0F, 255.0F, 256.0F, 257.0F, 511.0F}},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.label);
        buildWorld(test.nest);
        std::mt19937 random(7);
        auto openPlace = [&random]() {
            for (;;) {
                auto x = static_cast<int32_t>(1 + random() % static_cast<uint32_t>(displayManager.nestWidth));
                auto y = static_cast<int32_t>(1 + random() % static_cast<uint32_t>(displayManager.nestHeight));
                if (!simulation->placeAt(x, y)->isObstacle()) return simulation->placeAt(x, y);
            }
        };
        TAgentsPlace* first = openPlace();
        TTestAgent* strongest = emitter("odour", test.strengths[0], first->x, first->y);
        std::vector<TTestAgent*> others;
        for (int i = 0; i < 12; ++i) {
            TAgentsPlace* at = openPlace();
            others.push_back(emitter(i % 3 == 0 ? "alarm" : "odour", static_cast<float>(20 + random() % 200), at->x, at->y));
        }
        ++cycleCount;
        TPlainPerception reference;
        for (std::size_t round = 0; round < test.strengths.size(); ++round) {
            // The emissions change at every cycle: from the second on, the field is built for that cycle alone.
            emitAt(*strongest, test.strengths[round]);
            for (TTestAgent* other : others) {
                if (random() % 2 == 0) emitAt(*other, static_cast<float>(20 + random() % 200));
            }
            ++cycleCount;
            expectSameEverywhere(reference, {"odour", "alarm"}, "round " + std::to_string(round));
            if (HasFatalFailure()) return;
        }
    }
}

TEST_F(PerceptionField, APlaceOfManyCopiesGivesItsFirstStrongestCopy) {
    // Two places emit the name through crowds of emitters, more and fewer than a place usually holds, with
    // ties within each crowd and between the two places.
    buildWorld(openNest(12, 8));
    std::vector<TTestAgent*> crowd;
    for (int i = 0; i < 20; ++i) crowd.push_back(emitter("brood", static_cast<float>(3 + i % 4), 3, 4));
    for (int i = 0; i < 5; ++i) crowd.push_back(emitter("brood", static_cast<float>(6 - i % 2), 9, 4));
    std::mt19937 random(11);
    ++cycleCount;
    TPlainPerception reference;
    for (int round = 0; round < 8; ++round) {
        // At each place the strongest copy weakens and two others become the strongest, equal.
        for (TAgentsPlace* at : {simulation->placeAt(3, 4), simulation->placeAt(9, 4)}) {
            const TStimulusCopies& list = *environment->stimuliAt("brood", *at);
            std::vector<TTestAgent*> emitters;
            for (const TStimulus& copy : list) emitters.push_back(static_cast<TTestAgent*>(copy.emitter));
            emitAt(*emitters[0], 4.0F);
            emitAt(*emitters[1 + random() % (emitters.size() - 1)], 7.0F);
            emitAt(*emitters[1 + random() % (emitters.size() - 1)], 7.0F);
        }
        ++cycleCount;
        expectSameEverywhere(reference, {"brood"}, "round " + std::to_string(round), round % 2 == 1);
        if (HasFatalFailure()) return;
        for (TAgentsPlace* at : {simulation->placeAt(3, 4), simulation->placeAt(9, 4)}) {
            // The place's own list is sorted strongest first.
            const TStimulusCopies& list = *environment->stimuliAt("brood", *at);
            for (std::size_t i = 1; i < list.size(); ++i) {
                ASSERT_GE(list[i - 1].intensity, list[i].intensity) << "round " << round << " at " << at->name;
            }
        }
    }
}

TEST_F(PerceptionField, ACrowdedPlaceIsOrderedAsAStableSortOfItsListOrdersIt) {
    // A place of forty copies with ties, changed between two caches in the ways a crowd changes: each cache
    // must leave the list as a stable sort by decreasing intensity of the list as it stood before.
    buildWorld(openNest(6, 4));
    for (int i = 0; i < 40; ++i) emitter("brood", static_cast<float>(3 + i % 3), 3, 2);
    const TAgentsPlace& at = *simulation->placeAt(3, 2);
    auto listed = [&at] {
        std::vector<std::pair<float, TAgent*>> copies;
        for (const TStimulus& copy : *environment->stimuliAt("brood", at)) copies.emplace_back(copy.intensity, copy.emitter);
        return copies;
    };
    auto atPosition = [&listed](std::size_t i) { return static_cast<TTestAgent*>(listed()[i].second); };
    std::vector<TAgentPtr> gone;
    const struct {
        const char* change;
        std::function<void()> make;
    } rounds[] = {
        {"none since the copies were made", [] {}},
        {"nothing", [] {}},
        {"a copy withdrawn", [&] { gone.push_back(atPosition(7)->setPlace(nullptr)); }},
        {"a copy appended with a tie", [&] { emitter("brood", 4.0F, 3, 2); }},
        {"a copy appended, the strongest", [&] { emitter("brood", 9.0F, 3, 2); }},
        {"a copy appended, the weakest", [&] { emitter("brood", 1.0F, 3, 2); }},
        {"the last copy made the strongest", [&] { emitAt(*atPosition(listed().size() - 1), 9.0F); }},
        {"the last copy made weaker", [&] { emitAt(*atPosition(listed().size() - 1), 2.0F); }},
        {"a copy in the middle made stronger", [&] { emitAt(*atPosition(20), 8.0F); }},
        {"the first copy made weaker", [&] { emitAt(*atPosition(0), 3.0F); }},
        {"several at once", [&] {
             gone.push_back(atPosition(3)->setPlace(nullptr));
             emitAt(*atPosition(10), 5.0F);
             emitter("brood", 5.0F, 3, 2);
         }},
    };
    for (const auto& round : rounds) {
        ++cycleCount;
        round.make();
        auto expected = listed();
        std::stable_sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        environment->strongestSources();
        EXPECT_EQ(listed(), expected) << round.change;
    }
}

}  // namespace
