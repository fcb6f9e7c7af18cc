#pragma once
// TStimulus: one stimulus carried by an agent (a live stimulus, whose intensity follows its descriptor's rule)
// or a frozen copy of one (held by the environment, by the perception cache and by a perceiving agent).

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/smallvector.h"
#include "text/strutils.h"

class TAgent;
class TPlace;
class TStimDescriptor;

class TStimulus final {
public:
    // With `compute`, the intensity starts at the descriptor's start value; the stamp is the current cycle.
    TStimulus(TStimDescriptor* descriptor, bool compute, TAgent* emitter);

    int32_t stampCycle = 0;                // cycleCount when `intensity` was last computed
    float intensity = 0.0F;
    TPlace* place = nullptr;               // where the stimulus is emitted; none until it is emitted
    TAgent* emitter = nullptr;             // the agent that carries and emits it
    TStimDescriptor* descriptor = nullptr;  // name and intensity rule
    bool isLive = true;                    // false for a copy: its intensity is frozen

    // A copy with the same descriptor, emitter, stamp, intensity and place, not live.
    std::unique_ptr<TStimulus> copy() const;
    std::unique_ptr<TStimulus> copyWithIntensity(float value) const;
    // A copy's intensity; for a live stimulus the rule's value, evaluated at most once per cycle.
    float currentIntensity() {
        if (isLive && stampCycle != cycleCount) takeNextValue();
        return intensity;
    }

    const std::string& name() const;
    void setIntensity(float value) { intensity = value; }

private:
    // The rule's value for this cycle, stamped.
    void takeNextValue();
};

// The number of a stimulus name, the same for every spelling that differs in case only. A name is numbered
// the first time it is asked for, and keeps its number for the life of the program.
int32_t stimulusNameId(std::string_view name);
// The number of a name numbered already, or -1.
int32_t knownStimulusNameId(std::string_view name);
// The name of a number, as first spelled.
const std::string& stimulusNameText(int32_t nameId);

namespace spelling {

// Whether the bytes of a Word at p and q are the same.
template <class Word>
inline bool sameWord(const char* p, const char* q) {
    Word x = 0;
    Word y = 0;
    std::memcpy(&x, p, sizeof(Word));
    std::memcpy(&y, q, sizeof(Word));
    return x == y;
}

}  // namespace spelling

// Whether two names are spelled alike, byte for byte (names are short: compared in line, eight bytes at a
// time, then four, two and one).
[[gnu::always_inline]] inline bool sameSpelling(std::string_view a, std::string_view b) {
    std::size_t n = a.size();
    if (n != b.size()) return false;
    const char* p = a.data();
    const char* q = b.data();
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        if (!spelling::sameWord<uint64_t>(p + i, q + i)) return false;
    }
    if (i + 4 <= n) {
        if (!spelling::sameWord<uint32_t>(p + i, q + i)) return false;
        i += 4;
    }
    if (i + 2 <= n) {
        if (!spelling::sameWord<uint16_t>(p + i, q + i)) return false;
        i += 2;
    }
    return i == n || p[i] == q[i];
}

// An ordered list of stimuli that owns them.
using TStimulusList = std::vector<std::unique_ptr<TStimulus>>;
// An ordered list of frozen copies held side by side (the emissions at a place).
using TStimulusCopies = std::vector<TStimulus>;
// The copies of one perception, one for each name felt: the first few inside the object that holds them (an
// agent's last perception), side by side in a spill block beyond.
constexpr std::size_t perceivedInPlace = 6;
using TPerceivedCopies = TSmallVector<TStimulus, perceivedInPlace>;
