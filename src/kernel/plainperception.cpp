#include "kernel/plainperception.h"

#include <algorithm>

#include "kernel/place.h"
#include "kernel/simulation.h"
#include "text/strutils.h"

void TPlainPerception::rebuildWhenStale() {
    // Taken once a cycle, and again when a place it may hold was destroyed; the environment's own cache is
    // left alone, for the queries that read it.
    if (built && builtCycle == cycleCount && builtEnvironment == environment->serial && builtForgets == environment->placesForgotten) return;
    // Every list of the cache goes; for every name in order and every place of it in order, the place's list
    // is sorted by decreasing intensity and a copy of its first stimulus is taken.
    cache.clear();
    environment->forEachEmission([this](const std::string& name, TPlace&, TStimulusCopies& list) {
        // The environment's copies are frozen: the intensity they hold is their current one.
        std::stable_sort(list.begin(), list.end(), [](const TStimulus& a, const TStimulus& b) { return a.intensity > b.intensity; });
        if (cache.empty() || cache.back().name != name) cache.push_back({name, {}});
        TStimulus& first = list.front();
        cache.back().entries.push_back({first.currentIntensity(), first.stampCycle, first.place, first.emitter, first.descriptor});
    });
    built = true;
    builtCycle = cycleCount;
    builtEnvironment = environment->serial;
    builtForgets = environment->placesForgotten;
}

const std::vector<int32_t>& TPlainPerception::tableOf(TPlace& place) {
    int32_t width = TSimulation::nestWidth();
    int32_t height = TSimulation::nestHeight();
    if (tablesSimulation != simulation.get() || tablesLayout != simulation->layoutVersion) {
        tables.clear();
        tablesSimulation = simulation.get();
        tablesLayout = simulation->layoutVersion;
    }
    if (tables.size() > 2048) {
        // The tables of the places read least recently make room (they are computed again when asked for).
        std::vector<int32_t> uses;
        for (const auto& [owner, kept] : tables) uses.push_back(kept.lastUse);
        std::nth_element(uses.begin(), uses.begin() + static_cast<std::ptrdiff_t>(uses.size() / 2), uses.end());
        int32_t median = uses[uses.size() / 2];
        std::erase_if(tables, [median](const auto& entry) { return entry.second.lastUse < median; });
    }
    auto [found, added] = tables.try_emplace(&place);
    found->second.lastUse = cycleCount;
    std::vector<int32_t>& table = found->second.entries;
    if (!added) return table;
    auto at = [height](const TPlace& p) { return static_cast<std::size_t>((p.x - 1) * height + (p.y - 1)); };
    // All entries 0; the frontier is the place's accessible neighbours in direction order, at distance 1.
    table.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    std::vector<uint8_t> inFrontier(table.size(), 0);
    std::vector<TPlace*> frontier;
    for (TAgentsPlace* neighbour : place.accessibleNeighbours) {
        if (neighbour != nullptr) frontier.push_back(neighbour);
    }
    int32_t d = 1;
    while (!frontier.empty()) {
        // The ring takes the frontier and its entries the distance; the next frontier is every accessible
        // neighbour of the ring whose entry is still 0, not queued yet, and not the place itself.
        std::vector<TPlace*> ring = frontier;
        for (TPlace* g : ring) table[at(*g)] = d;
        frontier.clear();
        for (TPlace* g : ring) {
            for (TAgentsPlace* r : g->accessibleNeighbours) {
                if (r == nullptr || table[at(*r)] != 0 || inFrontier[at(*r)] != 0 || r == &place) continue;
                inFrontier[at(*r)] = 1;
                frontier.push_back(r);
            }
        }
        ++d;
    }
    return table;
}

int32_t TPlainPerception::distance(TPlace& from, TPlace& to) {
    if (!simulation || !simulation->placesReady) return 0;  // no table has been computed yet
    if (&from == &to) return 0;
    if (from.isObstacle()) return tableOf(from)[static_cast<std::size_t>((to.x - 1) * TSimulation::nestHeight() + (to.y - 1))];
    if (to.isObstacle()) return 0;  // no table enters an obstacle
    // Between two places that are not obstacles the rings run alike both ways: the emitting place's table,
    // of which there are fewer, serves.
    return tableOf(to)[static_cast<std::size_t>((from.x - 1) * TSimulation::nestHeight() + (from.y - 1))];
}

namespace {

const TStrongestEntry& sameEntry(const TStrongestEntry& entry) { return entry; }

}  // namespace

TStimulusList TPlainPerception::perceivedStimuli(TPlace& place) {
    rebuildWhenStale();
    TStimulusList result;
    auto steps = [this, &place](TPlace& source) { return distance(place, source); };
    for (const TCachedName& cached : cache) {
        const TStrongestEntry* best = nullptr;
        double bestValue = plainPerception(cached.entries, sameEntry, steps, &best);
        if (best != nullptr) result.push_back(best->copyWithIntensity(static_cast<float>(bestValue)));
    }
    return result;
}

float TPlainPerception::perceivedIntensity(TPlace& place, std::string_view stimulusName) {
    rebuildWhenStale();
    auto steps = [this, &place](TPlace& source) { return distance(place, source); };
    for (const TCachedName& cached : cache) {
        if (compareText(cached.name, stimulusName) != 0) continue;
        const TStrongestEntry* best = nullptr;
        return static_cast<float>(plainPerception(cached.entries, sameEntry, steps, &best));
    }
    return 0.0F;
}
