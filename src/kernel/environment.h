#pragma once
// TEnvironment: the registry of emitted stimuli (for each stimulus name and place, one frozen copy per emitting
// agent) and the per-cycle cache of the strongest emission of each place. Names and place names are kept in
// ascending order without regard to case, so every walk over them runs in that order ("10@5" before "1@5").

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "kernel/stimulus.h"
#include "text/strutils.h"

class TPlace;

// Orders keys as the dictionaries do: ascending, without regard to case.
struct TTextLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return compareText(a, b) < 0; }
};

// place name -> the copies emitted there, one per emitter
using TPlaceEmissions = std::map<std::string, TStimulusList, TTextLess>;
// stimulus name -> its places
using TEmissions = std::map<std::string, TPlaceEmissions, TTextLess>;
// stimulus name -> one copy of the strongest emission of each place that emits it, in place-name order
using TStrongestCache = std::map<std::string, TStimulusList, TTextLess>;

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
    // Also drops the place from the cache: called when the place itself is destroyed.
    void forgetPlace(const TPlace& place);
    // The cache, rebuilt first when it was built for another cycle.
    const TStrongestCache& strongestSources();
    // The cached list of that name (rebuilding a stale cache first), or none.
    const TStimulusList* strongestOf(std::string_view stimulusName);
    // A new list, the caller's: for each place of the name, in order, its copies sorted by decreasing intensity
    // (the environment's own list is reordered) and a copy of the first appended.
    TStimulusList freshStrongestOf(std::string_view stimulusName);
    // The list emitted[name][place's name] itself, or none.
    TStimulusList* stimuliAt(std::string_view stimulusName, const TPlace& place);

    // Perception at a place: the strongest emission of each name less the steps to it, rounded (halves to
    // even), when positive.
    TStimulusList perceivedStimuliAt(TPlace& place);
    float perceivedIntensityAt(TPlace& place, std::string_view stimulusName);
};

extern std::unique_ptr<TEnvironment> environment;

// The steps from `perceiver` to `source` as the perceiver's distance table gives them. Between two places that
// are not obstacles the search is symmetric, so the table of the emitting place answers.
int32_t stepsBetween(TPlace& perceiver, TPlace& source);
