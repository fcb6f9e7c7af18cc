#include "kernel/environment.h"

#include <algorithm>
#include <limits>

#include "kernel/place.h"

std::unique_ptr<TEnvironment> environment;

std::unique_ptr<TStimulus> TStrongestEntry::copyWithIntensity(float value) const {
    auto stimulus = std::make_unique<TStimulus>(descriptor, false, emitter);
    stimulus->stampCycle = stampCycle;
    stimulus->intensity = value;
    stimulus->place = place;
    stimulus->isLive = false;
    return stimulus;
}

TEnvironment::TEnvironment() : strongestCycle(cycleCount == 0 ? 100 : 0) {}

void TEnvironment::emit(TStimulus& stimulus) {
    TStimulusList& list = emitted[stimulus.name()][stimulus.place->name];
    for (auto& held : list) {
        if (held->emitter == stimulus.emitter) {
            held->intensity = stimulus.currentIntensity();
            return;
        }
    }
    list.push_back(stimulus.copy());
}

void TEnvironment::withdraw(const TStimulus& stimulus, const TPlace& place) {
    auto names = emitted.find(stimulus.name());
    if (names == emitted.end()) return;
    auto places = names->second.find(place.name);
    if (places == names->second.end()) return;
    TStimulusList& list = places->second;
    auto held = std::find_if(list.begin(), list.end(), [&](const auto& s) { return s->emitter == stimulus.emitter; });
    if (held == list.end()) return;
    list.erase(held);
    if (!list.empty()) return;
    names->second.erase(places);
    if (names->second.empty()) emitted.erase(names);
}

void TEnvironment::removePlace(const TPlace& place) {
    for (auto names = emitted.begin(); names != emitted.end();) {
        names->second.erase(place.name);
        if (names->second.empty()) {
            names = emitted.erase(names);
        } else {
            ++names;
        }
    }
}

void TEnvironment::forgetPlace(const TPlace& place) {
    removePlace(place);
    // The cache may hold the place: it is built again at the next request.
    strongestCycle = std::numeric_limits<int32_t>::min();
}

void TEnvironment::fillStrongest(TPlaceEmissions& places, std::vector<TStrongestEntry>& entries) {
    entries.clear();
    for (auto& [placeName, list] : places) {
        if (list.empty()) continue;
        if (list.size() > 1) {
            std::stable_sort(list.begin(), list.end(),
                             [](const auto& a, const auto& b) { return a->currentIntensity() > b->currentIntensity(); });
        }
        TStimulus& first = *list.front();
        float intensity = first.currentIntensity();
        entries.push_back({intensity, roundHalfEven(intensity), first.place, first.emitter, first.descriptor, first.stampCycle});
    }
}

const TStrongestCache& TEnvironment::strongestSources() {
    if (strongestCycle != cycleCount) {
        // The lists are refilled in place, so that a cycle's rebuild reuses the storage of the previous one.
        strongest.resize(emitted.size());
        std::size_t i = 0;
        for (auto& [name, places] : emitted) {
            strongest[i].name = name;
            fillStrongest(places, strongest[i].entries);
            ++i;
        }
        strongestCycle = cycleCount;
    }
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
    auto names = emitted.find(stimulusName);
    if (names != emitted.end()) fillStrongest(names->second, entries);
    return entries;
}

TStimulusList* TEnvironment::stimuliAt(std::string_view stimulusName, const TPlace& place) {
    auto names = emitted.find(stimulusName);
    if (names == emitted.end()) return nullptr;
    auto places = names->second.find(place.name);
    if (places == names->second.end()) return nullptr;
    return &places->second;
}

namespace {

// The intensity of an entry felt at a place: less the steps, rounded (halves to even).
double feltAt(TPlace& perceiver, const TStrongestEntry& entry) {
    return roundHalfEven(static_cast<double>(entry.intensity) - stepsBetween(perceiver, *entry.place));
}

}  // namespace

TStimulusList TEnvironment::perceivedStimuliAt(TPlace& place) {
    TStimulusList result;
    for (const TStrongestList& list : strongestSources()) {
        const TStrongestEntry* best = nullptr;
        double bestValue = 0.0;
        for (const TStrongestEntry& entry : list.entries) {
            if (entry.rounded <= bestValue) continue;  // felt at most at its own place's value: no better
            double v = feltAt(place, entry);
            if (v > bestValue) {
                best = &entry;
                bestValue = v;
            }
        }
        if (best != nullptr) result.push_back(best->copyWithIntensity(static_cast<float>(bestValue)));
    }
    return result;
}

float TEnvironment::perceivedIntensityAt(TPlace& place, std::string_view stimulusName) {
    const TStrongestList* list = strongestOf(stimulusName);
    if (list == nullptr) return 0.0F;
    double result = 0.0;
    for (const TStrongestEntry& entry : list->entries) {
        if (entry.rounded > result) result = std::max(result, feltAt(place, entry));
    }
    return static_cast<float>(result);
}

int32_t stepsBetween(TPlace& perceiver, TPlace& source) {
    if (&perceiver == &source) return 0;
    if (perceiver.isObstacle()) return perceiver.distanceTo(source.x, source.y);
    if (source.isObstacle()) return 0;
    // Either table answers; the perceiver's, when it has one, is read many times in a row.
    if (perceiver.hasDistances()) return perceiver.distanceTo(source.x, source.y);
    return source.distanceTo(perceiver.x, perceiver.y);
}
