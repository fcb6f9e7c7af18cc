// Draws data/IMAGES/harvesters.bmp, the pictures of the demo species (data/SPECIES/harvesters.spc), and the
// sheets of the species of the model library (division.bmp, ...): one row of 20 × 20 pictures per image set,
// in the order of each species' graphics block. Moving agents have one
// picture per heading (column k faces direction k: 0 up, then clockwise in steps of 45°); brood has one
// small picture, drawn in the middle of its square so that brood of one place stands scattered in the cell.
// White is the transparent colour, so the drawings keep clear of pure white.
//
//   orlix_makedemopictures OUTPUT_FOLDER

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "picturesheet.h"

namespace {

// A drawing in the square's own coordinates (0..20 both ways, y downwards): the colour at a point, or none.
using Shape = std::function<std::optional<Colour>(double x, double y)>;

bool inEllipse(double x, double y, double cx, double cy, double rx, double ry) {
    const double u = (x - cx) / rx, v = (y - cy) / ry;
    return u * u + v * v <= 1.0;
}

bool nearSegment(double x, double y, double x0, double y0, double x1, double y1, double width) {
    const double dx = x1 - x0, dy = y1 - y0;
    double t = ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy);
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(x - (x0 + t * dx), y - (y0 + t * dy)) <= width / 2;
}

// Layers drawn from the first to the last: a later layer covers an earlier one.
Shape layers(std::vector<Shape> parts) {
    return [parts](double x, double y) -> std::optional<Colour> {
        std::optional<Colour> colour;
        for (const Shape& part : parts) {
            if (auto c = part(x, y)) colour = c;
        }
        return colour;
    };
}

Shape ellipse(double cx, double cy, double rx, double ry, Colour colour) {
    return [=](double x, double y) -> std::optional<Colour> {
        if (inEllipse(x, y, cx, cy, rx, ry)) return colour;
        return std::nullopt;
    };
}

Shape segment(double x0, double y0, double x1, double y1, double width, Colour colour) {
    return [=](double x, double y) -> std::optional<Colour> {
        if (nearSegment(x, y, x0, y0, x1, y1, width)) return colour;
        return std::nullopt;
    };
}

// An ant facing up: abdomen, thorax and head along the middle line, six legs, two antennae; `scale` > 1
// makes a larger body (the queen), `wings` adds the queen's wing stubs.
Shape ant(Colour body, Colour dark, double scale, bool wings) {
    auto s = [scale](double v) { return 10 + (v - 10) * scale; };
    std::vector<Shape> parts;
    for (double side : {-1.0, 1.0}) {
        parts.push_back(segment(s(10), s(9.5), s(10 + side * 5.5), s(6.5), 1.0, dark));   // front legs
        parts.push_back(segment(s(10), s(10.5), s(10 + side * 6), s(11), 1.0, dark));    // middle legs
        parts.push_back(segment(s(10), s(11), s(10 + side * 5.5), s(15.5), 1.0, dark));  // hind legs
        parts.push_back(segment(s(10 + side * 1), s(5), s(10 + side * 3.5), s(1.5), 0.9, dark));  // antennae
    }
    if (wings) {
        parts.push_back(ellipse(s(7.2), s(12), 2.2 * scale, 3.6 * scale, 0xC9D6E3));
        parts.push_back(ellipse(s(12.8), s(12), 2.2 * scale, 3.6 * scale, 0xC9D6E3));
    }
    parts.push_back(ellipse(s(10), s(14.5), 2.9 * scale, 3.6 * scale, body));  // abdomen
    parts.push_back(ellipse(s(10), s(10), 1.6 * scale, 2.1 * scale, body));    // thorax
    parts.push_back(ellipse(s(10), s(6), 2.2 * scale, 2.0 * scale, body));     // head
    parts.push_back(ellipse(s(9.2), s(13.3), 0.8 * scale, 1.1 * scale, 0xB0825A));  // a glint on the abdomen
    return layers(parts);
}

// What a worker holds in its mandibles, in front of its head.
Shape load(const std::string& what) {
    if (what == "food") {
        return layers({ellipse(10, 2.6, 2.6, 1.9, 0x7A4E12), ellipse(10, 2.6, 1.6, 1.1, 0xD9A441)});
    }
    if (what == "egg") return layers({ellipse(10, 2.6, 1.6, 2.2, 0xC9B48A), ellipse(10, 2.6, 1.1, 1.7, 0xFFF4DA)});
    if (what == "larva") {
        return layers({ellipse(10, 2.8, 2.8, 2.2, 0xC9B48A), ellipse(10, 2.8, 2.2, 1.7, 0xFBEFD0),
                       segment(8.4, 2.8, 11.6, 2.8, 0.5, 0xE2CFA4)});
    }
    return layers({ellipse(10, 2.8, 2.0, 2.6, 0x8C6A3E), ellipse(10, 2.8, 1.5, 2.1, 0xD8B27A)});  // pupa
}

