/*
 * Groups the successful runs of a table into curves of one measure against one varied target.
 * Columns are first found and checked by their place in the header, then each row is filed under
 * the values of its other targets and its x value. Each such group is finally summarised into one
 * point with its band.
 */
#include "batch/measureplot.h"

#include <cstdlib>
#include <map>
#include <vector>

#include "batch/csv.h"
#include "batch/stats.h"
#include "text/errors.h"

TPlotData measurePlot(const std::string& path, const std::string& measure, const std::string& by) {
    const TCsvTable table = readCsv(path);
    const int seed = table.column("seed");
    const int status = table.column("status");
    const int value = table.column(measure);
    // A missing status column is -1 and so fails the comparison with seed as well.
    if (table.column("run") != 0 || seed < 0 || status <= seed) {
        throw EInOutError(path, "not a study's runs.csv (run, point, replicate, seed, ..., status)");
    }
    if (value < 0) throw EInOutError(path, "no column \"" + measure + "\"");
    // The targets lie between seed and status.
    const int firstTarget = seed + 1;
    if (firstTarget == status) throw EInOutError(path, "the study varies no target");
    const int x = by.empty() ? firstTarget : table.column(by);
    // An unknown name gives -1 and fails the lower bound; a column outside the targets, such as
    // "replicate", is refused too.
    if (x < firstTarget || x >= status) throw EInOutError(path, "no varied target \"" + by + "\"");
    const auto at = [](const TCsvRow& row, int column) -> const std::string& { return row[static_cast<std::size_t>(column)]; };

    // Series (the other targets' values, in increasing order) -> x value -> the measures of its runs.
    std::map<std::vector<double>, std::map<double, std::vector<double>>> samples;
    std::map<std::vector<double>, std::string> labels;
    for (const TCsvRow& row : table.rows) {
        // An empty measure is left out here because strtod would turn it into 0 and pull the mean
        // down.
        if (at(row, status) != "done" || at(row, value).empty()) continue;
        std::vector<double> others;
        std::string label;
        for (int i = firstTarget; i < status; ++i) {
            if (i == x) continue;
            // Keys are numbers, not texts, so 2 sorts before 10, and "1" and "1.0" fall into the
            // same series.
            others.push_back(std::strtod(at(row, i).c_str(), nullptr));
            label += (label.empty() ? "" : ", ") + table.header[static_cast<std::size_t>(i)] + " " + at(row, i);
        }
        // Labels and samples are filled with the same keys, so the lookup when the series are
        // built finds an entry.
        labels[others] = label;
        samples[others][std::strtod(at(row, x).c_str(), nullptr)].push_back(std::strtod(at(row, value).c_str(), nullptr));
    }
    if (samples.empty()) throw EInOutError(path, "no successful run gives \"" + measure + "\"");
    TPlotData data;
    data.title = measure + ": the mean over the replicates and its 95% confidence band";
    data.xLabel = table.header[static_cast<std::size_t>(x)];
    data.yLabel = measure;
    for (const auto& [others, byX] : samples) {
        const std::string& label = labels[others];
        // With a single varied target there are no others to name, so the label is empty and the
        // measure's name stands in.
        TPlotSeries series{label.empty() ? measure : label, {}, {}, {}, {}};
        for (const auto& [xValue, values] : byX) {
            const TSummary s = summarize(values);
            series.x.push_back(xValue);
            series.y.push_back(s.mean);
            // One replicate gives no band: it closes on the mean.
            series.low.push_back(s.n > 1 ? s.ciLow : s.mean);
            series.high.push_back(s.n > 1 ? s.ciHigh : s.mean);
        }
        data.series.push_back(series);
    }
    return data;
}
