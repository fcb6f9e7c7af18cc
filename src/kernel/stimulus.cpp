/*
 * Keeps stimulus intensities in step with the cycle and numbers stimulus names. A live stimulus
 * asks its descriptor for a value and stamps it; a copy keeps what it was given. The name table is
 * shared by the whole program.
 */
#include "kernel/stimulus.h"

#include <unordered_map>

#include "kernel/stimdescriptor.h"
#include "text/strutils.h"

TStimulus::TStimulus(TStimDescriptor* descriptor, bool compute, TAgent* emitter) : emitter(emitter), descriptor(descriptor) {
    // The descriptor and emitter are already set here, as startValue reads the emitter through
    // *this.
    if (compute) intensity = descriptor->startValue(*this);
    stampCycle = cycleCount;
}

std::unique_ptr<TStimulus> TStimulus::copy() const {
    auto result = std::make_unique<TStimulus>(descriptor, false, emitter);
    result->stampCycle = stampCycle;
    result->intensity = intensity;
    result->place = place;
    result->isLive = false;
    return result;
}

std::unique_ptr<TStimulus> TStimulus::copyWithIntensity(float value) const {
    auto result = copy();
    result->intensity = value;
    return result;
}

void TStimulus::takeNextValue() {
    intensity = descriptor->nextValue(*this);
    // Without the stamp, a second read in one cycle would advance an increment rule twice.
    stampCycle = cycleCount;
}

const std::string& TStimulus::name() const { return descriptor->name; }

namespace {

struct TNameNumbers {
    std::unordered_map<std::string, int32_t> byFoldedName;
    std::vector<std::string> spelling;
};

TNameNumbers& nameNumbers() {
    static TNameNumbers numbers;
    return numbers;
}

}  // namespace

int32_t stimulusNameId(std::string_view name) {
    TNameNumbers& numbers = nameNumbers();
    // The next number is the current size of spelling, so numbers double as indexes. If "Food"
    // comes first it gets 0; "food" then finds 0 and adds no spelling.
    auto [entry, added] = numbers.byFoldedName.try_emplace(lowerCase(name), static_cast<int32_t>(numbers.spelling.size()));
    if (added) numbers.spelling.emplace_back(name);
    return entry->second;
}

int32_t knownStimulusNameId(std::string_view name) {
    const TNameNumbers& numbers = nameNumbers();
    auto entry = numbers.byFoldedName.find(lowerCase(name));
    return entry == numbers.byFoldedName.end() ? -1 : entry->second;
}

const std::string& stimulusNameText(int32_t nameId) { return nameNumbers().spelling[static_cast<std::size_t>(nameId)]; }
