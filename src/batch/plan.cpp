/*
 * Builds the numbered plan of a study and moves it to and from the output folder. makePlan lays
 * the new design over the former plan: points are matched by their values, runs by point number
 * and replicate, and what has no match gets the next free number. writePlan stores the result with
 * a copy of the study text, and readPlan restores it together with that copy's fingerprint, which
 * makePlan needs to accept a changed study. Lookups by number go through two maps, so indexNumbers
 * must run after points and runs are filled and again after they change.
 */
#include "batch/plan.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "batch/csv.h"
#include "batch/files.h"
#include "batch/seeds.h"
#include "text/errors.h"
#include "text/system.h"
#include "text/textfile.h"

namespace {

std::vector<std::string> valueTexts(const TPoint& point) {
    std::vector<std::string> texts;
    for (float value : point) texts.push_back(valueText(value));
    return texts;
}

// The values of a point as one text (no value's text holds a comma).
std::string valuesKey(const TPoint& point) {
    // The comma closes each value, so 1 and 23 ("1,23,") stay apart from 12 and 3 ("12,3,").
    std::string key;
    for (float value : point) key += valueText(value) + ",";
    return key;
}

// Reads a whole field as T. Text left over after the number is an error too, so "12x" is refused
// rather than read as 12. `row` counts from 0 below the header, hence the 2 added for the file's
// line.
template <class T>
T tableNumber(const std::string& path, std::size_t row, const std::string& text) {
    T value{};
    const auto [stop, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (failure != std::errc() || stop != text.data() + text.size()) {
        throw EInOutError(path, static_cast<int>(row) + 2, "\"" + text + "\" is not a number");
    }
    return value;
}

}  // namespace

// The reference points into `points`, so it holds only while that vector is left unchanged. An
// unknown number throws here, whereas runNumbered answers null.
const TPlanPoint& TPlan::pointNumbered(int64_t number) const {
    const auto found = pointAt.find(number);
    if (found == pointAt.end()) throw EInOutError("plan.csv", "no point " + std::to_string(number));
    return points[found->second];
}

const TPlannedRun* TPlan::runNumbered(int64_t id) const {
    const auto found = runAt.find(id);
    return found != runAt.end() ? &runs[found->second] : nullptr;
}

void TPlan::indexNumbers() {
    pointAt.clear();
    runAt.clear();
    pointAt.reserve(points.size());
    runAt.reserve(runs.size());
    // The maps hold positions, not pointers, so a copied or moved plan keeps a valid index. If a
    // number occurs twice, emplace keeps the first position.
    for (std::size_t i = 0; i < points.size(); ++i) pointAt.emplace(points[i].number, i);
    for (std::size_t i = 0; i < runs.size(); ++i) runAt.emplace(runs[i].id, i);
}

std::vector<TParameter> TPlan::parameters(const TStudy& study, const TPlannedRun& run) const {
    const TPlanPoint& point = pointNumbered(run.point);
    std::vector<TParameter> list;
    // Targets and values are paired by position, so the study must list its varies in the order
    // the plan was made with; the shorter list ends the pairing.
    for (std::size_t i = 0; i < study.varies.size() && i < point.values.size(); ++i) {
        list.push_back({study.varies[i].target, point.values[i]});
    }
    return list;
}

TPlan makePlan(const TStudy& study, const TPlan& previous, const std::string& previousFingerprint) {
    // The fingerprint counts only when there are former runs; a first plan has nothing to protect.
    if (!previous.runs.empty() && previousFingerprint != studyFingerprint(study)) {
        throw EStudyError(study.path, 0,
                          "the study was planned otherwise: only replicates and values may be added to a planned study "
                          "(plan it into another --out)");
    }
    const TDesign design = makeDesign(study);
    TPlan plan;
    for (const TVary& vary : study.varies) plan.targets.push_back(vary.target.text);
    plan.steps = design.steps;
    int64_t nextPoint = 1;
    int64_t nextRun = 1;
    // Numbering goes on above the highest former number, not the count, so a number in use is not
    // given out again even when the former numbers have gaps.
    for (const TPlanPoint& point : previous.points) nextPoint = std::max(nextPoint, point.number + 1);
    for (const TPlannedRun& run : previous.runs) nextRun = std::max(nextRun, run.id + 1);
    // A former point is taken by the first point of the design with the same values: the former points of
    // each set of values, in their order, and how many of them are taken.
    std::unordered_map<std::string, std::pair<std::vector<int64_t>, std::size_t>> former;
    for (const TPlanPoint& point : previous.points) former[valuesKey(point.values)].first.push_back(point.number);
    plan.points.reserve(design.points.size());
    for (const TPoint& values : design.points) {
        TPlanPoint point{0, values};
        if (!former.empty()) {
            const auto found = former.find(valuesKey(values));
            // Repeated values are matched one to one: if former points 3 and 7 have equal values,
            // the first such design point gets 3, the second 7, and a third a new number.
            if (found != former.end() && found->second.second < found->second.first.size()) {
                point.number = found->second.first[found->second.second++];
            }
        }
        // 0 marks a point without a former match, which works because numbers start at 1.
        if (point.number == 0) point.number = nextPoint++;
        plan.points.push_back(std::move(point));
    }
    std::map<std::pair<int64_t, int64_t>, int64_t> formerRuns;
    for (const TPlannedRun& run : previous.runs) formerRuns[{run.point, run.replicate}] = run.id;
    plan.runs.reserve(plan.points.size() * static_cast<std::size_t>(study.replicates));
    std::size_t kept = 0;
    for (const TPlanPoint& point : plan.points) {
        for (int64_t replicate = 1; replicate <= study.replicates; ++replicate) {
            const auto former = formerRuns.find({point.number, replicate});
            // Former runs keep their ids, so ids need not rise along the list. Two points with two
            // replicates have runs 1 to 4; with three replicates the order becomes 1, 2, 5, 3, 4,
            // 6.
            const int64_t id = former != formerRuns.end() ? former->second : nextRun++;
            kept += former != formerRuns.end();
            // The seed is computed afresh from the point number and replicate, not from the run's
            // id or position, so reordering the design does not shift it.
            plan.runs.push_back({id, point.number, replicate, runSeed(study.seed, point.number, replicate, study.crn)});
        }
    }
    plan.indexNumbers();
    // Each former run must have been met once above. Lowering the replicates or dropping a value
    // leaves some unmatched, and the plan is refused before it reaches the caller.
    if (kept != previous.runs.size()) {
        throw EStudyError(study.path, 0,
                          "the study leaves out runs that were planned: only replicates and values may be added to a "
                          "planned study (plan it into another --out)");
    }
    return plan;
}

std::string planFile(const std::string& outDir) { return outDir + "/plan.csv"; }
std::string plannedStudyFile(const std::string& outDir) { return outDir + "/study.planned"; }

void writePlan(const std::string& outDir, const TPlan& plan, const TStudy& study) {
    TCsvRow header = {"run", "point", "replicate", "seed"};
    header.insert(header.end(), plan.targets.begin(), plan.targets.end());
    std::vector<TCsvRow> rows;
    for (const TPlannedRun& run : plan.runs) {
        TCsvRow row = {std::to_string(run.id), std::to_string(run.point), std::to_string(run.replicate),
                       std::to_string(run.seed)};
        const std::vector<std::string> texts = valueTexts(plan.pointNumbered(run.point).values);
        row.insert(row.end(), texts.begin(), texts.end());
        rows.push_back(row);
    }
    writeCsv(planFile(outDir), header, rows);
    if (study.design == TDesignKind::points) {
        writeFileAtomically(outDir + "/" + plannedPointsName, TTextReader::open(study.pointsPath).text());
    }
    // Written last: readPlan takes a folder without this copy as never planned, so a first plan
    // cut short earlier is not picked up as complete.
    writeFileAtomically(plannedStudyFile(outDir), TTextReader::open(study.path).text());
}

TPlan readPlan(const std::string& outDir, std::string& fingerprint) {
    TPlan plan;
    fingerprint.clear();
    if (!fileExists(planFile(outDir)) || !fileExists(plannedStudyFile(outDir))) return plan;
    fingerprint = studyFingerprint(parseStudy(TTextReader::open(plannedStudyFile(outDir)).text(), plannedStudyFile(outDir)));
    const std::string path = planFile(outDir);
    const TCsvTable table = readCsv(path);
    // The first four columns are fixed and the rest are targets; the minimum keeps a shorter
    // header from running past its end.
    plan.targets.assign(table.header.begin() + std::min<std::size_t>(4, table.header.size()), table.header.end());
    std::unordered_set<int64_t> known;
    plan.runs.reserve(table.rows.size());
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const TCsvRow& row = table.rows[r];
        if (row.size() < 4) throw EInOutError(path, static_cast<int>(r) + 2, "the row has fewer than four fields");
        TPlannedRun run{tableNumber<int64_t>(path, r, row[0]), tableNumber<int64_t>(path, r, row[1]),
                        tableNumber<int64_t>(path, r, row[2]), tableNumber<uint64_t>(path, r, row[3])};
        plan.runs.push_back(run);
        // The values repeat on each run of a point, so only its first row is read for them. Points
        // thus return in order of first appearance, and `steps` stays empty.
        if (!known.insert(run.point).second) continue;
        TPlanPoint point{run.point, {}};
        for (std::size_t i = 4; i < row.size(); ++i) point.values.push_back(tableNumber<float>(path, r, row[i]));
        plan.points.push_back(point);
    }
    plan.indexNumbers();
    return plan;
}
