#pragma once
// Perception and distances as the world is described, step by step and without shortcuts: the cache of the
// strongest emission of each place, rebuilt at the first request of a cycle by sorting every list of the
// registry; each place's distance table filled ring by ring over accessible neighbours; every perception the
// plain perception of the core (kernel/plainperception.h) over the whole cache with those tables. Installed
// in place of the environment's own perception, it gives the results the engine must reproduce exactly.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/environment.h"

class TReferencePerception : public TPerceptionEngine {
public:
    // `takesCacheOver`: installed in place of the engine's perception, it rebuilds the cache whenever the
    // environment's strongestCycle is not the current cycle and sets it, as the engine would; beside the
    // engine it keeps its own cycle and leaves the environment's alone.
    explicit TReferencePerception(bool takesCacheOver) : takesCacheOver(takesCacheOver) {}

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

    bool takesCacheOver;
    bool built = false;
    int32_t builtCycle = 0;
    std::vector<TCachedName> cache;
    struct TTable {
        std::vector<int32_t> entries;  // sized to the nest, [x - 1][y - 1]
        int32_t lastUse = 0;           // the cycle it was last read in
    };
    std::map<const TPlace*, TTable> tables;
    uint64_t tablesLayout = 0;
    const void* tablesSimulation = nullptr;
};

// The reference perception installed for the life of the object.
class TReferenceScope {
public:
    TReferenceScope() : perception(true) { TEnvironment::setPerceptionEngine(&perception); }
    ~TReferenceScope() { TEnvironment::setPerceptionEngine(nullptr); }
    TReferenceScope(const TReferenceScope&) = delete;
    TReferenceScope& operator=(const TReferenceScope&) = delete;

    TReferencePerception perception;
};
