// The cache: the strongest copy of each emitting place, taken at the first request of a cycle.

#include <algorithm>
#include <cmath>

#include "kernel/environmentparts.h"

namespace {

// sortStrongestFirst of two copies or more.
bool sortSeveralStrongestFirst(TStimulusCopies& list) {
    bool settled = std::none_of(list.begin(), list.end(), [](const TStimulus& s) { return std::isnan(s.intensity); });
    // The registry holds frozen copies only: their current intensity is the one they hold.
    auto stronger = [](const TStimulus& a, const TStimulus& b) { return a.intensity > b.intensity; };
    if (settled) {
        // A list sorted at the last cache mostly still is, or lacks only its last copy (one appended, or the
        // last one refreshed): a crowded place, such as a pile of food, then costs a pass instead of a sort. A
        // stable sort leaves a sorted list as it stands, and puts the last copy after every copy at least as
        // strong and before the first weaker one.
        const auto sortedEnd = std::is_sorted_until(list.begin(), list.end(), stronger);
        if (sortedEnd == list.end()) return true;
        if (sortedEnd + 1 == list.end()) {
            std::rotate(std::upper_bound(list.begin(), sortedEnd, list.back(), stronger), sortedEnd, list.end());
            return true;
        }
    }
    if (!settled || list.size() > 16) {
        std::stable_sort(list.begin(), list.end(), stronger);
        return settled;
    }
    // Without NaN the order is strict, and the few copies of a place are sorted in place, stably.
    for (auto next = list.begin() + 1; next != list.end(); ++next) {
        for (auto at = next; at != list.begin() && stronger(*at, *(at - 1)); --at) std::iter_swap(at, at - 1);
    }
    return true;
}

// Sorts a place's copies by decreasing intensity, keeping the order of equal ones; true when none is NaN.
// Most places hold one copy, sorted as it stands.
inline bool sortStrongestFirst(TStimulusCopies& list) {
    if (list.size() > 1) [[unlikely]] return sortSeveralStrongestFirst(list);
    return list.empty() || !std::isnan(list.front().intensity);
}

TStrongestEntry entryOf(TStimulus& first) {
    return {first.currentIntensity(), first.stampCycle, first.place, first.emitter, first.descriptor};
}

}  // namespace

void TEnvironment::refresh() {
    perceptionStepsMade = false;
    // Only the lists changed since the last cache are sorted again: the others are sorted already. A list
    // holding a NaN has no settled order and is sorted at every cache, as all lists once were.
    std::vector<std::pair<TNameEmissions*, int32_t>> unsettled;
    ++refreshes;
    for (int32_t id : changedNames) {
        TNameEmissions& emissions = *names[static_cast<std::size_t>(id)];
        bool fieldChanged = false;
        for (int32_t cell : emissions.changed) {
            auto index = static_cast<std::size_t>(cell);
            emissions.isChanged[index] = 0;
            TStimulusCopies& list = emissions.lists[index];
            int32_t& slot = emissions.sourceSlot[index];
            if (list.empty()) {
                if (slot >= 0) {
                    // The last emitting place takes the slot of the one that goes.
                    int32_t last = emissions.sources.back();
                    emissions.sources[static_cast<std::size_t>(slot)] = last;
                    emissions.strongest[static_cast<std::size_t>(slot)] = emissions.strongest.back();
                    emissions.sourceSlot[static_cast<std::size_t>(last)] = slot;
                    emissions.sources.pop_back();
                    emissions.strongest.pop_back();
                    slot = -1;
                    fieldChanged = true;
                }
                continue;
            }
            if (!sortStrongestFirst(list)) unsettled.emplace_back(&emissions, cell);
            TStrongestEntry taken = entryOf(list.front());
            if (slot < 0) {
                slot = static_cast<int32_t>(emissions.sources.size());
                emissions.sources.push_back(cell);
                emissions.strongest.push_back(taken);
                fieldChanged = true;
                continue;
            }
            // The field depends on the emitting places and their intensities only.
            TStrongestEntry& entry = emissions.strongest[static_cast<std::size_t>(slot)];
            if (!(taken.intensity == entry.intensity)) fieldChanged = true;
            entry = taken;
        }
        emissions.changed.clear();
        emissions.cacheName = emissions.name;
        if (fieldChanged) {
            emissions.fieldStale = true;
            emissions.sortedSources = false;
            emissions.previousChange = emissions.lastChange;
            emissions.lastChange = refreshes;
        }
    }
    changedNames.clear();
    for (auto [emissions, cell] : unsettled) listChanged(*emissions, cell);
    strongestCycle = cycleCount;
}

void TEnvironment::sortByPlaceName(TNameEmissions& emissions) {
    if (emissions.sortedSources) return;
    const std::vector<int32_t>& rank = placeNameOrder().rankOfCell;
    emissions.byPlaceName = emissions.sources;
    std::sort(emissions.byPlaceName.begin(), emissions.byPlaceName.end(),
              [&rank](int32_t a, int32_t b) { return rank[static_cast<std::size_t>(a)] < rank[static_cast<std::size_t>(b)]; });
    emissions.sortedSources = true;
}

void TEnvironment::materializeCache() {
    if (cacheListMade && cacheListRefresh == refreshes) return;
    strongest.clear();
    for (int32_t id : nameOrder) {
        TNameEmissions& emissions = *names[static_cast<std::size_t>(id)];
        if (emissions.sources.empty()) continue;
        sortByPlaceName(emissions);
        TStrongestList& list = strongest.emplace_back();
        list.name = emissions.cacheName;
        for (int32_t cell : emissions.byPlaceName) list.entries.push_back(emissions.entryAt(cell));
    }
    cacheListMade = true;
    cacheListRefresh = refreshes;
}

const TStrongestCache& TEnvironment::strongestSources() {
    prepare();
    materializeCache();
    return strongest;
}

const TStrongestList* TEnvironment::strongestOf(std::string_view stimulusName) {
    const TStrongestCache& cache = strongestSources();
    auto found = std::lower_bound(cache.begin(), cache.end(), stimulusName,
                                  [](const TStrongestList& list, std::string_view name) { return compareText(list.name, name) < 0; });
    if (found == cache.end() || compareText(found->name, stimulusName) != 0) return nullptr;
    return &*found;
}

std::vector<TStrongestEntry> TEnvironment::freshStrongestOf(std::string_view stimulusName) {
    std::vector<TStrongestEntry> entries;
    TNameEmissions* emissions = nameEmissions(knownStimulusNameId(stimulusName));
    if (emissions == nullptr || emissions->places == 0) return entries;
    for (int32_t rank = 0; rank < placeCount; ++rank) {
        TStimulusCopies& list = emissions->lists[static_cast<std::size_t>(cellAtPlaceNameRank(rank))];
        if (list.empty()) continue;
        sortStrongestFirst(list);
        entries.push_back(entryOf(list.front()));
    }
    return entries;
}
