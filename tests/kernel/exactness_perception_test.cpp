// The engine's perception against the plain algorithms, place by place, on random nests (walls, diagonal
// gaps, closed rooms) with emitters whose intensities include halves, ties between places, crowds of weak
// emitters and names that differ in case only, while emitters come, go, move and change what they emit (to
// halves, nothing, negatives and values up to and beyond the levels followed).

#include <algorithm>
#include <random>

#include "kernel/plainperception.h"
#include "kernel/simulation_fixture.h"

using namespace worldtest;

namespace {

class ExactPerception : public TWorldTest {
protected:
    // A random nest of `width` x `height`, about a quarter of it obstacles, sometimes with a closed room.
    std::vector<std::string> randomNest(std::mt19937& random, int width, int height) {
        std::vector<std::string> rows(static_cast<std::size_t>(height), std::string(static_cast<std::size_t>(width), '.'));
        for (auto& row : rows) {
            for (char& c : row) c = random() % 4 == 0 ? '#' : '.';
        }
        if (width >= 6 && height >= 6 && random() % 2 == 0) {
            for (int i = 0; i < 5; ++i) {
                rows[0][static_cast<std::size_t>(i)] = '#';
                rows[4][static_cast<std::size_t>(i)] = '#';
                rows[static_cast<std::size_t>(i)][4] = '#';
            }
            for (int y = 1; y <= 3; ++y) {
                for (int x = 0; x <= 3; ++x) rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = x == 0 ? '#' : '.';
            }
        }
        return rows;
    }

    TAgentsPlace* randomOpenPlace(std::mt19937& random) {
        std::vector<TAgentsPlace*> open;
        for (int32_t x = 1; x <= displayManager.nestWidth; ++x) {
            for (int32_t y = 1; y <= displayManager.nestHeight; ++y) {
                if (!simulation->placeAt(x, y)->isObstacle()) open.push_back(simulation->placeAt(x, y));
            }
        }
        return open.empty() ? nullptr : open[random() % open.size()];
    }

    // From now on the emitter emits `value`: its descriptor's rule gives it and the stimulus is stamped with
    // the cycle, so that the value stands when it is emitted again, here or wherever the emitter goes next.
    static void changeEmission(TTestAgent& emitter, float value) {
        TStimulus& stimulus = *emitter.externalStimuli[0];
        stimulus.descriptor->fixedValue = value;
        stimulus.setIntensity(value);
        stimulus.stampCycle = cycleCount;
        if (emitter.place == nullptr) return;
        emitter.place->emitAgentStimuli(emitter);
        // The registry holds the new value: the change is really made.
        const TStimulusCopies* list = environment->stimuliAt(stimulus.name(), *emitter.place);
        ASSERT_NE(list, nullptr);
        auto held = std::find_if(list->begin(), list->end(), [&emitter](const TStimulus& copy) { return copy.emitter == &emitter; });
        ASSERT_NE(held, list->end());
        ASSERT_EQ(held->intensity, value) << stimulus.name() << " at " << emitter.place->name;
    }

