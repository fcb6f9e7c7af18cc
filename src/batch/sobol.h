#pragma once
// Sobol's sensitivity indices by Saltelli's sampling.
//
// The sample: two independent matrices A and B of N rows over the unit cube of the k varied targets (uniform
// numbers from the study's seed, splitmix64), and for each target i the matrix AB_i, which is A with its column
// i taken from B. The points of the design are, in this order, the N rows of A, the N rows of B, then the N rows
// of AB_1, ..., AB_k: N (k + 2) points, each share scaled to its target's from/to range.
//
// The indices of a response (one value per point; NaN where a point has none), over the rows j whose values
// f_A(j), f_B(j) and f_ABi(j) all exist, with V the variance (divisor n - 1) of the f_A and f_B of those rows:
//   first order  S_i  = mean_j f_B(j) (f_ABi(j) - f_A(j)) / V       (Saltelli et al. 2010)
//   total        ST_i = mean_j (f_A(j) - f_ABi(j))^2 / (2 V)         (Jansen 1999)
// Their 95% intervals are the 2.5% and 97.5% percentiles of the same estimates over bootstrap resamples of
// those rows (drawn with replacement, from the seed given).

#include <cstddef>
#include <cstdint>
#include <vector>

// The sample's shares: N (k + 2) rows of k numbers in [0, 1), in the order above.
std::vector<std::vector<double>> saltelliSample(std::size_t n, std::size_t k, uint64_t seed);

struct TSobolIndex {
    std::size_t rows = 0;  // the rows the estimates use
    double first = 0;
    double firstLow = 0;
    double firstHigh = 0;
    double total = 0;
    double totalLow = 0;
    double totalHigh = 0;
};

// The indices of target `factor` (from 0) of a response over a sample of `n` base rows and `k` targets
// (`responses` holds N (k + 2) values in the sample's order); `resamples` bootstrap resamples drawn from `seed`.
// With fewer than two usable rows, or no variance, the figures are NaN.
TSobolIndex sobolIndex(const std::vector<double>& responses, std::size_t n, std::size_t k, std::size_t factor,
                       std::size_t resamples, uint64_t seed);
