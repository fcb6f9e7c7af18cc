/*
 * Reads the two kinds of file that can be plotted into series of x and y values. readPlotData
 * looks at the first byte and hands the path to demographyPlot or summaryPlot, each of which opens
 * the file anew and goes through it with a TLineReader, whose line number goes into the error
 * messages. Summary rows become one series per point with a band; demography rows become one
 * series per type without one. The number parsing, interval and title helpers at the end also
 * serve the plots made from runs.csv.
 */
#include "batch/plotdata.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "batch/csv.h"
#include "text/errors.h"

namespace {

// Converts the cycle numbers of a demography file to days: cycle 6000 is drawn at 0.5.
constexpr double cyclesPerDay = 12000.0;

// The lines of a file one at a time, without their line ends, with their numbers (from 1).
class TLineReader {
public:
    explicit TLineReader(const std::string& path) : path(path), in(path, std::ios::binary) {
        if (!in) throw EInOutError(path, "cannot open the file");
    }
    bool next(std::string& text) {
        if (!std::getline(in, text)) {
            // getline fails both at the end of the file and on a read error; only the latter
            // throws.
            if (in.bad()) throw EInOutError(path, number, "cannot read the file");
            return false;
        }
        ++number;
        // Files with CRLF line ends are read in binary mode, so the carriage return is still there
        // and would spoil the last field.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        return true;
    }
    int line() const { return number; }

private:
    // A reference, not a copy: the path given to the constructor must outlive the reader.
    const std::string& path;
    std::ifstream in;
    int number = 0;
};

std::string plural(const std::string& type) { return type + " agents"; }

// Keeps the rows of one type and spreads them over one series per point, in the order the points
// first appear. Rows are not sorted, so the x values follow the file.
TPlotData summaryPlot(const std::string& path, const std::string& wanted) {
    TLineReader reader(path);
    std::string text;
    const TCsvRow header = reader.next(text) ? csvFields(text) : TCsvRow{};
    const auto column = [&header](const std::string& name) {
        for (std::size_t i = 0; i < header.size(); ++i) {
            if (header[i] == name) return static_cast<int>(i);
        }
        return -1;
    };
    const int point = column("point");
    const int cycle = column("cycle");
    const int day = column("day");
    const int type = column("type");
    const int mean = column("mean");
    const int low = column("ci_low");
    const int high = column("ci_high");
    // The point must be the first column, because the columns between it and cycle are taken as
    // the varied targets that label a series.
    if (point != 0 || cycle < 0 || day < 0 || type < 0 || mean < 0 || low < 0 || high < 0) {
        throw EInOutError(path, "not a study's summary.csv (point, ..., day, type, mean, ci_low, ci_high)");
    }
    const std::size_t fields = header.size();
    std::string chosen = wanted;
    TPlotData data;
    data.values = TPlotValues::counts;
    std::map<std::string, std::size_t> seriesOfPoint;
    TCsvRow row;
    while (reader.next(text)) {
        if (text.empty()) continue;
        row = csvFields(text);
        if (row.size() != fields) {
            throw EInOutError(path, reader.line(), std::to_string(row.size()) + " fields where the header has " + std::to_string(fields));
        }
        const auto at = [&row](int i) -> const std::string& { return row[static_cast<std::size_t>(i)]; };
        // With no type asked for, the first data row settles it for the rest of the file.
        if (chosen.empty()) chosen = at(type);
        if (at(type) != chosen) continue;
        const std::string& pointNumber = at(point);
        // The map holds positions in data.series, since the vector may move its elements as it
        // grows.
        auto found = seriesOfPoint.find(pointNumber);
        if (found == seriesOfPoint.end()) {
            std::string label;
            for (int i = point + 1; i < cycle; ++i) {
                label += (label.empty() ? "" : ", ") + targetTitle(header[static_cast<std::size_t>(i)]) + " = " + at(i);
            }
            found = seriesOfPoint.emplace(pointNumber, data.series.size()).first;
            // A study that varies nothing has no target columns, so its series is named by the
            // point number.
            data.series.push_back({label.empty() ? "point " + pointNumber : label, {}, {}, {}, {}});
        }
        TPlotSeries& series = data.series[found->second];
        const double y = numberField(at(mean), path, reader.line(), "mean");
        series.x.push_back(numberField(at(day), path, reader.line(), "day"));
        series.y.push_back(y);
        // One replicate gives no band: it closes on the mean. A count's band never falls below zero.
        series.low.push_back(at(low).empty() ? y : std::max(0.0, numberField(at(low), path, reader.line(), "ci_low")));
        series.high.push_back(at(high).empty() ? y : numberField(at(high), path, reader.line(), "ci_high"));
    }
    if (data.series.empty()) throw EInOutError(path, "no rows of the type \"" + chosen + "\"");
    data.title = plural(chosen) + " per point: the mean and its 95% confidence band";
    data.yLabel = plural(chosen) + " (count)";
    return data;
}

// The whole text must be used up: "12.5" stops at the point and is refused. A minus sign is
// accepted.
int64_t wholeField(const std::string& text, const std::string& path, int line) {
    int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end) {
        throw EInOutError(path, line, "\"" + text + "\" is not a whole number");
    }
    return value;
}

