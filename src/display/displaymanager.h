#pragma once
// The display manager: the size of the current nest, the geometry of the nest picture, the display
// switch and the display settings that experiment files carry in their "display" record.

#include <cstdint>
#include <string>

#include "display/canvas.h"
#include "text/strutils.h"

class TImagesDescriptor;
class TTextWriter;

class TDisplayManager {
public:
    int32_t originX = 0;     // pixel position of the top-left corner of place (1, 1)
    int32_t originY = 0;
    int32_t nestHeight = 0;  // rows of the current nest
    int32_t nestWidth = 0;   // columns of the current nest
    bool displayOn = false;  // pictures are drawn only while it is true
    bool intensity = false;
    bool use = false;
    bool index = false;
    bool time = false;
    uint8_t stimulus = 0;
    uint8_t color = 0;
    uint8_t number = 0;
    uint8_t cellSize = 0;    // side of one place on the nest picture, in pixels
    std::string tracked;
    TCanvas* canvas = nullptr;  // the nest picture's surface; not owned

    // Picture `number` (from 1) of the set `name` of `images`, with its top-left corner `dx`, `dy` pixels
    // inside the cell of place (x, y); only while the display is on. The kernel draws the nest through it
    // with the species' image table (drawNest, drawAt and drawShiftedAt in kernel/simulation.h).
    void drawPicture(const TImagesDescriptor& images, const std::string& name, int32_t number, int32_t x, int32_t y,
                     int32_t dx, int32_t dy);
    // The settings of a display record body.
    void readSettings(const TStringList& tokens);
    // The display record, on one line.
    void writeSettings(TTextWriter& file) const;
};

extern TDisplayManager displayManager;
