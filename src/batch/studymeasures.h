#pragma once
// The measures of a study's own, taken in every run as it goes: what the study file's measure records ask for,
// over the agents alive (as the demography counts them), at every `every` cycles and at the run's end, and the
// stop records that end a run when a measure passes a bound.
//
//   measure NAME {count WHO [task T] [code N]}   the agents of WHO (a class or a type) [running task T]
//                                               [standing on a place of nest code N]
//   measure NAME {sum|mean|min|max CLASS.VARIABLE}  the variable over the agents of the class (mean, min and max
//                                               are absent without one)
//   measure NAME {shares WHO}                   for each task some agent of WHO runs, the share of WHO's agents
//                                               running it: the measures NAME.TASK
//   measures {every N}                          the interval (without one, at the run's end only)
//   stop NAME {below V}  or  stop NAME {above V}  ends the run at the first taking of the measure NAME whose
//                                               value is below (above) V
//
// A run writes what it took to `measures.txt` in its folder: "cycle;measure;value" lines.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct TStudyMeasure {
    std::string name;
    std::string kind;  // count, sum, mean, min, max, shares
    std::string who;   // a class or a type; for the variable kinds, the class
    std::string variable;
    std::string task;   // count: the task, or ""
    int32_t code = -1;  // count: the nest code, or -1
};

struct TStopCondition {
    std::string measure;
    bool above = false;
    double bound = 0;
};

// The values of the measures over the agents alive now, in the order of the measures ("NAME" or "NAME.TASK").
std::vector<std::pair<std::string, double>> takeMeasures(const std::vector<TStudyMeasure>& measures);
// The first stop condition that the values meet, or none.
const TStopCondition* metStop(const std::vector<TStopCondition>& stops,
                              const std::vector<std::pair<std::string, double>>& values);
