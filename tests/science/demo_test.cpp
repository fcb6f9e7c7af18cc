// The demo colony (data/SPECIES/harvesters.spc, EXP/demo, docs/demo.md): over a month its workers spread over the
// nest instead of standing together, share their time among several tasks, and the colony grows and then holds
// steady, neither dying out nor growing without bound, in every replicate.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "science/model_support.h"

namespace {

using runtest::Lines;

constexpr int day = 12000;
constexpr int days = 30;
constexpr int firstCountedDay = 5;

// What a month of the demo shows, from its data files (from day 5 on, except the worker counts).
struct TMonth {
    double mostCrowded = 0;                // the largest share of the living workers on one place, at any save
    std::string mostCrowdedAt;             // where and when
    std::map<std::string, double> shares;  // each task's share of the cycles the workers counted
    std::vector<int> workers;              // the worker count of each day, from day 1 to day 30
    int queens = 0;                        // at the end
};

std::vector<std::string> fieldsOf(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream stream(line);
    for (std::string field; std::getline(stream, field, ';');) fields.push_back(field);
    return fields;
}

int numberOf(const std::string& field) { return field.empty() ? 0 : std::stoi(field); }

class DemoColony : public science::TModelTest {
protected:
    TMonth monthOf(int seed) {
        const std::string name = "month" + std::to_string(seed);
        runBundled("demo", name, seed, {},
                   {"--save", "positions=1000", "--save", "taskfreq=" + std::to_string(day), "--save",
                    "demography=1000", "--no-save", "global", "--duration", std::to_string(days * day)});
        TMonth month;
        if (HasFatalFailure()) return month;
        // The task frequencies: each column's type (the TASKS lines), the workers' counts per task.
        std::map<std::size_t, std::string> typeOfColumn;
        std::map<std::string, long> counts;
        bool counted = false;
        std::vector<std::string> columns;
        for (const std::string& line : linesOf(experimentFile(name, "taskfreq.001"))) {
            if (line.empty() || line[0] == '/') continue;
            const std::vector<std::string> fields = fieldsOf(line);
            if (line.rfind("PERIOD FROM ", 0) == 0) {
                counted = std::stoi(line.substr(12)) >= firstCountedDay * day;
            } else if (fields[0] == "TASKS") {
                columns.assign(fields.begin() + 1, fields.end());
                for (std::size_t i = 0; i < columns.size(); ++i) {
                    const std::string type = columns[i].substr(0, columns[i].find_first_of("0123456789"));
                    if (type != "dead") typeOfColumn[i + 1] = type;
                }
            } else if (counted) {
                for (std::size_t i = 1; i < fields.size() && i <= columns.size(); ++i) {
                    if (columns[i - 1].rfind("worker", 0) == 0) counts[fields[0]] += numberOf(fields[i]);
                }
            }
        }
        long total = 0;
        for (const auto& [task, count] : counts) total += count;
        EXPECT_GT(total, 0) << "no task counts of workers";
        for (const auto& [task, count] : counts) month.shares[task] = static_cast<double>(count) / total;
        // The positions: at each save, the workers standing on the most crowded place among the living workers.
        for (const std::string& line : linesOf(experimentFile(name, "position.001"))) {
            if (line.empty() || line[0] == '/') continue;
            const std::vector<std::string> fields = fieldsOf(line);
            if (std::stoi(fields[0]) < firstCountedDay * day) continue;
            std::map<int, int> onPlace;
            int living = 0;
            for (std::size_t i = 1; i < fields.size(); ++i) {
                const int place = numberOf(fields[i]);
                if (place == 0 || typeOfColumn[i] != "worker") continue;
                ++onPlace[place];
                ++living;
            }
            for (const auto& [place, count] : onPlace) {
                const double share = static_cast<double>(count) / living;
                if (share <= month.mostCrowded) continue;
                month.mostCrowded = share;
                // The colony nest is 40 places wide.
                month.mostCrowdedAt = std::to_string(count) + " of " + std::to_string(living) + " workers on " +
                                      std::to_string((place - 1) % 40 + 1) + "@" + std::to_string((place - 1) / 40 + 1) +
                                      " at cycle " + fields[0];
            }
        }
        // The demography: one line every 1000 cycles.
        const Lines demography = linesOf(experimentFile(name, "demograp.001"));
        EXPECT_NE(std::find(demography.begin(), demography.end(), "/TIME;egg;larva;pupa;queen;worker"),
                  demography.end())
            << "the columns have changed";
        for (const std::string& line : demography) {
            if (line.empty() || line[0] == '/') continue;
            const std::vector<std::string> fields = fieldsOf(line);
            if (std::stoi(fields[0]) % day != 0) continue;
            month.workers.push_back(numberOf(fields[5]));
            month.queens = numberOf(fields[4]);
        }
        return month;
    }
};

TEST_F(DemoColony, WorkersSpreadOutShareTheirTimeAndTheColonyHoldsSteady) {
    for (int seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const TMonth month = monthOf(seed);
        if (HasFatalFailure()) return;
        RecordProperty("crowded_" + std::to_string(seed), std::to_string(month.mostCrowded));

        // No place holds a fifth of the workers at any save from day 5 on.
        EXPECT_LT(month.mostCrowded, 0.2) << month.mostCrowdedAt;

        // Exploring, resting, going home and feeding the larvae each take their share of the workers' time.
        const std::map<std::string, double> least = {
            {"explore", 0.5}, {"default", 0.1}, {"home", 0.02}, {"feedme", 0.005}};
        for (const auto& [task, share] : least) {
            EXPECT_GE(month.shares.count(task) ? month.shares.at(task) : 0.0, share) << task;
        }

        // The colony grows from its four workers for two weeks, then holds steady; it never dies out.
        ASSERT_EQ(month.workers.size(), static_cast<std::size_t>(days));
        EXPECT_EQ(month.queens, 1);
        EXPECT_GE(month.workers[firstCountedDay - 1], 20);
        EXPECT_GE(month.workers[14], 2 * month.workers[firstCountedDay - 1]);
        EXPECT_GE(*std::min_element(month.workers.begin() + 19, month.workers.end()), 55);
        EXPECT_LE(*std::max_element(month.workers.begin(), month.workers.end()), 90);
    }
}

}  // namespace