// The shape turned clockwise by `heading` eighths of a turn about the square's middle.
Shape turned(const Shape& shape, int heading) {
    const double a = heading * std::numbers::pi / 4;
    return [=](double x, double y) {
        const double dx = x - 10, dy = y - 10;
        return shape(10 + dx * std::cos(a) + dy * std::sin(a), 10 - dx * std::sin(a) + dy * std::cos(a));
    };
}

// Brood, drawn small in the middle of the square.
Shape egg() {
    return layers({ellipse(9, 10.5, 1.7, 2.3, 0xC9B48A), ellipse(9, 10.5, 1.2, 1.8, 0xFFF4DA),
                   ellipse(11.4, 9.6, 1.5, 2.0, 0xC9B48A), ellipse(11.4, 9.6, 1.0, 1.5, 0xFFF4DA)});
}

Shape larva() {
    return layers({ellipse(10, 10, 3.4, 2.6, 0xC9B48A), ellipse(10, 10, 2.8, 2.0, 0xFBEFD0),
                   segment(8.2, 8.8, 8.2, 11.2, 0.5, 0xE2CFA4), segment(10, 8.1, 10, 11.9, 0.5, 0xE2CFA4),
                   segment(11.8, 8.8, 11.8, 11.2, 0.5, 0xE2CFA4), ellipse(13, 10, 0.9, 0.9, 0x9C7B4A)});
}

// A heap of refuse: grey crumbs.
Shape refuse() {
    return layers({ellipse(10, 11, 4.2, 3.0, 0x6E6A64), ellipse(8.4, 10.2, 1.4, 1.1, 0x9A958C),
                   ellipse(11.6, 11.8, 1.3, 1.0, 0x9A958C), ellipse(10.6, 9.4, 0.9, 0.8, 0x4A4640)});
}

// A patch of food: a golden heap in the middle of its square.
Shape patch() {
    return layers({ellipse(10, 11, 6.5, 4.8, 0x7A4E12), ellipse(10, 10.6, 5.2, 3.6, 0xD9A441),
                   ellipse(8.2, 9.6, 1.4, 1.0, 0xF0CF7A), ellipse(12.2, 11.6, 1.2, 0.9, 0xF0CF7A)});
}

Shape pupa() {
    return layers({ellipse(10, 10, 2.5, 3.6, 0x8C6A3E), ellipse(10, 10, 2.0, 3.1, 0xD8B27A),
                   segment(10, 7.4, 10, 12.6, 0.5, 0xB8925C)});
}

// Each pixel takes the colour found most often among 3 × 3 sample points inside it (white when the shape
// covers fewer than three of them), which keeps edges clean without blending into the transparent white.
Pixels render(const Shape& shape) {
    Pixels picture(side * side, white);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            std::vector<Colour> seen;
            for (int i = 0; i < 3; ++i) {
                for (int j = 0; j < 3; ++j) {
                    if (auto c = shape(x + (i + 0.5) / 3, y + (j + 0.5) / 3)) seen.push_back(*c);
                }
            }
            if (seen.size() < 3) continue;
            Colour best = seen.front();
            long bestCount = 0;
            for (Colour c : seen) {
                const long count = std::count(seen.begin(), seen.end(), c);
                if (count > bestCount) best = c, bestCount = count;
            }
            picture[y * side + x] = best;
        }
    }
    return picture;
}

std::vector<Pixels> headings(const Shape& shape) {
    std::vector<Pixels> pictures;
    for (int heading = 0; heading < 8; ++heading) pictures.push_back(render(turned(shape, heading)));
    return pictures;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const Shape worker = ant(0x5A3218, 0x2E1A0C, 1.0, false);
    auto carrying = [&](const std::string& what) { return headings(layers({worker, load(what)})); };
    // The rows in the order of the graphics block of harvesters.spc.
    const std::vector<std::vector<Pixels>> rows = {
        headings(ant(0x8A3A1C, 0x3D1A0C, 1.12, true)),  // queen
        {render(egg())},                                 // egg
        {render(larva())},                               // larva
        {render(pupa())},                                // pupa
        headings(worker),                                // worker
        carrying("food"),                                // worker+food
        carrying("egg"),                                 // worker+egg
        carrying("larva"),                               // worker+larva
        carrying("pupa"),                                // worker+pupa
    };
    // division.spc: queen, the brood pile, the refuse pile, worker.
    const std::vector<std::vector<Pixels>> division = {
        rows[0], {render(egg())}, {render(refuse())}, rows[4],
    };
    // broodcare.spc: larva, worker, worker+larva.
    const std::vector<std::vector<Pixels>> broodcare = {rows[2], rows[4], rows[7]};
    // foraging.spc: queen, the patch of food, forager.
    const std::vector<std::vector<Pixels>> foraging = {rows[0], {render(patch())}, rows[4]};
    const std::string folder = argv[1];
    return writeSheet(folder + "/harvesters.bmp", rows) && writeSheet(folder + "/division.bmp", division) &&
                   writeSheet(folder + "/broodcare.bmp", broodcare) && writeSheet(folder + "/foraging.bmp", foraging)
               ? 0
               : 1;
}
