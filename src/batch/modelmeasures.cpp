/*
 * Derives extra result columns for a run from its task counts and its last snapshot.
 * divisionColumns shapes the counts into a matrix with lastPeriodTaskCounts and passes it to
 * divisionOfLabour; savedStateColumns finds the snapshot file and measures brood and food in its
 * lines. Both append to the caller's list and add nothing when their source is absent.
 */
#include "batch/modelmeasures.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "batch/division.h"
#include "batch/files.h"
#include "batch/savedstate.h"
#include "batch/stats.h"
#include "text/strutils.h"

namespace fs = std::filesystem;

std::vector<std::vector<double>> lastPeriodTaskCounts(const std::vector<TTaskCount>& counts) {
    // The last cycle has to be known before rows can be chosen, hence two passes over the counts.
    int64_t last = 0;
    for (const TTaskCount& count : counts) last = std::max(last, count.cycle);
    std::vector<std::string> tasks;
    std::map<int64_t, std::map<std::string, double>> byAgent;
    for (const TTaskCount& count : counts) {
        if (count.cycle != last) continue;
        if (std::find(tasks.begin(), tasks.end(), count.task) == tasks.end()) tasks.push_back(count.task);
        // Repeated rows of the same agent and task add up.
        byAgent[count.agent][count.task] += static_cast<double>(count.count);
    }
    std::sort(tasks.begin(), tasks.end());
    std::vector<std::vector<double>> matrix;
    for (const auto& [agent, perTask] : byAgent) {
        std::vector<double> row;
        for (const std::string& task : tasks) {
            const auto found = perTask.find(task);
            // A task the agent lacks becomes 0, so all rows have the same length, as
            // divisionOfLabour needs. Agents with {a: 3} and {a: 1, b: 2} give (3, 0) and (1, 2).
            row.push_back(found == perTask.end() ? 0.0 : found->second);
        }
        matrix.push_back(row);
    }
    return matrix;
}

void divisionColumns(const TRunRecord& record, TMeasureColumns& columns) {
    if (record.tasks.empty()) return;
    const TDivisionOfLabour division = divisionOfLabour(lastPeriodTaskCounts(record.tasks));
    columns.emplace_back("dol_index", figureText(division.index));
    columns.emplace_back("dol_specialisation", figureText(division.meanSpecialisation()));
    columns.emplace_back("dol_workers", std::to_string(division.specialisation.size()));
}

void savedStateColumns(const TRunRecord& record, TMeasureColumns& columns) {
    // The last snapshot by name: "simul" + NNN + ".exp".
    std::string snapshot;
    // With an error code, a folder that cannot be opened gives an empty loop instead of an
    // exception, and so no columns.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(record.experimentFolder, error)) {
        const std::string name = lowerCase(entry.path().filename().string());
        // "simul" and ".exp" take 9 characters, so a longer name has something between them. Paths
        // are compared as text, which follows the numbers while they have the same width: 002
        // comes before 010.
        if (entry.is_regular_file() && name.rfind("simul", 0) == 0 && name.size() > 9 &&
            name.substr(name.size() - 4) == ".exp" && entry.path().string() > snapshot) {
            snapshot = entry.path().string();
        }
    }
    if (snapshot.empty()) return;
    const TStringList lines = fileLines(snapshot);
    const TBroodPlaces brood = broodNearHumidity(lines);
    if (brood.brood > 0) {
        columns.emplace_back("brood", std::to_string(brood.brood));
        columns.emplace_back("brood_near_humidity", figureText(brood.share()));
    }
    for (const auto& [type, food] : foodByType(lines)) columns.emplace_back("food_" + type, figureText(food));
}
