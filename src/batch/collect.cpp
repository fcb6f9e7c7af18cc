/*
 * Turns the finished runs of a study into its CSV tables. collectStudy walks the plan's runs once
 * in order, reads the outcome and data files of each finished run, streams rows to the per-run
 * tables and feeds the same counts to TSummaryWriter, which needs the runs of a point to be
 * adjacent. What remains of a run is a slim TRunRecord, and the records drive the tables written
 * after the walk: runs.csv, whose columns depend on all runs, and the Morris or Sobol indices,
 * which need the mean response of each point.
 */
#include "batch/collect.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <tuple>

#include "batch/csv.h"
#include "batch/files.h"
#include "batch/modelmeasures.h"
#include "batch/sobol.h"
#include "batch/stats.h"
#include "batch/work.h"
#include "text/strutils.h"
#include "text/system.h"

namespace fs = std::filesystem;

namespace {

// Divides a cycle number to give the day columns; being a double it keeps fractions, so cycle 6000
// becomes day 0.5.
constexpr double cyclesPerDay = 12000.0;

// The data files of one kind in the folder: the names `prefix` + the run's number (digits only, without regard
// to case), sorted; side files such as "demograp.001.discarded" are not data files.
std::vector<std::string> dataFiles(const std::string& folder, const std::string& prefix) {
    std::vector<std::string> files;
    // With an error code the iterator's constructor does not throw for a folder that is missing or
    // cannot be opened: the loop then sees no entries and the caller gets an empty list.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = lowerCase(entry.path().filename().string());
        // The name must be longer than the prefix, because the digit search from the very end of a
        // name finds nothing and would let the bare prefix pass as numbered.
        const bool numbered = name.size() > prefix.size() && name.rfind(prefix, 0) == 0 &&
                              name.find_first_not_of("0123456789", prefix.size()) == std::string::npos;
        if (numbered && entry.is_regular_file()) files.push_back(entry.path().string());
    }
    // Directory order is unspecified. Sorting by text puts "demograp.002" before "demograp.010",
    // and callers append the files' lines in this order, so the last file supplies the last
    // demography line.
    std::sort(files.begin(), files.end());
    return files;
}

// Reads the leading number and stops at the first character that does not belong to it: "12x"
// gives 12, and text without a number gives 0 rather than an error.
int64_t wholeOf(const std::string& text) { return std::atoll(text.c_str()); }

// The values of a run's point, as the tables write them.
std::vector<std::string> pointTexts(const TPlan& plan, int64_t point) {
    std::vector<std::string> texts;
    for (float value : plan.pointNumbered(point).values) texts.push_back(valueText(value));
    return texts;
}

// The leading cells of a run's row, in the order of the header that withTargets builds from run,
// point, replicate and seed: the point's values must stay in the order of plan.targets, or they
// land under the wrong heading.
TCsvRow runColumns(const TPlan& plan, const TPlannedRun& run) {
    TCsvRow row = {std::to_string(run.id), std::to_string(run.point), std::to_string(run.replicate), std::to_string(run.seed)};
    const std::vector<std::string> values = pointTexts(plan, run.point);
    row.insert(row.end(), values.begin(), values.end());
    return row;
}

