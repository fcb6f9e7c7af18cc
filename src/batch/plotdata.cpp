/*
 * Turns a study's summary table or a run's demography file into curves ready to draw. readPlotData
 * looks at the first character to tell the two apart and hands the path to summaryPlot or
 * demographyPlot. The first makes one series per point for a single agent type, with a band; the
 * second makes one series per type, without a band. Both throw when the wanted type is not there.
 */
#include "batch/plotdata.h"

#include <cstdlib>
#include <filesystem>
#include <map>

#include "batch/collect.h"
#include "batch/csv.h"
#include "batch/files.h"
#include "text/errors.h"

namespace {

// Turns a demography line's cycle into days on the x axis: 18000 / 12000 = 1.5.
constexpr double cyclesPerDay = 12000.0;

// Text that does not start with a number gives 0, with no error.
double number(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

TPlotData summaryPlot(const std::string& path, const std::string& wanted) {
    const TCsvTable table = readCsv(path);
    const int point = table.column("point");
    const int cycle = table.column("cycle");
    const int day = table.column("day");
    const int type = table.column("type");
    const int mean = table.column("mean");
    const int low = table.column("ci_low");
    const int high = table.column("ci_high");
    // The point column must come first, since the columns between it and cycle are taken as the
    // targets.
    if (point != 0 || cycle < 0 || day < 0 || type < 0 || mean < 0 || low < 0 || high < 0) {
        throw EInOutError(path, "not a study's summary.csv (point, ..., day, type, mean, ci_low, ci_high)");
    }
    // Without a wanted type the first row's type is drawn. An empty table leaves the choice as it
    // was given, and the check for empty series below then throws.
    const std::string chosen = !wanted.empty() || table.rows.empty() ? wanted : table.rows.front()[static_cast<std::size_t>(type)];
    TPlotData data;
    std::string targets;
    for (int i = point + 1; i < cycle; ++i) targets += (targets.empty() ? "" : ", ") + table.header[static_cast<std::size_t>(i)];
    data.title = chosen + ": the mean per point" + (targets.empty() ? "" : " (" + targets + ")") +
                 " and its 95% confidence band";
    data.yLabel = "number of " + chosen;
    // Positions are kept, not references, because adding a series may move the others in memory.
    std::map<std::string, std::size_t> seriesOfPoint;
    for (const TCsvRow& row : table.rows) {
        if (row[static_cast<std::size_t>(type)] != chosen) continue;
        const std::string& pointNumber = row[static_cast<std::size_t>(point)];
        auto found = seriesOfPoint.find(pointNumber);
        if (found == seriesOfPoint.end()) {
            std::string label = "point " + pointNumber;
            for (int i = point + 1; i < cycle; ++i) label += (i == point + 1 ? ": " : ", ") + row[static_cast<std::size_t>(i)];
            // The size before the push is the position of the new series, so the two statements
            // must stay in this order.
            found = seriesOfPoint.emplace(pointNumber, data.series.size()).first;
            data.series.push_back({label, {}, {}, {}, {}});
        }
        TPlotSeries& series = data.series[found->second];
        const double y = number(row[static_cast<std::size_t>(mean)]);
        // An empty bound has to be caught as text, as number() would read it as 0 and stretch the
        // band down to the axis.
        const std::string& lowText = row[static_cast<std::size_t>(low)];
        const std::string& highText = row[static_cast<std::size_t>(high)];
        series.x.push_back(number(row[static_cast<std::size_t>(day)]));
        series.y.push_back(y);
        // One replicate gives no band: it closes on the mean.
        series.low.push_back(lowText.empty() ? y : number(lowText));
        series.high.push_back(highText.empty() ? y : number(highText));
    }
    if (data.series.empty()) throw EInOutError(path, "no rows of the type \"" + chosen + "\"");
    return data;
}

TPlotData demographyPlot(const std::string& path, const std::string& wanted) {
    const TDemographyFile file = readDemographyFile(path);
    if (file.types.empty()) throw EInOutError(path, "not a demography file (no /TIME line)");
    TPlotData data;
    data.title = std::filesystem::path(path).filename().string() + ": the number of agents of each type";
    data.yLabel = "number of agents";
    for (const std::string& type : file.types) {
        // An empty wanted type keeps them all.
        if (!wanted.empty() && type != wanted) continue;
        TPlotSeries series{type, {}, {}, {}, {}};
        for (const TDemographyLine& line : file.lines) {
            for (const auto& [lineType, count] : line.counts) {
                // A line that does not list the type adds no point, so the curve has a gap in its
                // data there and not a zero.
                if (lineType != type) continue;
                series.x.push_back(static_cast<double>(line.cycle) / cyclesPerDay);
                series.y.push_back(static_cast<double>(count));
            }
        }
        data.series.push_back(series);
    }
    // A listed type without counts still has its series, so this is reached only when the wanted
    // name is not among the file's types.
    if (data.series.empty()) throw EInOutError(path, "no type \"" + wanted + "\" in the file");
    return data;
}

}  // namespace

TPlotData readPlotData(const std::string& path, const std::string& type) {
    const std::vector<std::string> lines = fileLines(path);
    // The emptiness checks guard the look at the first character. An empty file, or one that opens
    // with a blank line, goes to summaryPlot, which checks the header itself.
    if (!lines.empty() && !lines.front().empty() && lines.front()[0] == '/') return demographyPlot(path, type);
    return summaryPlot(path, type);
}
