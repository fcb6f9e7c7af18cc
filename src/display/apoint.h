#pragma once
// A point of the nest: a column and a row, both counted from 1.

#include <cstdint>

class TApoint {
public:
    TApoint(int32_t x, int32_t y) : x(x), y(y) {}
    int32_t x;  // column
    int32_t y;  // row

    bool operator==(const TApoint&) const = default;
};