// Takes the head by value because it grows into the result: fixed columns first, then one column
// per target, then the table's own columns.
TCsvRow withTargets(TCsvRow head, const TPlan& plan, const TCsvRow& tail) {
    head.insert(head.end(), plan.targets.begin(), plan.targets.end());
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// A type that the outcome does not list counts as 0, so a type that died out in a run pulls the
// point's mean down instead of being left out of it.
int64_t finalCount(const TRunOutcome& outcome, const std::string& type) {
    for (const std::string& entry : outcome.population) {
        if (textBefore(entry, "=") == type) return wholeOf(textAfter(entry, "="));
    }
    return 0;
}

// The value of a run's column of runs.csv, or "" when the run does not give it.
std::string measureValue(const TRunRecord& record, const std::string& name) {
    // The first match wins. The columns from runMeasures are stored ahead of the study's own
    // measures, so on equal names the former is shown.
    for (const auto& [key, text] : record.measures) {
        if (key == name) return text;
    }
    return "";
}

// Goes through the records twice, since the header must be complete before the first row and
// different runs may bring different measures. Measure columns stand in the order in which their
// names first appear.
void writeRunsTable(const TStudy& study, const TPlan& plan, const TStudyFolders& folders,
                    const std::vector<TRunRecord>& records) {
    std::vector<std::string> measureNames;
    for (const TRunRecord& record : records) {
        for (const auto& [name, value] : record.measures) {
            if (std::find(measureNames.begin(), measureNames.end(), name) == measureNames.end()) measureNames.push_back(name);
        }
    }
    TCsvRow header = withTargets({"run", "point", "replicate", "seed"}, plan, {"status", "ending", "message", "cycles"});
    header.insert(header.end(), measureNames.begin(), measureNames.end());
    header.insert(header.end(), {"seconds", "command"});
    TCsvWriter table(folders.out + "/runs.csv", header);
    for (const TRunRecord& record : records) {
        // A run that was not finished keeps the default outcome, whose ok is also false; the empty
        // ending is what tells pending from failed.
        const bool finished = !record.outcome.ending.empty();
        TCsvRow row = runColumns(plan, *record.run);
        row.insert(row.end(), {finished ? (record.outcome.ok ? "done" : "failed") : "pending", record.outcome.ending,
                               record.outcome.message, finished ? std::to_string(record.outcome.cycles) : ""});
        // Goes by the header's names, not the record's, so that a run lacking a measure gets an
        // empty cell and the columns after it stay aligned.
        for (const std::string& name : measureNames) row.push_back(measureValue(record, name));
        row.push_back(finished ? figureText(record.outcome.seconds) : "");
        row.push_back(repeatCommand(study, *record.run, folders));
        table.write(row);
    }
    table.commit();
}

// summary.csv, written point by point: the runs of a point follow each other in the plan, so that only the
// counts of one point are held at a time. The rows go by point in the plan's order, then cycle, then type in the
// order the types first appeared.
class TSummaryWriter {
public:
    // Keeps a reference to the plan, which must therefore outlive the writer.
    TSummaryWriter(const TPlan& plan, const std::string& outDir)
        : plan(plan),
          table(outDir + "/summary.csv", withTargets({"point"}, plan, {"cycle", "day", "type", "n", "mean", "sd", "se", "ci_low", "ci_high", "min", "median", "max"})) {}

    // Collects one run's counts. A change of point is the signal that the previous point is
    // complete and can be written, so the caller must pass the runs of a point one after another;
    // a point that came back later would get a second set of rows.
    void add(const TPlannedRun& run, const std::vector<TDemographyLine>& demography) {
        if (run.point != point) {
            writePoint();
            point = run.point;
        }
        for (const TDemographyLine& line : demography) {
            for (const auto& [type, count] : line.counts) {
                // The type's position in the list serves as its map key, which makes the map sort
                // types by first appearance rather than by name.
                auto found = std::find(types.begin(), types.end(), type);
                if (found == types.end()) found = types.insert(types.end(), type);
                TCounted& counted = samples[{line.cycle, static_cast<std::size_t>(found - types.begin())}];
                const int64_t value = count;  // a lambda takes no structured binding in clang 14
                // Tallies equal counts instead of storing each one: runs with 5, 5 and 7 leave the
                // pairs (5, 2) and (7, 1).
                const auto same = std::find_if(counted.begin(), counted.end(), [&](const auto& c) { return c.first == value; });
                if (same == counted.end()) counted.emplace_back(count, 1);
                else ++same->second;
            }
        }
    }

    void commit() {
        // No further run arrives to trigger the writing of the last point, so it is done here,
        // before the table is committed.
        writePoint();
        table.commit();
    }

private:
    void writePoint() {
        // The map's order, cycle first and then type index, is the order of the rows within the
        // point.
        for (const auto& [key, counted] : samples) {
            const auto& [cycle, typeIndex] = key;
            std::vector<double> values;
            // Unfolds the tally for summarize: (5, 2) and (7, 1) become 5, 5, 7. A run without a
            // line for this cycle adds no value, not a zero, so n can be smaller than the number
            // of replicates.
            for (const auto& [count, times] : counted) values.insert(values.end(), static_cast<std::size_t>(times), static_cast<double>(count));
            const TSummary s = summarize(values);
            TCsvRow row = {std::to_string(point)};
            for (const std::string& text : pointTexts(plan, point)) row.push_back(text);
            row.insert(row.end(), {std::to_string(cycle), figureText(static_cast<double>(cycle) / cyclesPerDay),
                                   types[typeIndex], std::to_string(s.n), figureText(s.mean), figureText(s.sd),
                                   figureText(s.se), figureText(s.ciLow), figureText(s.ciHigh), figureText(s.min),
                                   figureText(s.median), figureText(s.max)});
            table.write(row);
        }
        // The samples go but the list of types stays, so that a type keeps its index, and its
        // place in the order, across all points.
        samples.clear();
    }

    const TPlan& plan;
    TCsvWriter table;
    // If the first run belongs to another point, add calls writePoint once with no samples, which
    // writes nothing.
    int64_t point = 0;
    std::vector<std::string> types;
    // The counts of the point's runs by cycle and type, each value with the number of runs that had it: the
    // counts of a type take few values, so that this does not grow with the replicates.
    using TCounted = std::vector<std::pair<int64_t, int64_t>>;
    std::map<std::pair<int64_t, std::size_t>, TCounted> samples;
};

// The types that the successful runs counted at their end, sorted.
std::vector<std::string> finalTypes(const std::vector<TRunRecord>& records) {
    std::vector<std::string> types;
    for (const TRunRecord& record : records) {
        // A pending run has an empty population and adds nothing here.
        for (const std::string& entry : record.outcome.population) {
            const std::string type = textBefore(entry, "=");
            if (std::find(types.begin(), types.end(), type) == types.end()) types.push_back(type);
        }
    }
    std::sort(types.begin(), types.end());
    return types;
}

// The response of each point of the plan, in its order: the mean final count of `type` over the point's
// successful replicates, NaN when it has none.
std::vector<double> pointResponses(const TPlan& plan, const std::vector<TRunRecord>& records, const std::string& type) {
    // Indexed by position in plan.points: the index calculations receive this bare vector, so
    // every point must push exactly one entry.
    std::vector<double> responses;
    for (const TPlanPoint& point : plan.points) {
        double sum = 0;
        int n = 0;
        for (const TRunRecord& record : records) {
            // Failed and pending runs both have ok false and are left out of sum and count. Final
            // counts of 4, 0 and 8 beside one failed run give 12 / 3 = 4.
            if (!record.outcome.ok || record.run->point != point.number) continue;
            sum += static_cast<double>(finalCount(record.outcome, type));
            ++n;
        }
        // NaN holds the place of a point without a successful run; skipping it would shift the
        // later responses onto the wrong points.
        responses.push_back(n > 0 ? sum / n : std::numeric_limits<double>::quiet_NaN());
    }
    return responses;
}

// Writes a row for each pair of type and varied target, treating the final count of the type as
// the model's response.
void writeMorris(const TStudy& study, const TPlan& plan, const std::string& outDir, const std::vector<TRunRecord>& records) {
    std::vector<TCsvRow> rows;
    for (const std::string& type : finalTypes(records)) {
        const std::vector<double> responses = pointResponses(plan, records, type);
        for (std::size_t factor = 0; factor < study.varies.size(); ++factor) {
            const TMorrisIndex index = morrisIndex(plan.steps, factor, responses);
            // With r at 0 the row is left out, so a target can be absent from the table for some
            // types.
            if (index.r == 0) continue;
            rows.push_back({study.varies[factor].target.text, type, std::to_string(index.r), figureText(index.muStar),
                            figureText(index.mu), figureText(index.sigma)});
        }
    }
    writeCsv(outDir + "/morris.csv", {"target", "type", "r", "mu_star", "mu", "sigma"}, rows);
}

// The bootstrap of the Sobol intervals: resamples of the base rows, drawn from the study's seed.
constexpr std::size_t sobolResamples = 1000;

// Lays out its rows as writeMorris does, but writes one for every pair of type and target,
// whatever number of rows the index reports.
void writeSobol(const TStudy& study, const TPlan& plan, const std::string& outDir, const std::vector<TRunRecord>& records) {
    std::vector<TCsvRow> rows;
    const std::size_t n = static_cast<std::size_t>(study.samples);
    for (const std::string& type : finalTypes(records)) {
        const std::vector<double> responses = pointResponses(plan, records, type);
        for (std::size_t factor = 0; factor < study.varies.size(); ++factor) {
            const TSobolIndex index = sobolIndex(responses, n, study.varies.size(), factor, sobolResamples, study.seed);
            rows.push_back({study.varies[factor].target.text, type, std::to_string(index.rows), figureText(index.first),
                            figureText(index.firstLow), figureText(index.firstHigh), figureText(index.total),
                            figureText(index.totalLow), figureText(index.totalHigh)});
        }
    }
    writeCsv(outDir + "/sobol.csv",
             {"target", "type", "n", "first", "first_low", "first_high", "total", "total_low", "total_high"}, rows);
}

}  // namespace

