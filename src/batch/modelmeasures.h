#pragma once
// The measures of the model library in runs.csv (runMeasures, collect.h), for every study:
//   dol_index, dol_specialisation, dol_workers: the division of labour (division.h) of the last period of the
//     run's task-frequency file: its index, the mean over the agents with counts of each one's largest task
//     share, and the number of those agents. Every task row counts, "default" (the idle task) included;
//     agents gone by the end of the period take no part. Given when the run wrote task frequencies.
//   brood, brood_near_humidity: the brood agents of the run's last snapshot and the share of them on or next
//     to a source of humidity (savedstate.h); food_TYPE: the food held by the agents of each type there.
//     Given when the run wrote a snapshot (a study saves one at the end with "save global N", N dividing the
//     duration); the brood columns only when there is brood.

#include <string>
#include <utility>
#include <vector>

#include "batch/collect.h"

using TMeasureColumns = std::vector<std::pair<std::string, std::string>>;

// The counts of the last period of a run's task frequencies: one row per agent with a count in it (in agent
// order), one column per task of that period (in name order).
std::vector<std::vector<double>> lastPeriodTaskCounts(const std::vector<TTaskCount>& counts);

void divisionColumns(const TRunRecord& record, TMeasureColumns& columns);
void savedStateColumns(const TRunRecord& record, TMeasureColumns& columns);
