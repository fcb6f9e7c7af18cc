/*
 * Measures how strictly workers keep to their own tasks, from a table of counts with one row per
 * worker and one column per task. lastPeriodTaskCounts builds such a table from the lines of a
 * task-frequency file, and divisionOfLabour turns one into a share per active worker and an index
 * between 0 and 1.
 */
#include "experiments/division.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

double TDivisionOfLabour::meanSpecialisation() const {
    if (specialisation.empty()) return 0;
    double sum = 0;
    for (double share : specialisation) sum += share;
    return sum / static_cast<double>(specialisation.size());
}

// The index is the mutual information of worker and task divided by the entropy of the tasks. Rows
// {10, 0} and {0, 10} give ln 2 / ln 2 = 1; two rows {5, 5} give 0. No row may be shorter than the
// first.
TDivisionOfLabour divisionOfLabour(const std::vector<std::vector<double>>& counts) {
    TDivisionOfLabour result;
    const std::size_t tasks = counts.empty() ? 0 : counts.front().size();
    std::vector<double> workerTotals;
    std::vector<double> taskTotals(tasks, 0.0);
    double total = 0;
    for (const std::vector<double>& row : counts) {
        double rowTotal = 0;
        for (std::size_t t = 0; t < tasks; ++t) {
            rowTotal += row[t];
            taskTotals[t] += row[t];
        }
        workerTotals.push_back(rowTotal);
        total += rowTotal;
        if (rowTotal > 0) result.specialisation.push_back(*std::max_element(row.begin(), row.end()) / rowTotal);
    }
    if (total <= 0) return result;
    double taskEntropy = 0;
    for (double taskTotal : taskTotals) {
        if (taskTotal > 0) taskEntropy -= taskTotal / total * std::log(taskTotal / total);
    }
    // With a single task in use the entropy is 0 and could not divide.
    if (taskEntropy <= 0) return result;
    double information = 0;
    for (std::size_t w = 0; w < counts.size(); ++w) {
        for (std::size_t t = 0; t < tasks; ++t) {
            const double n = counts[w][t];
            if (n > 0) information += n / total * std::log(n * total / (workerTotals[w] * taskTotals[t]));
        }
    }
    result.index = std::clamp(information / taskEntropy, 0.0, 1.0);
    return result;
}

namespace {

TStringList fields(const std::string& line) {
    TStringList parts;
    std::size_t at = 0;
    while (true) {
        const std::size_t next = line.find(';', at);
        parts.push_back(line.substr(at, next == std::string::npos ? next : next - at));
        if (next == std::string::npos) return parts;
        at = next + 1;
    }
}

}  // namespace

// Only the last "TASKS" heading counts, and its block ends at an empty line or the end of the
// lines. The file has tasks in rows and agents in columns, so the table is turned round here.
std::vector<std::vector<double>> lastPeriodTaskCounts(const TStringList& lines) {
    std::size_t heading = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind("TASKS", 0) == 0) heading = i;
    }
    if (heading == lines.size()) return {};
    // fields returns at least one part, so the subtraction cannot wrap below 0.
    const std::size_t agents = fields(lines[heading]).size() - 1;
    std::vector<std::vector<double>> counts(agents);
    for (std::size_t i = heading + 1; i < lines.size() && !lines[i].empty(); ++i) {
        const TStringList row = fields(lines[i]);
        for (std::size_t a = 0; a < agents; ++a) {
            counts[a].push_back(a + 1 < row.size() ? std::strtod(row[a + 1].c_str(), nullptr) : 0.0);
        }
    }
    return counts;
}
