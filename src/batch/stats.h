#pragma once
// The summary figures of a sample: n, mean, standard deviation (n - 1), standard error, the 95% confidence
// interval of the mean (Student's t with n - 1 degrees of freedom), min, median and max. The figures that need
// two values or more are absent (NaN) with one.

#include <cstddef>
#include <string>
#include <vector>

struct TSummary {
    std::size_t n = 0;
    double mean = 0;
    double sd = 0;
    double se = 0;
    double ciLow = 0;
    double ciHigh = 0;
    double min = 0;
    double median = 0;
    double max = 0;
};

// The summary of at least one value.
TSummary summarize(std::vector<double> values);
// The 0.975 quantile of Student's t with `degrees` degrees of freedom (1 or more).
double tQuantile975(std::size_t degrees);
// A figure as the tables write it: up to ten significant digits, "" for NaN.
std::string figureText(double value);
