#pragma once
// Parameters set over an experiment's starting state: a facet of a class's variable (CLASS.VARIABLE.FACET, the
// facets value, min, max, init, increment, delta) or a field of a class's task (CLASS.TASK.FIELD, the fields
// weight, threshold, weightincrement, thresholdincrement, thresholddecrement, activityleveldecrement), with a
// value. A value holds for the class and for every agent of that class standing in the world (carried ones
// too): "value" is the class's fixed value and every agent's current value; min, max, init, increment and
// delta are the class's own (an inherited descriptor is first copied, so the class's relatives keep theirs);
// a task field is set in the class's task and in every agent's copy of it ("threshold" also as the initial
// threshold, as a task record sets it).

#include <string>
#include <vector>

class TSpecies;

struct TParameterTarget {
    std::string text;       // as written: "Worker.foodLevel.increment"
    std::string className;
    std::string member;     // the variable or the task
    std::string facet;      // lower-case
    bool isTask = false;
};

struct TParameter {
    TParameterTarget target;
    float value = 0.0f;
};

// The target of a text CLASS.MEMBER.FACET; an empty text in `why` when it is one, else the reason.
TParameterTarget parseParameterTarget(const std::string& text, std::string& why);
// The value of a parameter, read as a number and checked as the single-precision number it becomes: "" with
// the number in `value`, else why it is refused (not a number, not finite, beyond the largest single-precision
// number, or so small that it would become 0).
std::string parameterValueRefusal(const std::string& text, float& value);
// Why the species has no such class, variable or task, or "" when it has.
std::string parameterRefusal(const TParameterTarget& target, const TSpecies& species);
// Sets the parameters, in their order, in the global species and the world's agents, then compiles the
// species' stimulus rules again (they hold the facets as constants). A target the species lacks is an
// EInOutError naming it.
void applyParameters(const std::vector<TParameter>& parameters);
