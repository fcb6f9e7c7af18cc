/*
 * Places pictures on the nest's canvas and carries the display settings to and from the display
 * record. All callers share the one displayManager, whose origin and cell size turn places into
 * pixels.
 */
#include "display/displaymanager.h"

#include <algorithm>

#include "display/images.h"
#include "text/textfile.h"

TDisplayManager displayManager;

namespace {

// Clamped before the cast, which would otherwise wrap: 300 gives 255, not 44.
uint8_t limitedToByte(const std::string& text) { return static_cast<uint8_t>(std::clamp(textToInt(text), 0, 255)); }

const char* flag(bool value) { return value ? "1 " : "0 "; }

}  // namespace

void TDisplayManager::drawPicture(const TImagesDescriptor& images, const std::string& name, int32_t number, int32_t x,
                                  int32_t y, int32_t dx, int32_t dy) {
    if (!displayOn || !canvas) return;
    // Places count from 1, so with cells of 20 pixels place (3, 2) starts 40 right of and 20 below
    // the origin.
    images.drawPicture(*canvas, name, number, originX + (x - 1) * cellSize + dx, originY + (y - 1) * cellSize + dy);
}

void TDisplayManager::readSettings(const TStringList& tokens) {
    // Unknown keys are ignored, and settings that are not named keep their values.
    scanKeyValues(tokens, [this](const std::string& key, const std::string& value) {
        if (key == "intensity") {
            intensity = value == "1";
        } else if (key == "use") {
            use = value == "1";
        } else if (key == "index") {
            index = value == "1";
        } else if (key == "time") {
            time = value == "1";
        } else if (key == "stimulus") {
            stimulus = limitedToByte(value);
        } else if (key == "color") {
            color = limitedToByte(value);
        } else if (key == "number") {
            number = limitedToByte(value);
        } else if (key == "tracked") {
            tracked = value;
        }
    });
}

void TDisplayManager::writeSettings(TTextWriter& file) const {
    // Each flag brings its own trailing space, so the next key follows directly.
    file.writeLine(std::string("display ") + (displayOn ? "on {" : "off {") + "time " + flag(time) + "intensity " +
                   flag(intensity) + "use " + flag(use) + "index " + flag(index) + "stimulus " +
                   std::to_string(stimulus) + " color " + std::to_string(color) + " number " +
                   std::to_string(number) + " tracked " + tracked + "}");
}
