/*
 * Chains splitmix64 so that study seed and point are mixed before the next number is XORed in;
 * plain XOR would give point 1, replicate 2 the seed of point 2, replicate 1.
 */
#include "batch/seeds.h"

uint64_t splitmix64(uint64_t x) {
    uint64_t z = x + 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

uint64_t runSeed(uint64_t studySeed, int64_t point, int64_t replicate, bool crn) {
    const uint64_t p = crn ? 0 : static_cast<uint64_t>(point);
    return splitmix64(splitmix64(splitmix64(studySeed) ^ p) ^ static_cast<uint64_t>(replicate)) >> 11;
}
