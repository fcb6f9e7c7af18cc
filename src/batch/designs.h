#pragma once
// The points of a study's design: one value per varied target, in the order of the vary lines.
//   grid    every combination of the values, the last target changing fastest;
//   lhs     a Latin hypercube of N samples over the ranges: each range cut into N equal strata, each stratum
//           used once per target, a uniform position inside it;
//   morris  R trajectories of k + 1 points over a grid of P levels (P even) of each range: a random start on
//           the grid, then one target after the other in a random order moved by delta = P / (2 (P - 1)) of its
//           range, up where that stays inside, else down;
//   sobol   Saltelli's sample of N base rows (batch/sobol.h): N (k + 2) points over the ranges;
//   points  the rows of the study's points table, in its order.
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

// The Morris indexes of one target: over the r steps that move it between two points with a response, the
// elementary effects (after - before) / delta, their mean mu, the mean of their magnitudes mu_star and their
// standard deviation sigma (NaN with fewer than two).
struct TMorrisIndex {
    std::size_t r = 0;
    double muStar = 0;
    double mu = 0;
    double sigma = 0;
};
// `responses[i]` is the response of point i, or NaN when it has none.
TMorrisIndex morrisIndex(const std::vector<TMorrisStep>& steps, std::size_t factor, const std::vector<double>& responses);
