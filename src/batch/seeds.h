#pragma once
// The seeds of a study's runs and the random numbers of its designs: splitmix64, a fixed function, so that a
// study gives the same seeds and the same points on every machine.

#include <cstdint>

// The splitmix64 step: the state advanced by 0x9E3779B97F4A7C15 and mixed.
uint64_t splitmix64(uint64_t x);

// The seed of a run: splitmix64(splitmix64(splitmix64(studySeed) ^ p) ^ replicate) >> 11, with p the point (from
// 1), or 0 with common random numbers (`crn`), so that replicate r then has the same seed at every point. The
// top 53 bits: every seed is exact as a double, as R reads the tables.
uint64_t runSeed(uint64_t studySeed, int64_t point, int64_t replicate, bool crn);

// A stream of uniform numbers in [0, 1) from splitmix64, for the designs.
class TSplitMix {
public:
    explicit TSplitMix(uint64_t seed) : state(seed) {}
    uint64_t next() {
        const uint64_t value = splitmix64(state);
        state += 0x9E3779B97F4A7C15ULL;
        return value;
    }
    double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    // A whole number from 0 to n - 1 (n above 0).
    uint64_t below(uint64_t n) { return static_cast<uint64_t>(uniform() * static_cast<double>(n)); }

private:
    uint64_t state;
};
