#pragma once
// The recorded data files of a run: every file starts with the comment header of its kind; the saving hook
// appends its lines (demography, positions, tasks, task frequencies). The writes are operations of
// TExpManager (datafiles.cpp); the fixed texts are here.

#include <cstddef>
#include <cstdint>
#include <string>

#include "text/strutils.h"

// The base name of the data file of kind 2 to 7 ("demograp.", "position.", "currTask.", "taskfreq.",
// "hierarch.", "history."), which NNN follows directly.
std::string dataFileBaseName(int kind);

// The lines that the header of kind k adds after its three common lines ("/Experiment:", "/Frequency: ",
// "/Date: "): the species' own types for the demography, the nest's width for the positions.
TStringList dataHeaderLines(int kind, const TStringList& ownTypes, int32_t nestWidth);

// The byte offset in the text of a data file of kind 2 to 7 where the lines of the first write made after
// cycle `time` begin (npos when every write was made at `time` or before): a line for a demography, positions
// or history write, the two lines of a tasks write, the block that a task-frequency write begins with an
// empty line. The writes of a file follow one another in the order of their cycles.
std::size_t firstWritePast(int kind, const std::string& text, int32_t time);

// "M/D/YYYY" without leading zeros, month first, as experiment and data files date their headers.
std::string headerDate();
