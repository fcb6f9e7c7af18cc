/*
 * Defines the nest's shared tables; every code starts as codeFree.
 */
#include "kernel/nestcodes.h"

int32_t nestCodes[maxNestSide + 1][maxNestSide + 1] = {};

std::vector<TApoint> lightSources;
std::vector<TApoint> humiditySources;
std::vector<TApoint> foodLocations;
std::vector<TApoint> outsidePlaces;
