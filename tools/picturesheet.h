#pragma once
// The picture sheets of the drawing tools: one row of 20 × 20 pictures per image set, in a BMP file.
// White is the transparent colour of every picture, so the drawings keep clear of pure white.

#include <cstdint>
#include <string>
#include <vector>

constexpr int side = 20;  // the width and height of a picture in pixels

using Colour = uint32_t;  // 0xRRGGBB
constexpr Colour white = 0xFFFFFF;

using Pixels = std::vector<Colour>;  // a picture: side × side colours, row by row from the top

// Writes the rows of pictures to the BMP file `path`, as wide as the longest row (white where a row is
// shorter), and prints what it wrote; false, with a message, when the file cannot be written.
bool writeSheet(const std::string& path, const std::vector<std::vector<Pixels>>& rows);
