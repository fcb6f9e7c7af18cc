#pragma once
// The drawing surface of the nest picture and the small bitmaps drawn on it. The desktop program
// plugs in a canvas over its picture; headless runs and tests use their own or none.

#include <cstddef>
#include <cstdint>
#include <vector>

using TColour = uint32_t;  // 0xRRGGBB
constexpr TColour clWhite = 0xFFFFFF;
constexpr TColour clBlack = 0x000000;

struct TRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;  // right and bottom excluded
};

class TBitmap {
public:
    TBitmap() = default;
    TBitmap(int width, int height, TColour fill = clWhite);
    int width() const { return w; }
    int height() const { return h; }
    TColour pixel(int x, int y) const { return pixels[static_cast<size_t>(y) * w + x]; }
    void setPixel(int x, int y, TColour colour) { pixels[static_cast<size_t>(y) * w + x] = colour; }
    // Copies the rectangle of `source` into a new bitmap; pixels outside the source are white.
    static TBitmap copyOf(const TBitmap& source, const TRect& rect);

private:
    int w = 0, h = 0;
    std::vector<TColour> pixels;
};

class TCanvas {
public:
    virtual ~TCanvas() = default;
    virtual void fillRect(const TRect& rect, TColour colour) = 0;
    // Draws the bitmap with its top-left corner at (x, y); pixels of the transparent colour are skipped.
    virtual void drawBitmap(const TBitmap& bitmap, int x, int y, TColour transparent) = 0;
};
