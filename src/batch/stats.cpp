/*
 * Computes the summary of a sample and writes figures as text. summarize sorts its own copy of the
 * values, reads min, median and max by position, and takes the half width of the confidence
 * interval from tQuantile975. NaN marks a figure that one value cannot give, and figureText turns
 * it into an empty text.
 */
#include "batch/stats.h"

#include <algorithm>
#include <cmath>
#include <charconv>
#include <limits>
#include <numeric>

double tQuantile975(std::size_t degrees) {
    static const double table[] = {12.706205, 4.302653, 3.182446, 2.776445, 2.570582, 2.446912, 2.364624, 2.306004,
                                   2.262157, 2.228139, 2.200985, 2.178813, 2.160369, 2.144787, 2.131450, 2.119905,
                                   2.109816, 2.100922, 2.093024, 2.085963, 2.079614, 2.073873, 2.068658, 2.063899,
                                   2.059539, 2.055529, 2.051831, 2.048407, 2.045230, 2.042272};
    // Entry 0 belongs to 1 degree of freedom, so 4 degrees give 2.776445.
    if (degrees >= 1 && degrees <= std::size(table)) return table[degrees - 1];
    // Beyond the table, the Cornish-Fisher expansion around the normal quantile (within 1e-5 there).
    const double z = 1.959963985;
    // For 40 degrees the terms add up to about 2.02108.
    const double v = static_cast<double>(degrees);
    const double z3 = z * z * z;
    const double z5 = z3 * z * z;
    const double z7 = z5 * z * z;
    return z + (z3 + z) / (4 * v) + (5 * z5 + 16 * z3 + 3 * z) / (96 * v * v) +
           (3 * z7 + 19 * z5 + 17 * z3 - 15 * z) / (384 * v * v * v);
}

TSummary summarize(std::vector<double> values) {
    TSummary summary;
    summary.n = values.size();
    std::sort(values.begin(), values.end());
    const double n = static_cast<double>(values.size());
    summary.mean = std::accumulate(values.begin(), values.end(), 0.0) / n;
    // The first and last of the sorted values; an empty sample has neither, so callers must pass
    // at least one.
    summary.min = values.front();
    summary.max = values.back();
    const std::size_t middle = values.size() / 2;
    summary.median = values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    // With one value the divisor n - 1 would be 0.
    if (values.size() < 2) {
        summary.sd = summary.se = summary.ciLow = summary.ciHigh = std::numeric_limits<double>::quiet_NaN();
        return summary;
    }
    double squares = 0;
    for (double value : values) squares += (value - summary.mean) * (value - summary.mean);
    summary.sd = std::sqrt(squares / (n - 1));
    summary.se = summary.sd / std::sqrt(n);
    // The values 1, 2, 3, 4 have mean 2.5, sd 1.291 and se 0.6455; times 3.182446 for 3 degrees
    // this is 2.054, so the interval runs from 0.446 to 4.554.
    const double half = tQuantile975(values.size() - 1) * summary.se;
    summary.ciLow = summary.mean - half;
    summary.ciHigh = summary.mean + half;
    return summary;
}

std::string figureText(double value) {
    if (std::isnan(value)) return {};
    // to_chars: "." whatever the locale.
    char buffer[40];
    const auto [end, failure] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 10);
    return failure == std::errc() ? std::string(buffer, end) : std::string();
}
