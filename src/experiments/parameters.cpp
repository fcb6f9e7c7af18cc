/*
 * Turns a written target and number into a change of the global species and of the agents already
 * in the world. parseParameterTarget splits and classifies the text, parameterValueRefusal checks
 * the number, and parameterRefusal checks the target against a species; each reports a problem as
 * text. applyParameters then sets the parameters one by one, first in the class, then in its
 * agents. It recompiles the species once at the end, so it belongs after the species and the
 * agents are in place.
 */
#include "experiments/parameters.h"

#include <array>
#include <charconv>
#include <cmath>
#include <functional>
#include <memory>

#include "kernel/bioagent.h"
#include "kernel/movingagent.h"
#include "kernel/place.h"
#include "kernel/scheduler.h"
#include "kernel/simulation.h"
#include "kernel/species.h"
#include "kernel/task.h"
#include "kernel/variables.h"
#include "text/errors.h"
#include "text/strutils.h"

namespace {

constexpr std::array<const char*, 6> variableFacets = {"value", "min", "max", "init", "increment", "delta"};
// No word stands in both lists, so the last part of a target is enough to tell a task from a
// variable.
constexpr std::array<const char*, 6> taskFields = {"weight", "threshold", "weightincrement", "thresholdincrement",
                                                   "thresholddecrement", "activityleveldecrement"};

template <std::size_t N>
bool listed(const std::array<const char*, N>& names, const std::string& word) {
    for (const char* name : names) {
        if (word == name) return true;
    }
    return false;
}

// Every agent standing in the world, and every agent they carry.
void forEachAgent(const std::function<void(TAgent&)>& visit) {
    if (!simulation) return;
    // A std::function rather than a plain lambda, because it calls itself: a carrier is visited
    // first, then its load, to any depth. The visitor must not move, add or remove agents, since
    // the lists are being walked.
    const std::function<void(TAgent&)> withCarried = [&](TAgent& agent) {
        visit(agent);
        if (!agent.isMoving()) return;
        for (const TAgentPtr& carried : static_cast<TMovingAgent&>(agent).carried) withCarried(*carried);
    };
    // Places are numbered from 1, with the width and height included.
    for (int32_t x = 1; x <= TSimulation::nestWidth(); ++x) {
        for (int32_t y = 1; y <= TSimulation::nestHeight(); ++y) {
            const TAgentsPlace* place = simulation->placeAt(x, y);
            if (place == nullptr) continue;
            for (const TAgentPtr& agent : place->agents) withCarried(*agent);
        }
    }
}

// The facet must already be lower-case and listed in variableFacets: any other word would end in
// the last branch and set delta.
void setVariableFacet(TVarDescriptor& descriptor, const std::string& facet, float value) {
    if (facet == "value") descriptor.value = value;
    else if (facet == "min") descriptor.min = value;
    else if (facet == "max") descriptor.max = value;
    else if (facet == "init") descriptor.init = value;
    else if (facet == "increment") descriptor.increment = value;
    else descriptor.delta = value;
}

// Serves both the class's task and an agent's copy of it. As above, an unlisted field would fall
// to the last branch.
void setTaskField(TTask& task, const std::string& field, float value) {
    if (field == "weight") {
        task.weight = value;
    } else if (field == "threshold") {
        task.threshold = value;
        task.initialThreshold = value;
    } else if (field == "weightincrement") {
        task.weightIncrement = value;
    } else if (field == "thresholdincrement") {
        task.thresholdIncrement = value;
    } else if (field == "thresholddecrement") {
        task.thresholdDecrement = value;
    } else {
        task.activityLevelDecrement = value;
    }
}

// The class's own descriptor of the variable: an inherited one (shared with another class) is replaced by a
// copy, which the class's agents then refer to.
TVarDescriptor& ownDescriptor(TClassDescriptor& owner, const std::string& variable) {
    // The class must have the variable, as applyParameter has checked by now; the pointer is used
    // without a test.
    TVarDescriptor* shared = owner.variables.atKey(variable);
    bool elsewhere = false;
    for (int i = 0; i < species->classes.count() && !elsewhere; ++i) {
        const TClassDescriptor* other = species->classes.objectAt(i);
        // Sharing is judged by address: two separate descriptors with equal contents do not count
        // as shared.
        elsewhere = other != &owner && other->variables.atKey(variable) == shared;
    }
    if (!elsewhere) return *shared;
    const std::string key = shared->name;
    TVarDescriptor* own = owner.addVariable(key);
    *own = *shared;
    forEachAgent([&](TAgent& agent) {
        if (agent.classDescriptor != &owner) return;
        TVariable* variable = agent.variables.atKey(key);
        // Only variables still pointing at the shared descriptor are moved to the copy; agents of
        // other classes keep the old one.
        if (variable != nullptr && variable->descriptor == shared) variable->descriptor = own;
    });
    return *own;
}

void applyParameter(const TParameter& parameter) {
    const TParameterTarget& target = parameter.target;
    // Checked before anything is changed, so the lookups below find their class and member.
    const std::string refusal = parameterRefusal(target, *species);
    if (!refusal.empty()) throw EInOutError(target.text, refusal);
    TClassDescriptor& owner = *species->classes.atKey(target.className);
    if (target.isTask) {
        setTaskField(*owner.tasks.atKey(target.member), target.facet, parameter.value);
        forEachAgent([&](TAgent& agent) {
            if (agent.classDescriptor != &owner) return;
            // taskNamed also looks at the current task, which is taken out of the agent's `tasks`
            // while it runs; a search of `tasks` alone would miss it.
            if (TTask* task = agent.taskNamed(target.member)) setTaskField(*task, target.facet, parameter.value);
        });
        return;
    }
    setVariableFacet(ownDescriptor(owner, target.member), target.facet, parameter.value);
    // The other facets are reached through the descriptor the agents' variables point to; the
    // current value is held by each agent and has to be set there too.
    if (target.facet != "value") return;
    forEachAgent([&](TAgent& agent) {
        if (agent.classDescriptor != &owner) return;
        if (TVariable* variable = agent.variables.atKey(target.member)) variable->value = parameter.value;
    });
}

}  // namespace

