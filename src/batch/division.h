#pragma once
// The division of labour of a colony, measured on the counts of its workers' tasks: the index of Gorelick,
// Bertram, Killeen and Fewell (2004, Am. Nat. 164:677-682) and each worker's specialisation.
//
// With n(w, t) the count of worker w for task t, N their sum, p(w, t) = n(w, t) / N, p(w) and p(t) its
// margins:
//   index = I(W; T) / H(T), where I(W; T) = sum over w, t of p(w, t) ln(p(w, t) / (p(w) p(t))) and
//           H(T) = -sum over t of p(t) ln p(t);
// 0 when every worker has the same mix of tasks, 1 when each worker does one task only. The index is 0 when
// fewer than two tasks have counts (H(T) = 0) or nothing was counted.
//   specialisation of w = max over t of n(w, t) / sum over t of n(w, t), its largest task share (1 for a
//   worker that does one task only, 1/k for one that shares its time evenly among k tasks).
// Workers without any count take no part.

#include <vector>

struct TDivisionOfLabour {
    double index = 0;
    std::vector<double> specialisation;  // per worker that has counts, in the order of the matrix
    double meanSpecialisation() const;   // 0 without workers
};

// counts[w][t]: the count of worker w for task t (every row as long as the first).
TDivisionOfLabour divisionOfLabour(const std::vector<std::vector<double>>& counts);