    // Every place, obstacles too: the copies perceived (name, intensity, emitter, place, stamp) and the
    // intensity of every name.
    void expectSameEverywhere(TPlainPerception& reference, const std::vector<std::string>& names, const std::string& where) {
        for (int32_t x = 1; x <= displayManager.nestWidth; ++x) {
            for (int32_t y = 1; y <= displayManager.nestHeight; ++y) {
                TPlace& place = *simulation->placeAt(x, y);
                TStimulusList engine = place.perceivedStimuli();
                TStimulusList plain = reference.perceivedStimuli(place);
                ASSERT_EQ(engine.size(), plain.size()) << where << " at " << place.name;
                for (std::size_t i = 0; i < engine.size(); ++i) {
                    EXPECT_EQ(engine[i]->name(), plain[i]->name()) << where << " at " << place.name;
                    EXPECT_EQ(engine[i]->intensity, plain[i]->intensity) << where << " at " << place.name << " " << plain[i]->name();
                    EXPECT_EQ(engine[i]->emitter, plain[i]->emitter) << where << " at " << place.name << " " << plain[i]->name();
                    EXPECT_EQ(engine[i]->place, plain[i]->place) << where << " at " << place.name << " " << plain[i]->name();
                    EXPECT_EQ(engine[i]->descriptor, plain[i]->descriptor) << where << " at " << place.name;
                    EXPECT_EQ(engine[i]->stampCycle, plain[i]->stampCycle) << where << " at " << place.name;
                    EXPECT_FALSE(engine[i]->isLive);
                }
                for (const std::string& name : names) {
                    ASSERT_EQ(place.perceivedIntensity(name), reference.perceivedIntensity(place, name)) << where << " at " << place.name << " " << name;
                }
            }
        }
    }
};

TEST_F(ExactPerception, EveryPlaceFeelsWhatThePlainAlgorithmsGive) {
    std::mt19937 random(2026);
    const std::vector<std::string> names = {"odour", "Odour", "food", "alarm", "nothing"};
    const float intensities[] = {0.4F, 1.0F, 2.0F, 2.5F, 3.0F, 3.5F, 4.0F, 4.2F, 5.0F, 6.0F, 7.7F, 9.5F, 12.0F, 30.0F};
    // What an emitter may emit instead: the same, and nothing or less than nothing, the strongest value the
    // levels follow and values beyond it.
    std::vector<float> changes(std::begin(intensities), std::end(intensities));
    changes.insert(changes.end(), {-3.0F, -0.5F, 0.0F, 0.5F, 64.0F, 4095.0F, 5000.0F});
    for (int world = 0; world < 40; ++world) {
        int width = 3 + static_cast<int>(random() % 14);
        int height = 3 + static_cast<int>(random() % 12);
        buildWorld(randomNest(random, width, height));
        // Half of the worlds take only whole intensities, as the levels follow them; the others mix in halves.
        bool halves = world % 2 == 1;
        std::vector<TTestAgent*> emitters;
        std::vector<TAgentPtr> away;  // by emitter: its owner while it is out of the nest
        // A world in three also has a crowd of weak emitters, more than the places around any perceiver.
        bool crowd = world % 3 == 2;
        int count = static_cast<int>(random() % 16) + (crowd ? 40 : 0);
        for (int i = 0; i < count; ++i) {
            TAgentsPlace* at = randomOpenPlace(random);
            if (at == nullptr) break;
            const std::string& name = names[random() % 4];
            float value = crowd && i >= 8 ? 1.0F + static_cast<float>(random() % 4) : intensities[random() % std::size(intensities)];
            if (!halves) value = static_cast<float>(roundHalfEven(value) + 1.0);
            TClassDescriptor* cls = makeClass("E" + std::to_string(classes.size()), "emitter");
            addFixedStimulus(cls, name, value);
            emitters.push_back(placeNew(cls, at->x, at->y));
        }
        away.resize(emitters.size());
        // From cycle 1 on, where both take their cache at the first request of every cycle.
        ++cycleCount;
        TPlainPerception reference;
        for (int round = 0; round < 4; ++round) {
            std::string where = "world " + std::to_string(world) + " round " + std::to_string(round);
            expectSameEverywhere(reference, names, where);
            if (HasFatalFailure()) return;
            // Emissions change within the cycle (felt from the next one), then the cycle changes.
            for (std::size_t i = 0; i < emitters.size(); ++i) {
                TTestAgent* emitter = emitters[i];
                switch (random() % 5) {
                    case 0:
                        if (emitter->place != nullptr) away[i] = emitter->setPlace(nullptr);
                        break;
                    case 1:
                    case 2:
                        if (emitter->place != nullptr) {
                            if (TAgentsPlace* to = randomOpenPlace(random)) emitter->setPlace(to);
                        }
                        break;
                    case 3:
                        changeEmission(*emitter, changes[random() % changes.size()] + (halves ? 0.0F : 0.25F));
                        if (HasFatalFailure()) return;
                        break;
                    default:
                        // An emitter out of the nest comes back.
                        if (emitter->place == nullptr) {
                            if (TAgentsPlace* to = randomOpenPlace(random)) away[i] = emitter->setPlace(to, std::move(away[i]));
                        }
                        break;
                }
            }
            expectSameEverywhere(reference, names, where + " after the changes");
            if (HasFatalFailure()) return;
            ++cycleCount;
        }
    }
}

// Fields that change every other cycle keep the copy perceived at each place: the first emitter jumps between
// rows far apart and changes its strength, so rows that held values must be emptied; the first name in order
// leaves the nest and comes back, so the fields after it change places between those cycles.
TEST_F(ExactPerception, FieldsChangingEveryOtherCycleStayExact) {
    buildWorld(std::vector<std::string>(12, std::string(16, '.')));
    TTestAgent* jumping = emitter("food", 3.0F, 2, 2);
    emitter("food", 2.0F, 14, 11);
    emitter("odour", 4.0F, 8, 6);
    TTestAgent* leaving = emitter("alarm", 5.0F, 12, 3);
    TAgentPtr away;
    ++cycleCount;
    TPlainPerception reference;
    const std::vector<std::string> names = {"food", "alarm", "odour"};
    for (int cycle = 0; cycle < 16; ++cycle) {
        expectSameEverywhere(reference, names, "cycle " + std::to_string(cycle));
        if (HasFatalFailure()) return;
        if (cycle % 2 == 1) {
            jumping->setPlace(simulation->placeAt(2 + cycle % 5, cycle % 4 == 1 ? 11 : 2));
            changeEmission(*jumping, cycle % 4 == 1 ? 6.0F : 3.0F);
            if (HasFatalFailure()) return;
        }
        if (cycle % 6 == 2) away = leaving->setPlace(nullptr);
        if (cycle % 6 == 5) away = leaving->setPlace(simulation->placeAt(12, 3 + cycle % 7), std::move(away));
        ++cycleCount;
    }
}

}  // namespace
