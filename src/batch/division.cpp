/*
 * Computes from a matrix of counts how strongly workers and tasks are tied to each other. A first
 * pass gathers the row, column and grand totals and the specialisation shares; the entropy and the
 * mutual information are then built from these totals.
 */
#include "batch/division.h"

#include <algorithm>
#include <cmath>

double TDivisionOfLabour::meanSpecialisation() const {
    if (specialisation.empty()) return 0;
    double sum = 0;
    for (double share : specialisation) sum += share;
    return sum / static_cast<double>(specialisation.size());
}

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
        // Counts of 3 and 1 give 0.75. A row without counts is passed over, which also avoids a
        // division by zero.
        if (rowTotal > 0) result.specialisation.push_back(*std::max_element(row.begin(), row.end()) / rowTotal);
    }
    if (total <= 0) return result;
    double taskEntropy = 0;
    for (double taskTotal : taskTotals) {
        if (taskTotal > 0) taskEntropy -= taskTotal / total * std::log(taskTotal / total);
    }
    if (taskEntropy <= 0) return result;
    double information = 0;
    for (std::size_t w = 0; w < counts.size(); ++w) {
        for (std::size_t t = 0; t < tasks; ++t) {
            const double n = counts[w][t];
            // This is p ln(p / (p(w) p(t))) with N cancelled. Rows (2, 0) and (0, 2) give two
            // terms of 0.5 ln 2, equal to the task entropy, so the index is 1.
            if (n > 0) information += n / total * std::log(n * total / (workerTotals[w] * taskTotals[t]));
        }
    }
    result.index = std::clamp(information / taskEntropy, 0.0, 1.0);
    return result;
}
