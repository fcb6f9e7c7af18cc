/*
 * Builds the list of points at which a study is run, and computes the Morris indexes from the
 * responses at those points. makeDesign picks one builder by the study's design kind; the drawn
 * ones work with shares from 0 to 1 of each range, which scaled() turns into values. A point's
 * position in the list is its identity: the Morris steps refer to points by index, and morrisIndex
 * looks up the responses with the same indexes, so the points must not be reordered in between.
 */
#include "batch/designs.h"

#include <cmath>
#include <numeric>
#include <utility>

#include "batch/seeds.h"
#include "batch/sobol.h"
#include "batch/stats.h"

namespace {

TDesign gridDesign(const TStudy& study) {
    TDesign design;
    // Starts from one empty point, which each target extends: values {1, 2} and then {10, 20} give
    // (1, 10), (1, 20), (2, 10), (2, 20). Without targets that one empty point remains.
    design.points.emplace_back();
    for (const TVary& vary : study.varies) {
        std::vector<TPoint> longer;
        for (const TPoint& point : design.points) {
            for (float value : vary.values) {
                longer.push_back(point);
                longer.back().push_back(value);
            }
        }
        design.points = std::move(longer);
    }
    return design;
}

float scaled(const TVary& vary, double share) { return static_cast<float>(vary.from + share * (vary.to - vary.from)); }

TDesign lhsDesign(const TStudy& study) {
    TSplitMix random(splitmix64(study.seed ^ 0x6C6873ULL));
    const std::size_t n = static_cast<std::size_t>(study.samples);
    TDesign design;
    design.points.assign(n, TPoint{});
    for (const TVary& vary : study.varies) {
        std::vector<std::size_t> strata(n);
        std::iota(strata.begin(), strata.end(), std::size_t{0});
        // Shuffles the strata anew for each target, so that each stratum is used once per target
        // and the pairing between targets is random. The order of the draws is part of the result:
        // changing it changes the points of a given seed.
        for (std::size_t i = n; i > 1; --i) std::swap(strata[i - 1], strata[random.below(i)]);
        for (std::size_t i = 0; i < n; ++i) {
            // With n = 4, stratum 2 and a draw of 0.5 the share is 2.5 / 4 = 0.625, which is 6.25
            // on a range from 0 to 10.
            design.points[i].push_back(scaled(vary, (static_cast<double>(strata[i]) + random.uniform()) / static_cast<double>(n)));
        }
    }
    return design;
}

TDesign morrisDesign(const TStudy& study) {
    TSplitMix random(splitmix64(study.seed ^ 0x6D6F72726973ULL));
    const std::size_t k = study.varies.size();
    const int32_t levels = study.levels;
    // With 4 levels the shares are 0, 1/3, 2/3 and 1, and delta is 4 / 6 = 2/3. The count of
    // levels must be above 1, or this divides by zero.
    const double delta = static_cast<double>(levels) / (2.0 * (levels - 1));
    TDesign design;
    for (int32_t t = 0; t < study.trajectories; ++t) {
        std::vector<double> shares(k);
        for (double& share : shares) share = static_cast<double>(random.below(static_cast<uint64_t>(levels))) / (levels - 1);
        std::vector<std::size_t> order(k);
        std::iota(order.begin(), order.end(), std::size_t{0});
        for (std::size_t i = k; i > 1; --i) std::swap(order[i - 1], order[random.below(i)]);
        const auto pointOf = [&] {
            TPoint point;
            for (std::size_t j = 0; j < k; ++j) point.push_back(scaled(study.varies[j], shares[j]));
            return point;
        };
        design.points.push_back(pointOf());
        for (std::size_t factor : order) {
            // With 4 levels, a share of 1/3 moves up to 1, while 2/3 would pass 1 and moves down
            // to 0. The small tolerance keeps a sum that rounding puts just above 1 from being
            // turned down.
            const double move = shares[factor] + delta <= 1.0 + 1e-12 ? delta : -delta;
            shares[factor] += move;
            design.points.push_back(pointOf());
            // The step joins the last two points, so it has to be recorded after the new point is
            // added.
            design.steps.push_back({design.points.size() - 2, design.points.size() - 1, factor, move});
        }
    }
    return design;
}

TDesign sobolDesign(const TStudy& study) {
    TDesign design;
    for (const std::vector<double>& shares :
         saltelliSample(static_cast<std::size_t>(study.samples), study.varies.size(), study.seed)) {
        TPoint point;
        for (std::size_t j = 0; j < shares.size(); ++j) point.push_back(scaled(study.varies[j], shares[j]));
        design.points.push_back(point);
    }
    return design;
}

}  // namespace

TDesign makeDesign(const TStudy& study) {
    switch (study.design) {
        case TDesignKind::lhs:
            return lhsDesign(study);
        case TDesignKind::morris:
            return morrisDesign(study);
        case TDesignKind::sobol:
            return sobolDesign(study);
        case TDesignKind::points: {
            TDesign design;
            design.points = study.points;
            return design;
        }
        case TDesignKind::grid:
            break;
    }
    return gridDesign(study);
}

TMorrisIndex morrisIndex(const std::vector<TMorrisStep>& steps, std::size_t factor, const std::vector<double>& responses) {
    std::vector<double> effects;
    std::vector<double> magnitudes;
    for (const TMorrisStep& step : steps) {
        // A step needs a response at both ends, so a point without one drops the steps on either
        // side of it.
        if (step.factor != factor || std::isnan(responses[step.before]) || std::isnan(responses[step.after])) continue;
        // Dividing by the signed delta gives a downward move the same sign as an upward one: from
        // 10 to 4 with delta -2/3 is an effect of 9. Effects of 9 and -9 give mu 0 but mu_star 9.
        effects.push_back((responses[step.after] - responses[step.before]) / step.delta);
        magnitudes.push_back(std::fabs(effects.back()));
    }
    TMorrisIndex index;
    index.r = effects.size();
    if (effects.empty()) return index;
    const TSummary plain = summarize(effects);
    index.mu = plain.mean;
    index.sigma = plain.sd;
    index.muStar = summarize(magnitudes).mean;
    return index;
}
