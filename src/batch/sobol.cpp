/*
 * Draws the points of a Sobol design and estimates one target's sensitivity indices from the
 * responses at those points. The two public functions share only the order of the rows: sobolIndex
 * finds the values of a base row by its position, so a change of order in saltelliSample must be
 * made there too. Rows with a missing value are dropped, the estimates are taken over the rest,
 * and the same estimator then runs on resampled rows to give the intervals.
 */
#include "batch/sobol.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <utility>

#include "batch/seeds.h"

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// The values of one usable row: f_A, f_B and f_ABi.
struct TRow {
    double a;
    double b;
    double ab;
};

// S_i and ST_i over the rows picked (indexes into `rows`).
std::pair<double, double> estimates(const std::vector<TRow>& rows, const std::vector<std::size_t>& picked) {
    const double count = static_cast<double>(picked.size());
    double sum = 0;
    for (std::size_t j : picked) sum += rows[j].a + rows[j].b;
    const double mean = sum / (2 * count);
    // Each picked row gives two values, f_A and f_B, hence 2 * count values about one common mean.
    double squares = 0;
    double first = 0;
    double total = 0;
    for (std::size_t j : picked) {
        const TRow& row = rows[j];
        squares += (row.a - mean) * (row.a - mean) + (row.b - mean) * (row.b - mean);
        first += row.b * (row.ab - row.a);
        total += (row.a - row.ab) * (row.a - row.ab);
    }
    const double variance = squares / (2 * count - 1);
    // Written as a negation so that a NaN variance is caught along with zero, before the
    // divisions.
    if (!(variance > 0)) return {notANumber, notANumber};
    return {first / count / variance, total / count / (2 * variance)};
}

// The percentile `share` of sorted values, interpolated between neighbours.
double percentile(const std::vector<double>& sorted, double share) {
    // With 1000 values, the share 0.025 falls at 24.975, between the elements 24 and 25. `sorted`
    // must not be empty, or the size less one would wrap around.
    const double at = share * static_cast<double>(sorted.size() - 1);
    const std::size_t below = static_cast<std::size_t>(std::floor(at));
    const std::size_t above = std::min(below + 1, sorted.size() - 1);
    return sorted[below] + (at - static_cast<double>(below)) * (sorted[above] - sorted[below]);
}

}  // namespace

std::vector<std::vector<double>> saltelliSample(std::size_t n, std::size_t k, uint64_t seed) {
    // The constant differs from the one in sobolIndex, so that sample and resamples draw from
    // different streams of the same study seed.
    TSplitMix random(splitmix64(seed ^ 0x736F626F6CULL));
    std::vector<std::vector<double>> a(n, std::vector<double>(k));
    std::vector<std::vector<double>> b(n, std::vector<double>(k));
    for (auto* matrix : {&a, &b}) {
        for (auto& row : *matrix) {
            for (double& share : row) share = random.uniform();
        }
    }
    std::vector<std::vector<double>> sample = a;
    sample.insert(sample.end(), b.begin(), b.end());
    for (std::size_t i = 0; i < k; ++i) {
        for (std::size_t j = 0; j < n; ++j) {
            sample.push_back(a[j]);
            sample.back()[i] = b[j][i];
        }
    }
    return sample;
}

TSobolIndex sobolIndex(const std::vector<double>& responses, std::size_t n, std::size_t k, std::size_t factor,
                       std::size_t resamples, uint64_t seed) {
    TSobolIndex index;
    index.first = index.firstLow = index.firstHigh = notANumber;
    index.total = index.totalLow = index.totalHigh = notANumber;
    if (responses.size() != n * (k + 2) || factor >= k) return index;
    std::vector<TRow> rows;
    for (std::size_t j = 0; j < n; ++j) {
        // With n = 4, A is at 0 to 3, B at 4 to 7 and the block of factor 1 at 12 to 15.
        const TRow row{responses[j], responses[n + j], responses[(2 + factor) * n + j]};
        if (!std::isnan(row.a) && !std::isnan(row.b) && !std::isnan(row.ab)) rows.push_back(row);
    }
    index.rows = rows.size();
    if (rows.size() < 2) return index;
    std::vector<std::size_t> picked(rows.size());
    for (std::size_t j = 0; j < picked.size(); ++j) picked[j] = j;
    std::tie(index.first, index.total) = estimates(rows, picked);
    if (std::isnan(index.first) || resamples == 0) return index;

    // Adding the factor gives each target its own stream, and a repeated call gives the same
    // intervals.
    TSplitMix random(splitmix64(seed ^ (0x626F6F74ULL + factor)));
    std::vector<double> firsts;
    std::vector<double> totals;
    for (std::size_t r = 0; r < resamples; ++r) {
        for (std::size_t& j : picked) j = random.below(rows.size());
        const auto [first, total] = estimates(rows, picked);
        // A resample may pick the same row throughout and have no variance. It is left out, as NaN
        // would break the sorting.
        if (std::isnan(first)) continue;
        firsts.push_back(first);
        totals.push_back(total);
    }
    if (firsts.empty()) return index;
    std::sort(firsts.begin(), firsts.end());
    std::sort(totals.begin(), totals.end());
    index.firstLow = percentile(firsts, 0.025);
    index.firstHigh = percentile(firsts, 0.975);
    index.totalLow = percentile(totals, 0.025);
    index.totalHigh = percentile(totals, 0.975);
    return index;
}
