#pragma once
// Figures of a saved state, read from an experiment file (a seed or a snapshot "simul" + NNN + ".exp") as
// text: its nest section, its species section and its agent records. The measures of the model library that
// no data file of a run gives are taken here, from the snapshot a run writes.

#include <string>
#include <utility>
#include <vector>

#include "text/strutils.h"

// How many brood agents (agents of classes bound to "TBroodAgent") stand on a source of humidity or on one of
// the eight places around one. Carried brood (written "x 0 y 0") counts as brood that is not near humidity.
struct TBroodPlaces {
    int brood = 0;
    int nearHumidity = 0;
    double share() const { return brood == 0 ? 0.0 : static_cast<double>(nearHumidity) / brood; }
};

TBroodPlaces broodNearHumidity(const TStringList& experimentLines);

// The food that the agents of each type hold: the sum of their variables "foodLevel", carried agents included,
// for each type of the species' classes (0 for a type without agents), in ascending type order. Agents of the
// kernel's classes (food, sources), which the file does not define, take no part.
std::vector<std::pair<std::string, double>> foodByType(const TStringList& experimentLines);
