/*
 * Turns variable declarations and agents' values into text records and back, and computes start
 * values. A TVarDescriptor holds the limits and the increment that its TVariable objects read
 * through a pointer, so it must outlive them. The shared cycleCount, compared with a variable's
 * stamp, decides whether the value still needs its update.
 */
#include "kernel/variables.h"

#include "text/system.h"
#include "text/textfile.h"

TVarDescriptor::TVarDescriptor(std::string name) : name(std::move(name)) {}

void TVarDescriptor::readFrom(const TStringList& tokens) {
    scanKeyValues(tokens, [this](const std::string& key, const std::string& text) {
        if (key == "min") {
            min = textToReal(text);
        } else if (key == "max") {
            max = textToReal(text);
        } else if (key == "init") {
            init = textToReal(text);
        } else if (key == "value") {
            float fixed = textToReal(text);
            // A number that rounds to -1, such as -1.2, counts as not fixed and changes nothing.
            if (roundHalfEven(fixed) != -1.0) {
                value = fixed;
                init = fixed;
                min = fixed;
                max = fixed;
            }
        } else if (key == "increment") {
            increment = textToReal(text);
        } else if (key == "delta") {
            delta = textToReal(text);
        }
    });
    // Tested after the whole scan, when init is final: init 5 without limits gives the range 0 to
    // 5.
    if (min == notSet && max == notSet) {
        min = 0.0f;
        max = init;
    }
}

void TVarDescriptor::printOn(TTextWriter& file) const {
    file.writeLine("var " + name + " {min " + realToFixed3(min) + " max " + realToFixed3(max) + " init " +
                   realToFixed3(init) + " value " + realToFixed3(value) + " increment " + realToFixed3(increment) +
                   " delta " + realToFixed3(delta) + "}");
}

float TVarDescriptor::initialValue() const {
    if (value != notSet) return value;
    int32_t range = roundToInt(delta);
    int32_t share = range > 0 ? randomInt(range) : 0;
    return init + static_cast<float>(share);
}

// A variable made in cycle 7 gets stamp 8, so a read still in cycle 7 applies the increment at
// once. The unsigned sum wraps at the largest count, where a signed one would overflow.
TVariable::TVariable(TVarDescriptor* descriptor)
    : descriptor(descriptor), value(descriptor->initialValue()), stamp(static_cast<int32_t>(static_cast<uint32_t>(cycleCount) + 1u)) {}

void TVariable::addToValue(float x) {
    value = realMax(descriptor->min, realMin(descriptor->max, value + x));
    stamp = cycleCount;
}

void TVariable::readFrom(const TStringList& tokens) {
    if (tokens.size() < 2) return;
    value = textToReal(tokens[1]);
}

void TVariable::printOn(TTextWriter& file) const {
    file.writeLine("var " + descriptor->name + " {value " + realToFixed3(value) + "}");
}
