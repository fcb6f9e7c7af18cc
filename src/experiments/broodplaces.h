#pragma once
// Where the brood of a saved state lies: how many brood agents (agents of classes bound to "TBroodAgent")
// stand on a source of humidity or on one of the eight places around one, in an experiment file (a seed or a
// snapshot "simul" + NNN + ".exp"), read as text: its nest section, its species section and its agents.
// Carried brood (written "x 0 y 0") counts as brood that is not near humidity.

#include "text/strutils.h"

struct TBroodPlaces {
    int brood = 0;
    int nearHumidity = 0;
    double share() const { return brood == 0 ? 0.0 : static_cast<double>(nearHumidity) / brood; }
};

TBroodPlaces broodNearHumidity(const TStringList& experimentLines);
