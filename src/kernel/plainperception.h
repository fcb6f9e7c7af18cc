#pragma once
// How a stimulus fades with distance, stated plainly: the rule that the environment's fields (environment.h)
// reproduce exactly, on which the environment falls back where its fields cannot answer, and with which the
// tests compare the environment. TPlainPerception gives it a cache and distance tables of its own, computed
// step by step: the perception of the plain path (plainpath.h).
//
// A place feels an emission at another place as the emission's intensity less the steps between the two
// places (stepsBetween: the distance tables, diagonal steps counting one; 0 towards places no step reaches),
// rounded to the nearest whole number, halves to even. Of each name a place perceives the emission it feels
// most, when that is more than 0: of the strongest emission of each emitting place, taken in the text order of
// the places' names ("10@5" before "1@5"), the first that gives the largest value.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/environment.h"
#include "text/strutils.h"

// The value felt of an emission of that intensity, `steps` steps away.
inline double feltWithSteps(float intensity, int32_t steps) { return roundHalfEven(static_cast<double>(intensity) - steps); }

// The perception of one name at a place: `entryOf(item)` for the items of `items`, the strongest emission of
// each place of the name in place-name order; `steps(place)`, the steps from the perceiver to an emitting
// place. Returns the value felt, 0 when nothing is felt, and puts the entry perceived into `perceived` (left
// alone when nothing is felt).
template <class Items, class EntryOf, class Steps>
double plainPerception(const Items& items, EntryOf&& entryOf, Steps&& steps, const TStrongestEntry** perceived) {
    double best = 0.0;
    for (const auto& item : items) {
        const TStrongestEntry& entry = entryOf(item);
        // No place feels more of an emission than its rounded intensity: such an entry cannot do better.
        if (entry.rounded() <= best) continue;
        const double value = feltWithSteps(entry.intensity, steps(*entry.place));
        if (value > best) {
            best = value;
            *perceived = &entry;
        }
    }
    return best;
}

// Perception and distances as the world is described, step by step and without shortcuts: the cache of the
// strongest emission of each place, rebuilt at the first request of a cycle by sorting every list of the
// registry; each place's distance table filled ring by ring over accessible neighbours; every perception
// plainPerception over the whole cache with those tables. Installed in place of the environment's own
// perception (the plain path does so), it gives the results the environment's engine reproduces exactly.
class TPlainPerception : public TPerceptionEngine {
public:
    TPlainPerception() = default;

    TStimulusList perceivedStimuli(TPlace& place) override;
    float perceivedIntensity(TPlace& place, std::string_view stimulusName) override;

    // The entry of `from`'s distance table for the place `to`.
    int32_t distance(TPlace& from, TPlace& to);

private:
    struct TCachedName {
        std::string name;
        std::vector<TStrongestEntry> entries;
    };
    void rebuildWhenStale();
    const std::vector<int32_t>& tableOf(TPlace& place);

    bool built = false;
    int32_t builtCycle = 0;
    uint64_t builtEnvironment = 0;  // the serial of the environment it was taken in
    uint64_t builtForgets = 0;
    std::vector<TCachedName> cache;
    struct TTable {
        std::vector<int32_t> entries;  // sized to the nest, [x - 1][y - 1]
        int32_t lastUse = 0;           // the cycle it was last read in
    };
    std::map<const TPlace*, TTable> tables;
    uint64_t tablesLayout = 0;
    const void* tablesSimulation = nullptr;
};
