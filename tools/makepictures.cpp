// Draws the picture files of data/IMAGES/: one BMP file per sheet, one row of 20 × 20 pictures per
// image set, in the order in which species files list the sets. White is the transparent colour
// of every picture, so the drawings keep clear of pure white.
//
//   orlix_makepictures OUTPUT_FOLDER
//
// To restyle a picture, change its drawing function; to add a species' pictures, add a sheet to
// sheets() with one row per image set.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "picturesheet.h"

namespace {

class Picture {
public:
    Picture() : pixels(side * side, white) {}

    Colour at(int x, int y) const { return pixels[y * side + x]; }
    const Pixels& data() const { return pixels; }
    void set(int x, int y, Colour colour) {
        if (x >= 0 && x < side && y >= 0 && y < side) pixels[y * side + x] = colour;
    }
    // Every pixel whose centre satisfies `inside` takes the colour.
    void paint(const std::function<bool(double x, double y)>& inside, Colour colour) {
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                if (inside(x + 0.5, y + 0.5)) set(x, y, colour);
            }
        }
    }
    void rect(int left, int top, int right, int bottom, Colour colour) {  // right and bottom excluded
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) set(x, y, colour);
        }
    }
    void ellipse(double cx, double cy, double rx, double ry, Colour colour) {
        paint([&](double x, double y) { return std::pow((x - cx) / rx, 2) + std::pow((y - cy) / ry, 2) <= 1.0; },
              colour);
    }
    void disc(double cx, double cy, double r, Colour colour) { ellipse(cx, cy, r, r, colour); }
    // A straight stroke of the given width between two points.
    void line(double x0, double y0, double x1, double y1, double width, Colour colour) {
        paint(
            [&](double x, double y) {
                double dx = x1 - x0, dy = y1 - y0;
                double t = ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy);
                t = std::fmax(0.0, std::fmin(1.0, t));
                return std::hypot(x - (x0 + t * dx), y - (y0 + t * dy)) <= width / 2;
            },
            colour);
    }
    void polygon(const std::vector<std::pair<double, double>>& corners, Colour colour) {
        paint(
            [&](double x, double y) {
                bool inside = false;
                for (size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
                    auto [xi, yi] = corners[i];
                    auto [xj, yj] = corners[j];
                    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
                }
                return inside;
            },
            colour);
    }
    // Recolours the drawn pixels that touch the background (or the picture's edge where `edge` says so).
    void outline(Colour colour, bool edge = false) {
        std::vector<Colour> before = pixels;
        auto blank = [&](int x, int y) {
            if (x < 0 || x >= side || y < 0 || y >= side) return edge;
            return before[y * side + x] == white;
        };
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                if (before[y * side + x] == white) continue;
                if (blank(x - 1, y) || blank(x + 1, y) || blank(x, y - 1) || blank(x, y + 1)) set(x, y, colour);
            }
        }
    }

private:
    Pixels pixels;
};

// The small fixed grain of a texture: the same pixel of every picture gets the same value.
int grain(int x, int y) { return static_cast<int>((static_cast<unsigned>(x * 73856093) ^ static_cast<unsigned>(y * 19349663)) % 7u); }

// Obstacles: a block of packed earth with an arm towards each neighbouring obstacle, so that walls
// join up. shape - 1 = 8 · north + 4 · south + 2 · west + east.
Picture obstacle(int shape) {
    const int joins = shape - 1;
    const bool north = joins & 8, south = joins & 4, west = joins & 2, east = joins & 1;
    constexpr int low = 3, high = side - 3;  // the block's span, and the width of every arm
    Picture p;
    p.rect(low, low, high, high, 0x7A5634);
    if (north) p.rect(low, 0, high, low, 0x7A5634);
    if (south) p.rect(low, high, high, side, 0x7A5634);
    if (west) p.rect(0, low, low, high, 0x7A5634);
    if (east) p.rect(high, low, side, high, 0x7A5634);
    // Two arms at right angles close the corner between them, so that masses of obstacles look solid.
    if (north && west) p.rect(0, 0, low, low, 0x7A5634);
    if (north && east) p.rect(high, 0, side, low, 0x7A5634);
    if (south && west) p.rect(0, high, low, side, 0x7A5634);
    if (south && east) p.rect(high, high, side, side, 0x7A5634);
    // Rounded corners where no arm meets them.
    if (!north && !west) p.set(low, low, white);
    if (!north && !east) p.set(high - 1, low, white);
    if (!south && !west) p.set(low, high - 1, white);
    if (!south && !east) p.set(high - 1, high - 1, white);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            if (p.at(x, y) == white) continue;
            int g = grain(x, y);
            if (g == 0) p.set(x, y, 0x9C7650);
            else if (g == 1) p.set(x, y, 0x5E4127);
        }
    }
    p.outline(0x3B2714);
    return p;
}

