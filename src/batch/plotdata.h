#pragma once
// What orlix-plot draws, read from a file: a study's summary.csv (the mean count of one type per point against
// the day, with its 95% confidence band) or a run's demography file (the count of each type against the day).

#include <string>
#include <vector>

struct TPlotSeries {
    std::string label;
    std::vector<double> x;
    std::vector<double> y;
    std::vector<double> low;   // the band under y; empty without one
    std::vector<double> high;  // the band over y
};

// What the values on the vertical axis are: a count takes whole ticks and its band never falls below zero; a
// share lies between 0 and 1, and so does its band.
enum class TPlotValues { any,
                         counts,
                         shares };

struct TPlotData {
    std::string title;
    std::string xLabel = "time (days)";
    std::string yLabel;
    TPlotValues values = TPlotValues::any;
    std::vector<TPlotSeries> series;
};

// The series of the file; `type` chooses the type (a summary's first type when empty; every type of a
// demography file when empty). A summary is read line by line, keeping only the rows of the type drawn. An
// EInOutError names a file that is neither, a type it lacks, or the file and line of a value that is no number.
TPlotData readPlotData(const std::string& path, const std::string& type);

// A varied target as a legend or an axis names it: "Simulation.feedingTime.value" is "feeding time",
// "Worker.foodLevel.increment" is "worker food level increment".
std::string targetTitle(const std::string& target);
// A field that must be a finite number: its value, or an EInOutError naming the file, the line and the column.
double numberField(const std::string& text, const std::string& path, int line, const std::string& column);
// The 95% Wilson interval of a share of `n` trials with `successes` among them (n above 0).
void wilsonInterval(double successes, double n, double& low, double& high);
