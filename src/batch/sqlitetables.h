#pragma once
// The tables of a study in one SQLite file, for readers that would rather query than read CSV: every table that
// collect wrote into the output folder (results, tasks, runs, summary, morris, sobol) becomes a table of the same
// name and columns in OUT/results.sqlite, each value stored as an integer or a real where its text is one, NULL
// where it is empty, text otherwise; a table with the columns "run" or "point" is indexed by them. The file is
// written under a temporary name and renamed over results.sqlite, so that a reader never sees half of it.

#include <string>

// Writes OUT/results.sqlite from the CSV tables of `outDir`; an EInOutError names the file that failed.
void writeSqliteTables(const std::string& outDir);
