#pragma once
// The recorded data files of a run: every file starts with the comment header of its kind; the saving hook
// appends its lines (demography, positions, tasks, task frequencies). The writes are operations of
// TExpManager (datafiles.cpp); the fixed texts are here.

#include <cstdint>
#include <string>

#include "text/strutils.h"

// The base name of the data file of kind 2 to 7 ("demograp.", "position.", "currTask.", "taskfreq.",
// "hierarch.", "history."), which NNN follows directly.
std::string dataFileBaseName(int kind);

// The lines that the header of kind k adds after its three common lines ("/Experiment:", "/Frequency: ",
// "/Date: "): the species' own types for the demography, the nest's width for the positions.
TStringList dataHeaderLines(int kind, const TStringList& ownTypes, int32_t nestWidth);

// "M/D/YYYY" without leading zeros, month first, as experiment and data files date their headers.
std::string headerDate();