TParameterTarget parseParameterTarget(const std::string& text, std::string& why) {
    TParameterTarget target;
    target.text = text;
    const std::size_t first = text.find('.');
    const std::size_t second = first == std::string::npos ? first : text.find('.', first + 1);
    // Exactly two dots and three non-empty parts: "Worker.foodLevel.increment" has its dots at 6
    // and 16, giving parts of 6, 9 and 9 characters, while "Worker..min" is refused for its empty
    // middle.
    if (second == std::string::npos || text.find('.', second + 1) != std::string::npos || first == 0 ||
        second == first + 1 || second + 1 == text.size()) {
        why = "\"" + text + "\" is not CLASS.VARIABLE.FACET or CLASS.TASK.FIELD";
        return target;
    }
    target.className = text.substr(0, first);
    target.member = text.substr(first + 1, second - first - 1);
    target.facet = lowerCase(text.substr(second + 1));
    if (listed(taskFields, target.facet)) {
        target.isTask = true;
    } else if (!listed(variableFacets, target.facet)) {
        why = "\"" + target.facet +
              "\" is neither a facet of a variable (value, min, max, init, increment, delta) nor a field of a task "
              "(weight, threshold, weightincrement, thresholdincrement, thresholddecrement, activityleveldecrement)";
        return target;
    }
    why.clear();
    return target;
}

std::string parameterValueRefusal(const std::string& text, float& value) {
    double number = 0;
    const char* end = text.data() + text.size();
    const auto [stop, failure] = std::from_chars(text.data(), end, number);
    // A number out of range passes here, so that "1e999" is refused below for its size and not as
    // something other than a number. Trailing characters, as in "5x", leave `stop` short of the
    // end.
    if (text.empty() || stop != end || (failure != std::errc() && failure != std::errc::result_out_of_range)) {
        return "the value must be a number";
    }
    // from_chars also reads "inf" and "nan", which are caught here.
    if (failure == std::errc() && !std::isfinite(number)) return "the value must be a finite number, not " + text;
    // Beyond double precision, or a float that would be infinite or 0 in place of the number written.
    const float single = static_cast<float>(number);
    // "1e39" becomes infinite and "1e-50" becomes 0 as a float, so both are refused; a written 0
    // is accepted. `value` is left alone on every refusal.
    if (failure != std::errc() || !std::isfinite(single) || (single == 0.0f && number != 0.0)) {
        return "the value " + text + " is outside single precision (magnitudes from about 1.4e-45 to 3.4e38)";
    }
    value = single;
    return {};
}

std::string parameterRefusal(const TParameterTarget& target, const TSpecies& inSpecies) {
    const TClassDescriptor* owner = inSpecies.classes.atKey(target.className);
    if (owner == nullptr) return "the species has no class " + target.className;
    if (target.isTask) {
        if (owner->tasks.atKey(target.member) == nullptr) {
            return "the class " + owner->name + " has no task " + target.member;
        }
    } else if (owner->variables.atKey(target.member) == nullptr) {
        return "the class " + owner->name + " has no variable " + target.member;
    }
    return {};
}

void applyParameters(const std::vector<TParameter>& parameters) {
    if (parameters.empty()) return;
    // Of two parameters with the same target the later one holds. Targets are checked one at a
    // time, so those before a refused one are already set when the error is thrown.
    for (const TParameter& parameter : parameters) applyParameter(parameter);
    // The compiled stimulus rules hold the facets of the variables (and their fixed values) as constants.
    species->compileAll();
    // Food already in the world has registered "Adding Food" with the feeding time it found.
    if (!scheduler || !simulation) return;
    for (int32_t i = 0; i < scheduler->hookCount; ++i) {
        if (scheduler->hooks[i].name == addingFoodHook) scheduler->hooks[i].interval = simulation->feedingTime();
    }
}
