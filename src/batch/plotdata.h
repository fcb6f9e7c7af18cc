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

struct TPlotData {
    std::string title;
    std::string xLabel = "day";
    std::string yLabel;
    std::vector<TPlotSeries> series;
};

// The series of the file; `type` chooses the type (a summary's first type when empty; every type of a
// demography file when empty). An EInOutError names a file that is neither, or a type it lacks.
TPlotData readPlotData(const std::string& path, const std::string& type);