// A source of humidity: a drop of water.
Picture humidity() {
    Picture p;
    p.disc(10, 12.5, 5.5, 0x2E7BD6);
    p.polygon({{10, 1.5}, {15, 10.5}, {5, 10.5}}, 0x2E7BD6);
    p.outline(0x164A8C);
    p.ellipse(7.8, 12, 1.2, 2.2, 0xA9D2FA);
    return p;
}

// A source of light: the sun with its rays.
Picture light() {
    Picture p;
    for (int k = 0; k < 8; ++k) {
        double a = k * std::numbers::pi / 4;
        p.line(10 + 6 * std::cos(a), 10 + 6 * std::sin(a), 10 + 9 * std::cos(a), 10 + 9 * std::sin(a), 1.8, 0xF29A00);
    }
    p.disc(10, 10, 5, 0xFFD21F);
    p.outline(0xC46F00);
    p.disc(8.5, 8.5, 1.3, 0xFFF2A8);
    return p;
}

// A food location: a green clearing with a ring of marker stones, where food appears.
Picture locFood() {
    Picture p;
    p.disc(10, 10, 8.5, 0x3F8F3A);
    p.disc(10, 10, 6.5, 0x8CCB5E);
    for (int k = 0; k < 6; ++k) {
        double a = k * std::numbers::pi / 3 + std::numbers::pi / 6;
        p.disc(10 + 7.5 * std::cos(a), 10 + 7.5 * std::sin(a), 1.2, 0x2B5E27);
    }
    p.line(7, 10, 13, 10, 1.5, 0x2B5E27);
    p.line(10, 7, 10, 13, 1.5, 0x2B5E27);
    return p;
}

// The outside: an opening to the open air, with an arrow pointing out.
Picture outside() {
    Picture p;
    p.rect(1, 1, 19, 19, 0x8ECFE8);
    p.rect(1, 15, 19, 19, 0x58A845);
    p.outline(0x2F6F8F, true);
    p.polygon({{10, 2.5}, {16, 9}, {12.5, 9}, {12.5, 14.5}, {7.5, 14.5}, {7.5, 9}, {4, 9}}, 0x1F4E79);
    return p;
}

// Food: a small heap of seeds, each with its own rim, drawn from the back of the heap to the front.
Picture food() {
    Picture p;
    const double seeds[][3] = {{10, 5.5, 0.3},   {7, 9.5, 0.8},    {13, 9.5, -0.8},
                               {5, 14, 0.2},     {10, 14.5, -0.3}, {15, 14, 0.6}};
    for (const auto& seed : seeds) {
        const double cx = seed[0], cy = seed[1], turn = seed[2];
        auto inSeed = [&](double scale) {
            return [=](double x, double y) {
                double u = ((x - cx) * std::cos(turn) + (y - cy) * std::sin(turn)) / (3.2 * scale);
                double v = (-(x - cx) * std::sin(turn) + (y - cy) * std::cos(turn)) / (2.2 * scale);
                return u * u + v * v <= 1.0;
            };
        };
        p.paint(inSeed(1.0), 0x7A4E12);
        p.paint(inSeed(0.62), 0xD9A441);
        p.set(static_cast<int>(cx) - 1, static_cast<int>(cy) - 1, 0xF5D78E);
    }
    return p;
}

struct ImageSet {
    std::string name;
    std::vector<Picture> pictures;
};

struct Sheet {
    std::string file;
    std::vector<ImageSet> rows;
};

std::vector<Sheet> sheets() {
    ImageSet obstacles{"obstacle", {}};
    for (int shape = 1; shape <= 16; ++shape) obstacles.pictures.push_back(obstacle(shape));
    return {
        {"kernel.bmp",
         {obstacles,
          {"humidity", {humidity()}},
          {"light", {light()}},
          {"loc_food", {locFood()}},
          {"outside", {outside()}},
          {"food", {food()}}}},
    };
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    bool ok = true;
    for (const Sheet& sheet : sheets()) {
        std::vector<std::vector<Pixels>> rows;
        for (const ImageSet& set : sheet.rows) {
            rows.emplace_back();
            for (const Picture& picture : set.pictures) rows.back().push_back(picture.data());
        }
        ok = writeSheet(std::string(argv[1]) + "/" + sheet.file, rows) && ok;
    }
    return ok ? 0 : 1;
}
