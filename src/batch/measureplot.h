#pragma once
// What orlix-plot draws from a study's runs.csv: a per-run measure (a column such as dol_index or
// food_queen) against the values of one varied target, its mean over the successful replicates with the 95%
// confidence interval of the mean as a band, one series for each combination of the other targets' values.

#include <string>

#include "batch/plotdata.h"

// `by` is the target on the x axis: the table's first target when empty. An EInOutError names a file that is
// no runs.csv, a measure or target it lacks, or a measure that no successful run gives.
TPlotData measurePlot(const std::string& runsPath, const std::string& measure, const std::string& by);
