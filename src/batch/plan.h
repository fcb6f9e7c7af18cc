#pragma once
// The plan of a study: its points (numbered from 1) and its runs (numbered from 1), each run a point and a
// replicate with its seed. It is kept in the output folder as plan.csv (run, point, replicate, seed and one
// column per varied target) beside study.planned, the study text it was made from. Planning again after the
// study file changed keeps every point, run number and seed of the former plan, which is allowed only when the
// study adds replicates or values and changes nothing else; new points and runs are numbered after the former.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "batch/designs.h"
#include "batch/study.h"

struct TPlanPoint {
    int64_t number = 0;
    TPoint values;
};

struct TPlannedRun {
    int64_t id = 0;
    int64_t point = 0;
    int64_t replicate = 0;
    uint64_t seed = 0;
};

struct TPlan {
    std::vector<std::string> targets;  // the varied targets, as the study writes them
    std::vector<TPlanPoint> points;    // in the order of the design
    std::vector<TPlannedRun> runs;     // by point in design order, then replicate
    std::vector<TMorrisStep> steps;    // of a morris design, over `points`

    // Looked up in the index that `indexNumbers` makes.
    const TPlanPoint& pointNumbered(int64_t number) const;
    const TPlannedRun* runNumbered(int64_t id) const;
    // Makes the index of the point and run numbers; called once the points and runs are complete.
    void indexNumbers();
    // The values of a run's point as parameters.
    std::vector<TParameter> parameters(const TStudy& study, const TPlannedRun& run) const;

private:
    std::unordered_map<int64_t, std::size_t> pointAt;  // number -> position in `points`
    std::unordered_map<int64_t, std::size_t> runAt;    // id -> position in `runs`
};

// The plan of the study; with a former plan (`previous` not empty), its numbers and seeds are kept. An
// EStudyError (naming the study file) when the study changed otherwise than by added replicates or values.
TPlan makePlan(const TStudy& study, const TPlan& previous, const std::string& previousFingerprint);

// The output folder's plan files.
std::string planFile(const std::string& outDir);
std::string plannedStudyFile(const std::string& outDir);
// A points design's table goes beside it as OUT/study.points, which the planned copy of the study reads.
void writePlan(const std::string& outDir, const TPlan& plan, const TStudy& study);
// The plan kept in the output folder, with the fingerprint of the study it was made from; an empty plan when
// the study was never planned.
TPlan readPlan(const std::string& outDir, std::string& fingerprint);
