#pragma once
// TEnvironment: the registry of emitted stimuli (for each stimulus name and place, one frozen copy per emitting
// agent) and the per-cycle cache of the strongest emission of each place. Names and place names are kept in
// ascending order without regard to case, so every walk over them runs in that order ("10@5" before "1@5").

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/stimulus.h"
#include "text/strutils.h"

class TAgent;
class TPlace;
class TStimDescriptor;

// Orders keys as the dictionaries do: ascending, without regard to case.
struct TTextLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return compareText(a, b) < 0; }
};

// place name -> the copies emitted there, one per emitter
using TPlaceEmissions = std::map<std::string, TStimulusList, TTextLess>;
// stimulus name -> its places
using TEmissions = std::map<std::string, TPlaceEmissions, TTextLess>;
// The strongest emission of one place for one name, as the cache holds it: the frozen values of a copy.
struct TStrongestEntry {
    float intensity = 0.0F;
    double rounded = 0.0;  // the intensity rounded: no place feels more of it
    TPlace* place = nullptr;
    TAgent* emitter = nullptr;
    TStimDescriptor* descriptor = nullptr;
    int32_t stampCycle = 0;
    // A stimulus copy of the entry with the given intensity.
    std::unique_ptr<TStimulus> copyWithIntensity(float value) const;
};
// One name of the cache: the strongest emission of each place that emits it, in place-name order.
struct TStrongestList {
    std::string name;
    std::vector<TStrongestEntry> entries;
};
// The cache, in name order.
using TStrongestCache = std::vector<TStrongestList>;

class TEnvironment {
public:
    // Empty; the cycle of the cache differs from the current one (100 at cycle 0, else 0).
    TEnvironment();

    TEmissions emitted;
    TStrongestCache strongest;
    int32_t strongestCycle = 0;

    // Registers the stimulus at its place: refreshes the intensity of the emitter's copy there, or appends a copy.
    void emit(TStimulus& stimulus);
    // Removes and destroys, at the place, the copy of the stimulus's name from the same emitter; empty lists and
    // names disappear.
    void withdraw(const TStimulus& stimulus, const TPlace& place);
    // Forgets everything emitted at the place.
    void removePlace(const TPlace& place);
    // removePlace, and the cache is built again at its next request: called when the place itself is destroyed.
    void forgetPlace(const TPlace& place);
    // The cache, rebuilt first when it was built for another cycle.
    const TStrongestCache& strongestSources();
    // The cached list of that name (rebuilding a stale cache first), or none.
    const TStrongestList* strongestOf(std::string_view stimulusName);
    // A new list: for each place of the name, in order, its copies sorted by decreasing intensity (the
    // environment's own list is reordered) and the first of them.
    std::vector<TStrongestEntry> freshStrongestOf(std::string_view stimulusName);
    // The list emitted[name][place's name] itself, or none.
    TStimulusList* stimuliAt(std::string_view stimulusName, const TPlace& place);

    // Perception at a place: the strongest emission of each name less the steps to it, rounded (halves to
    // even), when positive.
    TStimulusList perceivedStimuliAt(TPlace& place);
    float perceivedIntensityAt(TPlace& place, std::string_view stimulusName);

private:
    void fillStrongest(TPlaceEmissions& places, std::vector<TStrongestEntry>& entries);
};

extern std::unique_ptr<TEnvironment> environment;

// The steps from `perceiver` to `source` as the perceiver's distance table gives them. Between two places that
// are not obstacles the search is symmetric, so the emitting place's table answers as well: the perceiver's is
// read when it has one, else the source's (only emitting places then need tables).
int32_t stepsBetween(TPlace& perceiver, TPlace& source);