TPlotData demographyPlot(const std::string& path, const std::string& wanted) {
    TLineReader reader(path);
    std::vector<std::string> types;
    std::vector<TPlotSeries> all;
    std::string text;
    while (reader.next(text)) {
        // Each /TIME line names the types anew and drops the counts read so far, so when a file
        // holds several, only the rows after the last are drawn.
        if (text.rfind("/TIME;", 0) == 0) {
            types = dataFields(text.substr(6));
            all.clear();
            for (const std::string& type : types) all.push_back({type, {}, {}, {}, {}});
            continue;
        }
        if (text.empty() || text[0] == '/') continue;
        if (types.empty()) throw EInOutError(path, reader.line(), "a line of counts before the /TIME line");
        const TCsvRow fields = dataFields(text);
        const double day = static_cast<double>(wholeField(fields[0], path, reader.line())) / cyclesPerDay;
        // Field 0 is the cycle and field i belongs to type i - 1: 24000, 5, 7 puts 5 and 7 at day
        // 2. Fields beyond the known types are ignored, and a short row leaves its last types
        // without a point for that day.
        for (std::size_t i = 1; i < fields.size() && i - 1 < types.size(); ++i) {
            all[i - 1].x.push_back(day);
            all[i - 1].y.push_back(static_cast<double>(wholeField(fields[i], path, reader.line())));
        }
    }
    if (types.empty()) throw EInOutError(path, "not a demography file (no /TIME line)");
    TPlotData data;
    data.title = std::filesystem::path(path).filename().string() + ": the number of agents of each type";
    data.yLabel = "agents (count)";
    data.values = TPlotValues::counts;
    for (TPlotSeries& series : all) {
        // Moving the series out empties `all`, which is not used again.
        if (wanted.empty() || series.label == wanted) data.series.push_back(std::move(series));
    }
    if (data.series.empty()) throw EInOutError(path, "no type \"" + wanted + "\" in the file");
    return data;
}

}  // namespace

double numberField(const std::string& text, const std::string& path, int line, const std::string& column) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars accepts "inf" and "nan", so the test for a finite value is needed besides the one
    // for leftover text.
    if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value)) {
        throw EInOutError(path, line, "the " + column + " \"" + text + "\" is not a number");
    }
    return value;
}

// Unlike the plain normal interval, this one keeps a width at shares of 0 and 1: 0 of 10 gives a
// centre and a half width of about 0.139, so the interval runs from 0 to about 0.277. The clamps
// take off what rounding leaves outside 0 to 1. With n at 0 the divisions have no meaning, so
// callers check first.
void wilsonInterval(double successes, double n, double& low, double& high) {
    constexpr double z = 1.959963984540054;
    const double share = successes / n;
    const double denominator = 1 + z * z / n;
    const double centre = (share + z * z / (2 * n)) / denominator;
    const double half = z * std::sqrt(share * (1 - share) / n + z * z / (4 * n * n)) / denominator;
    low = std::max(0.0, centre - half);
    high = std::min(1.0, centre + half);
}

// Splits the name at its dots and puts a space before a capital inside a word:
// "Queen.eggRate.value" becomes "queen egg rate". A name without exactly three parts comes back
// unchanged.
std::string targetTitle(const std::string& target) {
    std::vector<std::string> parts(1);
    for (char c : target) {
        if (c == '.') parts.emplace_back();
        else parts.back() += c;
    }
    if (parts.size() != 3) return target;
    std::string words;
    const auto add = [&words](const std::string& name) {
        for (char c : name) {
            const auto letter = static_cast<unsigned char>(c);
            if (std::isupper(letter) && !words.empty() && words.back() != ' ') words += ' ';
            words += static_cast<char>(std::tolower(letter));
        }
        words += ' ';
    };
    if (parts[0] != "Simulation") add(parts[0]);
    add(parts[1]);
    if (parts[2] != "value") add(parts[2]);
    // Removes the space that add leaves after each part; add has run at least once, so there is
    // one to remove.
    words.pop_back();
    return words;
}

TPlotData readPlotData(const std::string& path, const std::string& type) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw EInOutError(path, "cannot open the file");
    // Peeking at an empty file gives no '/', so it goes to summaryPlot, which refuses it for its
    // missing header.
    const bool demography = in.peek() == '/';
    in.close();
    return demography ? demographyPlot(path, type) : summaryPlot(path, type);
}
