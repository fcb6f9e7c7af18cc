#pragma once
// The points of a study's design: one value per varied target, in the order of the vary lines.
//   grid    every combination of the values, the last target changing fastest;
//   lhs     a Latin hypercube of N samples over the ranges: each range cut into N equal strata, each stratum
//           used once per target, a uniform position inside it;
//   morris  R trajectories of k + 1 points over a grid of P levels (P even) of each range: a random start on
//           the grid, then one target after the other in a random order moved by delta = P / (2 (P - 1)) of its
//           range, up where that stays inside, else down.
// The drawn designs take their random numbers from the study's seed (splitmix64), so a study has the same
// points everywhere.

#include <cstddef>
#include <vector>

#include "batch/study.h"

using TPoint = std::vector<float>;

// One step of a Morris trajectory: from the point `before` to `after` (indexes into the design's points), the
// target `factor` moved by `delta` (a signed share of its range).
struct TMorrisStep {
    std::size_t before = 0;
    std::size_t after = 0;
    std::size_t factor = 0;
    double delta = 0;
};

struct TDesign {
    std::vector<TPoint> points;
    std::vector<TMorrisStep> steps;  // morris only
};

// A study without vary lines has one point without values.
TDesign makeDesign(const TStudy& study);
