#include "kernel/stimulus.h"

#include "kernel/stimdescriptor.h"
#include "text/strutils.h"

TStimulus::TStimulus(TStimDescriptor* descriptor, bool compute, TAgent* emitter) : emitter(emitter), descriptor(descriptor) {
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

float TStimulus::currentIntensity() {
    if (isLive && stampCycle != cycleCount) {
        intensity = descriptor->nextValue(*this);
        stampCycle = cycleCount;
    }
    return intensity;
}

const std::string& TStimulus::name() const { return descriptor->name; }