// Reads one demography file: the "/TIME;" line names the types, and the data lines after it are
// matched to those names by position. Data lines ahead of such a line get a cycle but no counts.
TDemographyFile readDemographyFile(const std::string& path) {
    TDemographyFile file;
    for (const std::string& text : fileLines(path)) {
        // Must be tested before the skipping of lines that start with a slash, since this header
        // starts with one too.
        if (text.rfind("/TIME;", 0) == 0) {
            // Drops the six characters of "/TIME;", so the first name has index 0 while its count
            // is field 1 of a data line, after the cycle.
            file.types = dataFields(text.substr(6));
            continue;
        }
        if (text.empty() || text[0] == '/') continue;
        const std::vector<std::string> fields = dataFields(text);
        TDemographyLine line{wholeOf(fields[0]), {}};
        // Stops at the shorter of the two lists: with types A and B, the fields 1200, 5, 0 give A
        // 5 and B 0 at cycle 1200, and a fourth field would be ignored.
        for (std::size_t i = 1; i < fields.size() && i - 1 < file.types.size(); ++i) {
            line.counts.emplace_back(file.types[i - 1], wholeOf(fields[i]));
        }
        file.lines.push_back(line);
    }
    return file;
}

// Joins the lines of all demography files in the order of their names; a folder without such files
// gives an empty list.
std::vector<TDemographyLine> readDemography(const std::string& experimentFolder) {
    std::vector<TDemographyLine> lines;
    for (const std::string& path : dataFiles(experimentFolder, "demograp.")) {
        const TDemographyFile file = readDemographyFile(path);
        lines.insert(lines.end(), file.lines.begin(), file.lines.end());
    }
    return lines;
}

