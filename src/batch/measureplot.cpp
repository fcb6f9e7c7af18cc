/*
 * Turns the rows of a study's runs.csv into curves with bands. measurePlot checks the column
 * layout, sorts the rows of done runs into nested maps (the other targets' values, then the x
 * value, then the samples), and reduces each set of samples to one point of a series: a mean with
 * its confidence limits, or a pooled share with a Wilson interval for the brood near humidity.
 * Both maps are ordered, so series and x values come out increasing whatever the order of the
 * rows. The measure's name also decides the axis title and how the band is clamped.
 */
#include "batch/measureplot.h"

#include <cmath>
#include <map>
#include <vector>

#include "batch/csv.h"
#include "batch/stats.h"
#include "text/errors.h"

namespace {

bool startsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

// The measures of runs.csv as an axis names them, with their units.
std::string measureTitle(const std::string& measure) {
    if (measure == "dol_index") return "division of labour index (0 to 1)";
    if (measure == "dol_specialisation") return "mean largest task share (0 to 1)";
    if (measure == "dol_workers") return "workers with task counts (count)";
    if (measure == "brood") return "brood agents (count)";
    if (measure == "brood_near_humidity") return "share of the brood near humidity (0 to 1)";
    if (measure == "cycles") return "cycles run (count)";
    if (measure == "seconds") return "run time (s)";
    if (startsWith(measure, "final_")) return measure.substr(6) + " agents at the end (count)";
    if (startsWith(measure, "food_")) return "food held by the " + measure.substr(5) + " agents (foodLevel)";
    return measure;
}

// Decides the clamping of the band in measurePlot. A name not matched here, such as "seconds" or a
// "food_" column, is drawn as any, and its band keeps whatever limits the summary gives, even
// below zero.
TPlotValues measureValues(const std::string& measure) {
    if (measure == "dol_workers" || measure == "brood" || measure == "cycles" || startsWith(measure, "final_")) {
        return TPlotValues::counts;
    }
    if (measure == "brood_near_humidity" || measure == "dol_index" || measure == "dol_specialisation") {
        return TPlotValues::shares;
    }
    return TPlotValues::any;
}

// The samples of one x value: the measure of each run, and for a share of the brood the brood it was taken of.
struct TSamples {
    std::vector<double> values;
    // Filled only for the pooled measure; trials left at 0 sends the point to the plain mean
    // instead.
    double successes = 0;
    double trials = 0;
};

}  // namespace

TPlotData measurePlot(const std::string& path, const std::string& measure, const std::string& by) {
    const TCsvTable table = readCsv(path);
    const int seed = table.column("seed");
    const int status = table.column("status");
    const int value = table.column(measure);
    // The status test also catches a missing status column: its index is then negative, so it
    // cannot exceed seed.
    if (table.column("run") != 0 || seed < 0 || status <= seed) {
        throw EInOutError(path, "not a study's runs.csv (run, point, replicate, seed, ..., status)");
    }
    if (value < 0) throw EInOutError(path, "no column \"" + measure + "\"");
    // The targets lie between seed and status.
    const int firstTarget = seed + 1;
    if (firstTarget == status) throw EInOutError(path, "the study varies no target");
    const int x = by.empty() ? firstTarget : table.column(by);
    // Refuses a missing column and also one that exists outside the target range, such as "seed"
    // or the measures after status.
    if (x < firstTarget || x >= status) throw EInOutError(path, "no varied target \"" + by + "\"");
    // A share of the brood is drawn with the binomial interval of all the brood of its runs.
    const int trials = measure == "brood_near_humidity" ? table.column("brood") : -1;
    const auto at = [](const TCsvRow& row, int column) -> const std::string& { return row[static_cast<std::size_t>(column)]; };

    // Series (the other targets' values, in increasing order) -> x value -> the measures of its runs.
    std::map<std::vector<double>, std::map<double, TSamples>> samples;
    std::map<std::vector<double>, std::string> labels;
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const TCsvRow& row = table.rows[r];
        const int line = static_cast<int>(r) + 2;
        if (row.size() != table.header.size()) throw EInOutError(path, line, "not as many fields as the header");
        // A run that is not done, or that left the measure blank, adds no sample and no label, so
        // it cannot create an empty point.
        if (at(row, status) != "done" || at(row, value).empty()) continue;
        std::vector<double> others;
        std::string label;
        for (int i = firstTarget; i < status; ++i) {
            // The x target stays out of the series key. With targets A, B, C and B on the x axis,
            // runs that share A and C fall in one series.
            if (i == x) continue;
            const std::string& name = table.header[static_cast<std::size_t>(i)];
            others.push_back(numberField(at(row, i), path, line, name));
            label += (label.empty() ? "" : ", ") + targetTitle(name) + " = " + at(row, i);
        }
        labels[others] = label;
        TSamples& here = samples[others][numberField(at(row, x), path, line, table.header[static_cast<std::size_t>(x)])];
        const double measured = numberField(at(row, value), path, line, measure);
        here.values.push_back(measured);
        if (trials >= 0 && !at(row, trials).empty()) {
            const double brood = numberField(at(row, trials), path, line, "brood");
            // The column holds a share, so the count is recovered by rounding: 0.3333 of 12 brood
            // gives 3.9996, taken as 4.
            here.successes += std::nearbyint(measured * brood);
            here.trials += brood;
        }
    }
    if (samples.empty()) throw EInOutError(path, "no successful run gives \"" + measure + "\"");
    TPlotData data;
    data.values = measureValues(measure);
    const bool pooled = trials >= 0;
    data.title = measure + (pooled ? ": the share of all the brood of the replicates and its 95% binomial interval"
                                   : ": the mean over the replicates and its 95% confidence band");
    data.xLabel = targetTitle(table.header[static_cast<std::size_t>(x)]);
    data.yLabel = measureTitle(measure);
    for (const auto& [others, byX] : samples) {
        const std::string& label = labels[others];
        TPlotSeries series{label.empty() ? measure : label, {}, {}, {}, {}};
        for (const auto& [xValue, here] : byX) {
            series.x.push_back(xValue);
            // Pooling weighs each run by its brood: 4 of 10 and 30 of 40 give 34 / 50 = 0.68,
            // where the mean of the two shares would be 0.575.
            if (pooled && here.trials > 0) {
                double low = 0;
                double high = 0;
                wilsonInterval(here.successes, here.trials, low, high);
                series.y.push_back(here.successes / here.trials);
                series.low.push_back(low);
                series.high.push_back(high);
                continue;
            }
            const TSummary s = summarize(here.values);
            // One replicate gives no band: it closes on the mean. A count's band never falls below zero, a
            // share's stays within 0 and 1.
            double low = s.n > 1 ? s.ciLow : s.mean;
            double high = s.n > 1 ? s.ciHigh : s.mean;
            // A mean of 2 with a lower limit of -1.5 is drawn from 0. The upper limit of a count
            // is left as it is.
            if (data.values != TPlotValues::any) low = std::max(0.0, low);
            if (data.values == TPlotValues::shares) high = std::min(1.0, high);
            series.y.push_back(s.mean);
            series.low.push_back(low);
            series.high.push_back(high);
        }
        data.series.push_back(series);
    }
    return data;
}
