#pragma once
// The nest's shared state: the table of place codes and the four lists of source points.
// The nest's size lives in the display manager (nestWidth, nestHeight).

#include <cstdint>
#include <vector>

#include "display/apoint.h"

// Place codes.
constexpr int32_t codeFree = 0;
constexpr int32_t codeObstacle = 1;
constexpr int32_t codeLight = 2;
constexpr int32_t codeHumidity = 3;
constexpr int32_t codeFoodLocation = 4;
constexpr int32_t codeOutside = 5;

// The largest nest: columns and rows.
constexpr int32_t maxNestSide = 100;

// nestCodes[x][y], column x and row y from 1 to 100 (index 0 is unused). Only the rectangle of the
// current nest has meaning; cells outside it keep what an earlier nest left there.
extern int32_t nestCodes[maxNestSide + 1][maxNestSide + 1];

// The source points of the nest, in reading order (row by row from row 1, each row from column 1).
extern std::vector<TApoint> lightSources;
extern std::vector<TApoint> humiditySources;
extern std::vector<TApoint> foodLocations;
extern std::vector<TApoint> outsidePlaces;
