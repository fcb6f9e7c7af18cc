/*
 * Copies small pictures into one RGB buffer and has stb write it as a BMP file. Picture n of row r
 * lands at (20n, 20r); the buffer starts white, so the cells after a short row stay white. Each
 * picture must hold 400 colours, as none is checked.
 */
#include "picturesheet.h"

#include <algorithm>
#include <cstdio>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

bool writeSheet(const std::string& path, const std::vector<std::vector<Pixels>>& rows) {
    std::size_t columns = 1;
    for (const auto& row : rows) columns = std::max(columns, row.size());
    const int width = static_cast<int>(columns) * side;
    const int height = static_cast<int>(rows.size()) * side;
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3, 0xFF);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t n = 0; n < rows[r].size(); ++n) {
            for (int y = 0; y < side; ++y) {
                for (int x = 0; x < side; ++x) {
                    // With 3 columns the width is 60: r = 1, n = 2, x = y = 0 gives (20 × 60 + 40)
                    // × 3 = 3720.
                    const std::size_t at = ((r * side + y) * width + n * side + x) * 3;
                    const Colour c = rows[r][n][y * side + x];
                    rgb[at] = static_cast<unsigned char>(c >> 16);
                    rgb[at + 1] = static_cast<unsigned char>(c >> 8);
                    rgb[at + 2] = static_cast<unsigned char>(c);
                }
            }
        }
    }
    if (!stbi_write_bmp(path.c_str(), width, height, 3, rgb.data())) {
        std::fprintf(stderr, "%s: cannot write the picture file\n", path.c_str());
        return false;
    }
    std::printf("%s: %zu sets, %d × %d pixels\n", path.c_str(), rows.size(), width, height);
    return true;
}
