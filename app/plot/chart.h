#pragma once
// orlix-plot's figures: one chart per file (a panel), the panels side by side in a grid with a legend under
// them that names each series whole, painted alike into PNG, SVG and PDF files.

#include <string>
#include <vector>

#include "batch/plotdata.h"

struct TChartOptions {
    std::string title;   // the figure's title; empty: each panel's own
    std::string xLabel;  // the axis titles; empty: those of the data
    std::string yLabel;
    bool logX = false;
    bool logY = false;
    bool yLimits = false;  // --ylim: the vertical axis from yLow to yHigh
    double yLow = 0;
    double yHigh = 0;
    bool sameAxes = false;  // the panels (or the pictures of one command) share their axes
    int width = 960;        // the picture, legend included
    int height = 600;
};

// The axes' spans over a set of data, as the options ask for them; an EInOutError names `path` when a log
// axis meets a value that is not above zero.
struct TAxisSpan {
    double xMin = 0;
    double xMax = 1;
    double yMin = 0;
    double yMax = 1;
};
TAxisSpan axisSpan(const std::vector<const TPlotData*>& data, const TChartOptions& options, const std::string& path);

// Writes the panels (one or more) as one figure to `out`: SVG, PDF or PNG by its extension; the span, when
// given, is the axes of every panel. Never writes through a link at `out`. An EInOutError names the file.
void writeFigure(const std::vector<const TPlotData*>& panels, const TChartOptions& options, const TAxisSpan* span,
                 const std::string& out);