// Reads the file as a sequence of blocks: a PERIOD line sets the cycle and a TASKS line sets the
// columns, and both hold for the task lines that follow until replaced. They start afresh with
// each file.
std::vector<TTaskCount> readTaskFrequencies(const std::string& experimentFolder) {
    std::vector<TTaskCount> counts;
    for (const std::string& path : dataFiles(experimentFolder, "taskfreq.")) {
        int64_t cycle = 0;
        std::vector<std::pair<int64_t, std::string>> columns;  // agent number and type; type "" for the dead
        for (const std::string& text : fileLines(path)) {
            if (text.empty() || text[0] == '/') continue;
            if (text.rfind("PERIOD FROM ", 0) == 0) {
                // Counts are dated by the end of their period: "PERIOD FROM 0 TO 12000" gives
                // cycle 12000.
                cycle = wholeOf(textAfter(text, " TO "));
            } else if (text.rfind("TASKS", 0) == 0) {
                columns.clear();
                const std::vector<std::string> fields = dataFields(text);
                for (std::size_t i = 1; i < fields.size(); ++i) {
                    // Finds where the trailing digits begin: in "abc12" the last non-digit is at
                    // 2, so the type is "abc" and the agent 12. In a field of digits alone, npos +
                    // 1 wraps to 0 and the type is empty.
                    const std::size_t digits = fields[i].find_last_not_of("0123456789") + 1;
                    const std::string type = fields[i].substr(0, digits);
                    // A dead agent keeps its entry, with an empty type, because the task lines are
                    // matched to the columns by position.
                    columns.emplace_back(wholeOf(fields[i].substr(digits)), type == "dead" ? std::string() : type);
                }
            } else {
                const std::vector<std::string> fields = dataFields(text);
                for (std::size_t i = 1; i < fields.size() && i - 1 < columns.size(); ++i) {
                    const auto& [agent, type] = columns[i - 1];
                    if (!type.empty()) counts.push_back({cycle, agent, type, fields[0], wholeOf(fields[i])});
                }
            }
        }
    }
    return counts;
}

