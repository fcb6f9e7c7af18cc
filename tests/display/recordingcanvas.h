#pragma once
// A drawing surface that records what is drawn on it, for the tests of the display.

#include <vector>

#include "display/canvas.h"

struct TRecordingCanvas : TCanvas {
    struct Fill {
        TRect rect;
        TColour colour;
    };
    struct Picture {
        TBitmap bitmap;
        int x, y;
        TColour transparent;
    };
    std::vector<Fill> fills;
    std::vector<Picture> pictures;

    void fillRect(const TRect& rect, TColour colour) override { fills.push_back({rect, colour}); }
    void drawBitmap(const TBitmap& bitmap, int x, int y, TColour transparent) override {
        pictures.push_back({bitmap, x, y, transparent});
    }
};
