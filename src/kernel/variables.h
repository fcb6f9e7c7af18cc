#pragma once
// Variables: the declaration of a variable in its class (TVarDescriptor) and an agent's own variable
// (TVariable) with its value, its once-per-cycle increment and its clamped addition.

#include <cstdint>
#include <string>

#include "text/strutils.h"

class TTextWriter;

// -1 marks min, max and value as not set; the comparisons with it are exact.
constexpr float notSet = -1.0f;

class TVarDescriptor {
public:
    explicit TVarDescriptor(std::string name);

    std::string name;
    float min = notSet;
    float max = notSet;
    float delta = 0.0f;  // width of the random start range, rounded when used
    float init = 0.0f;
    float increment = 0.0f;
    float value = notSet;  // a fixed value makes the variable a constant

    // Applies a declaration body: "min 0.000 max 10.000 init 5.000 value -1.000 increment -0.010 delta 3.000".
    void readFrom(const TStringList& tokens);
    // "var NAME {min ... max ... init ... value ... increment ... delta ...}" and the line end.
    void printOn(TTextWriter& file) const;
    // The start value of a new agent variable: value when fixed, else init plus a random whole
    // number from 0 to delta - 1 (none when delta rounds to 0 or below).
    float initialValue() const;
};

class TVariable {
public:
    explicit TVariable(TVarDescriptor* descriptor);

    TVarDescriptor* descriptor;  // owned by the class
    float value;
    int32_t stamp;  // the cycle of the last update or change

    // The value, updated first when it was not yet updated in this cycle.
    float getValue() {
        if (stamp != cycleCount) update();
        return value;
    }
    // Once per cycle: value + increment, then limited to max, else to min.
    void update() {
        if (stamp == cycleCount) return;
        value += descriptor->increment;
        if (value > descriptor->max) {
            value = descriptor->max;
        } else if (value < descriptor->min) {
            value = descriptor->min;
        }
        stamp = cycleCount;
    }
    // value := max(min, min(max, value + x)), standing for this cycle's update.
    void addToValue(float x);

    float getMin() const { return descriptor->min; }
    float getMax() const { return descriptor->max; }
    float getInit() const { return descriptor->init; }
    float getDelta() const { return descriptor->delta; }
    float getIncrement() const { return descriptor->increment; }

    // The agent variable record "var NAME {value V}": the second token of the body is the value.
    void readFrom(const TStringList& tokens);
    void printOn(TTextWriter& file) const;
};
