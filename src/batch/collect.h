#pragma once
// The tables of a study, collected from its finished runs into the output folder:
//   results.csv  run,point,replicate,seed,<targets>,cycle,day,type,count: every line of every demography file;
//   tasks.csv    run,point,replicate,seed,<targets>,cycle,agent,type,task,count: the task-frequency files;
//   runs.csv     one row per planned run: its numbers, parameters, status, ending, message, cycles, the
//                per-run measures (runMeasures), wall seconds and the orlix-run command line that repeats it;
//   summary.csv  per point, cycle and type over the successful runs: n, mean, sd, se, ci_low, ci_high, min,
//                median, max of the count;
//   morris.csv   for a morris design, per target and type: mu_star, mu and sigma of the elementary effects of
//                the final count (the mean over the point's successful replicates).
//   sobol.csv    for a sobol design, per target and type: the first-order and total indices of the final count.
// Failed runs are listed in runs.csv and left out of the other tables. The tables are written as the runs are
// read, so that collect holds one run's data lines at a time (and one point's counts for the summary).

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "batch/claims.h"
#include "batch/plan.h"
#include "batch/study.h"
#include "batch/work.h"

// One line of a demography file: the cycle and the count of each type.
struct TDemographyLine {
    int64_t cycle = 0;
    std::vector<std::pair<std::string, int64_t>> counts;
};
// One count of a task-frequency file: the period's last cycle, the agent's number and type, the task.
struct TTaskCount {
    int64_t cycle = 0;
    int64_t agent = 0;
    std::string type;
    std::string task;
    int64_t count = 0;
};

// A finished run as collect sees it.
struct TRunRecord {
    const TPlannedRun* run = nullptr;
    TRunOutcome outcome;
    std::string experimentFolder;  // the run's EXP/NAME/
    std::vector<TDemographyLine> demography;                    // held only while the run is read
    std::vector<TTaskCount> tasks;                              // held only while the run is read
    std::vector<std::pair<std::string, std::string>> measures;  // its columns of runs.csv (runMeasures)
};

// A demography file: its types (those of its "/TIME;..." line, none when it has no such line) and its lines.
struct TDemographyFile {
    std::vector<std::string> types;
    std::vector<TDemographyLine> lines;
};
TDemographyFile readDemographyFile(const std::string& path);
// The data files of a run's experiment folder (their names without regard to case); empty without one.
std::vector<TDemographyLine> readDemography(const std::string& experimentFolder);
std::vector<TTaskCount> readTaskFrequencies(const std::string& experimentFolder);

// A per-run measure: it adds its columns (name, value) to the run's row of runs.csv. Columns that only some
// runs give are empty in the others.
using TRunMeasure = std::function<void(const TRunRecord& record, std::vector<std::pair<std::string, std::string>>& columns)>;
// The measures of runs.csv, in their order: the final count of each type ("final_TYPE"), then those of the
// model library (modelmeasures.h: the division of labour, the brood by humidity, the food held by each type).
const std::vector<TRunMeasure>& runMeasures();

struct TCollectTally {
    int done = 0;
    int failed = 0;
    int missing = 0;  // not finished
};

// Writes the tables; what is not finished yet is left out (and counted missing).
TCollectTally collectStudy(const TStudy& study, const TPlan& plan, const TStudyFolders& folders);
