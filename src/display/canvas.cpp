/*
 * Builds bitmaps filled with one colour, taking negative sides as 0, and cuts rectangles out of
 * them.
 */
#include "display/canvas.h"

#include <algorithm>

TBitmap::TBitmap(int width, int height, TColour fill)
    : w(std::max(width, 0)), h(std::max(height, 0)), pixels(static_cast<size_t>(w) * h, fill) {}

TBitmap TBitmap::copyOf(const TBitmap& source, const TRect& rect) {
    TBitmap copy(rect.right - rect.left, rect.bottom - rect.top);
    for (int y = 0; y < copy.h; ++y) {
        int sy = rect.top + y;
        // Skipped rows keep the white that the new bitmap was filled with.
        if (sy < 0 || sy >= source.h) continue;
        for (int x = 0; x < copy.w; ++x) {
            int sx = rect.left + x;
            if (sx >= 0 && sx < source.w) copy.setPixel(x, y, source.pixel(sx, sy));
        }
    }
    return copy;
}