// The functions that add a run's columns to runs.csv, called in this order, which is also the
// order of their columns. collectStudy calls them for failed runs too, where no demography or
// tasks were read.
const std::vector<TRunMeasure>& runMeasures() {
    static const std::vector<TRunMeasure> measures = {
        // The final count of each type alive at the end, and 0 for the other types of the demography file.
        [](const TRunRecord& record, std::vector<std::pair<std::string, std::string>>& columns) {
            for (const std::string& entry : record.outcome.population) {
                columns.emplace_back("final_" + textBefore(entry, "="), textAfter(entry, "="));
            }
            if (record.demography.empty()) return;
            // Only the names are taken from the last demography line; the counts come from the
            // outcome. With a population of A=3 and a last line naming A and B, the columns are
            // final_A 3 and final_B 0.
            for (const auto& [type, count] : record.demography.back().counts) {
                const std::string name = "final_" + type;
                const bool given = std::any_of(columns.begin(), columns.end(), [&](const auto& column) { return column.first == name; });
                if (!given) columns.emplace_back(name, "0");
            }
        },
        divisionColumns,
        savedStateColumns,
    };
    return measures;
}

// Returns the tally of done, failed and missing runs. The records point into plan.runs, so the
// plan must stay unchanged until the last table is written.
TCollectTally collectStudy(const TStudy& study, const TPlan& plan, const TStudyFolders& folders) {
    const std::string& outDir = folders.out;
    TCollectTally tally;
    // The data lines of a run go to the tables as it is read; what the later tables need of it (its outcome and
    // its columns of runs.csv) is all that stays.
    std::vector<TRunRecord> records;
    const TCsvRow runHead = {"run", "point", "replicate", "seed"};
    TCsvWriter results(outDir + "/results.csv", withTargets(runHead, plan, {"cycle", "day", "type", "count"}));
    TCsvWriter tasks(outDir + "/tasks.csv", withTargets(runHead, plan, {"cycle", "agent", "type", "task", "count"}));
    TSummaryWriter summary(plan, outDir);
    std::optional<TCsvWriter> measures;
    if (!study.measures.empty()) {
        measures.emplace(outDir + "/measures.csv", withTargets(runHead, plan, {"cycle", "day", "measure", "value"}));
    }
    // The states are those at this moment: a run that finishes during the collection still counts
    // as missing.
    const TRunListing listing(outDir);
    for (const TPlannedRun& run : plan.runs) {
        TRunRecord record;
        record.run = &run;
        const TRunState state = listing.state(run.id);
        // Pending, claimed and stale runs all count as missing, but their empty records are kept
        // so that runs.csv has a row for every planned run.
        if (state != TRunState::done && state != TRunState::failed) {
            ++tally.missing;
            records.push_back(std::move(record));
            continue;
        }
        // An EInOutError from here leaves the function before any table has been committed.
        record.outcome = readOutcome(outDir, run.id);
        // A failed run appears in runs.csv alone: its data files are not read, so partial counts
        // do not enter the results or the summary.
        if (!record.outcome.ok) {
            ++tally.failed;
            for (const TRunMeasure& measure : runMeasures()) measure(record, record.measures);
            records.push_back(std::move(record));
            continue;
        }
        ++tally.done;
        record.experimentFolder = resolvePath(runFolder(outDir, run.id) + "/", "EXP/" + study.experiment);
        record.demography = readDemography(record.experimentFolder);
        record.tasks = readTaskFrequencies(record.experimentFolder);
        const TCsvRow head = runColumns(plan, run);
        for (const TDemographyLine& line : record.demography) {
            for (const auto& [type, count] : line.counts) {
                TCsvRow row = head;
                row.insert(row.end(), {std::to_string(line.cycle), figureText(static_cast<double>(line.cycle) / cyclesPerDay),
                                       type, std::to_string(count)});
                results.write(row);
            }
        }
        for (const TTaskCount& count : record.tasks) {
            TCsvRow row = head;
            row.insert(row.end(), {std::to_string(count.cycle), std::to_string(count.agent), count.type, count.task,
                                   std::to_string(count.count)});
            tasks.write(row);
        }
        summary.add(run, record.demography);
        // The study's own measures as the run took them, and the last value of each as a column of runs.csv.
        std::vector<std::pair<std::string, std::string>> last;
        if (measures) {
            const std::string path = runFolder(outDir, run.id) + "/measures.txt";
            // A run without the file simply has no measure rows.
            for (const std::string& line : fileExists(path) ? fileLines(path) : std::vector<std::string>{}) {
                const TCsvRow fields = dataFields(line);
                // A usable line has exactly three fields: cycle, measure and value.
                if (fields.size() != 3) continue;
                TCsvRow row = head;
                const int64_t cycle = wholeOf(fields[0]);
                row.insert(row.end(), {fields[0], figureText(static_cast<double>(cycle) / cyclesPerDay), fields[1], fields[2]});
                measures->write(row);
                // Later lines overwrite earlier ones, so 3 and then 8 for one measure leaves 8,
                // while the measure keeps the place of its first appearance.
                const auto known = std::find_if(last.begin(), last.end(), [&](const auto& entry) { return entry.first == fields[1]; });
                if (known == last.end()) last.emplace_back(fields[1], fields[2]);
                else known->second = fields[2];
            }
        }
        // Has to come before the demography and tasks are freed below, as the final_ columns read
        // the last demography line.
        for (const TRunMeasure& measure : runMeasures()) measure(record, record.measures);
        record.measures.insert(record.measures.end(), last.begin(), last.end());
        record.demography = std::vector<TDemographyLine>();  // freed, not only emptied
        record.tasks = std::vector<TTaskCount>();
        records.push_back(std::move(record));
    }
    results.commit();
    tasks.commit();
    summary.commit();
    if (measures) measures->commit();
    // Possible only after the walk, when the measure names of all runs are known.
    writeRunsTable(study, plan, folders, records);
    if (study.design == TDesignKind::morris) writeMorris(study, plan, outDir, records);
    if (study.design == TDesignKind::sobol) writeSobol(study, plan, outDir, records);
    return tally;
}
