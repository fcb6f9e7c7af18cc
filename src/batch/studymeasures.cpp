/*
 * Turns the live agents of the scheduler into named numbers, and tests such numbers against stop
 * conditions. takeMeasures gathers the active agents once and computes each measure from that one
 * list, as a head count, as shares per task, or as a sum, mean, min or max of a variable. metStop
 * works only on the resulting name and value pairs, so a stop finds its measure by exact name.
 */
#include "batch/studymeasures.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "kernel/agent.h"
#include "kernel/nestcodes.h"
#include "kernel/place.h"
#include "kernel/scheduler.h"
#include "kernel/task.h"
#include "kernel/variables.h"
#include "text/strutils.h"

namespace {

// The agents alive, as the demography counts them.
std::vector<TAgent*> agentsAlive() {
    std::vector<TAgent*> agents;
    for (const TAgentRefs* list : {&scheduler->activeAgents, &scheduler->newAgents}) {
        for (TAgent* agent : *list) {
            // Entries of the lists can be null, and an agent in them may no longer be active.
            if (agent != nullptr && agent->isActive()) agents.push_back(agent);
        }
    }
    return agents;
}

bool isOf(TAgent* agent, const std::string& who) { return sameText(agent->className(), who) || agent->typeName() == who; }

std::string taskOf(TAgent* agent) { return agent->currentTask != nullptr ? agent->currentTask->name : "default"; }

}  // namespace

std::vector<std::pair<std::string, double>> takeMeasures(const std::vector<TStudyMeasure>& measures) {
    const std::vector<TAgent*> agents = agentsAlive();
    std::vector<std::pair<std::string, double>> values;
    for (const TStudyMeasure& measure : measures) {
        if (measure.kind == "count") {
            double count = 0;
            for (TAgent* agent : agents) {
                if (!isOf(agent, measure.who)) continue;
                if (!measure.task.empty() && !sameText(taskOf(agent), measure.task)) continue;
                // A negative code means anywhere; with a code of 0 or more, an agent without a
                // place is not counted.
                if (measure.code >= 0 && (agent->place == nullptr || nestCodes[agent->place->x][agent->place->y] != measure.code)) {
                    continue;
                }
                ++count;
            }
            values.emplace_back(measure.name, count);
        } else if (measure.kind == "shares") {
            std::map<std::string, double> running;
            double of = 0;
            for (TAgent* agent : agents) {
                if (!isOf(agent, measure.who)) continue;
                ++of;
                ++running[taskOf(agent)];
            }
            // With 3 of 4 agents on one task, its value is 3 / 4 = 0.75. When no agent matches,
            // the map is empty, so nothing is divided by zero and the measure adds no values.
            for (const auto& [task, count] : running) values.emplace_back(measure.name + "." + task, count / of);
        } else {
            double sum = 0;
            double least = std::numeric_limits<double>::infinity();
            double most = -std::numeric_limits<double>::infinity();
            int n = 0;
            for (TAgent* agent : agents) {
                // Only the class name selects here, not the type name as in isOf.
                if (!sameText(agent->className(), measure.who)) continue;
                TVariable* variable = agent->variables.atKey(measure.variable);
                if (variable == nullptr) continue;
                // As it stands: taking it must not update it, which would change the run.
                const double value = variable->value;
                sum += value;
                least = std::min(least, value);
                most = std::max(most, value);
                ++n;
            }
            const double none = std::numeric_limits<double>::quiet_NaN();
            // Over no agents a sum is 0, but mean, min and max are NaN, which metStop passes over.
            const double value = measure.kind == "sum"    ? sum
                                 : n == 0                 ? none
                                 : measure.kind == "mean" ? sum / n
                                 : measure.kind == "min"  ? least
                                                          : most;
            values.emplace_back(measure.name, value);
        }
    }
    return values;
}

// The first stop met in list order wins. The result points into `stops`, so it holds only as long
// as that vector is unchanged; null means none is met.
const TStopCondition* metStop(const std::vector<TStopCondition>& stops,
                              const std::vector<std::pair<std::string, double>>& values) {
    for (const TStopCondition& stop : stops) {
        for (const auto& [name, value] : values) {
            if (name != stop.measure || std::isnan(value)) continue;
            // The bound itself does not stop: above 10, a value of 10 goes on and 11 stops.
            if (stop.above ? value > stop.bound : value < stop.bound) return &stop;
        }
    }
    return nullptr;
}
