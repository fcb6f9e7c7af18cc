/*
 * Reads a nest record from a text file into the shared table nestCodes and writes it back in the
 * same form. The table is indexed [x][y] from 1, with its size in displayManager. Reading ends by
 * deriving the four source lists from the codes; writing goes the other way and first stamps the
 * lists into the table. Size and code count are checked before any of this shared state changes,
 * so a record refused for either leaves the former nest in force.
 */
#include "experiments/nestfile.h"

#include <string>
#include <vector>

#include "display/displaymanager.h"
#include "kernel/nestcodes.h"
#include "text/errors.h"
#include "text/strutils.h"
#include "text/system.h"
#include "text/textfile.h"

namespace {

const char* const nestHeader[] = {
    "/",
    "/The nest is depicted as follows, each place being labelled by a number:",
    "/",
    "/    \"1\" means the place is an obstacle",
    "/    \"2\" means that light comes from this place (number between 0 AND 20)",
    "/    \"3\" means that a gradient of humidity comes from this place ( \" )",
    "/    \"4\" means it is one of the places where to add food ( \" )",
    "",
};

bool insideTable(const TApoint& point) {
    return point.x >= 1 && point.x <= maxNestSide && point.y >= 1 && point.y <= maxNestSide;
}

// Points outside the table are skipped, since writing them would go past the bounds of nestCodes.
void stamp(const std::vector<TApoint>& points, int32_t code) {
    for (const TApoint& point : points) {
        if (insideTable(point)) nestCodes[point.x][point.y] = code;
    }
}

}  // namespace

void fileInNest(TTextReader& file) {
    std::string line;
    bool found = false;
    while (file.readLine(line)) {
        if (keywordOf(line) == "nest") {
            found = true;
            break;
        }
    }
    if (!found) throw EInOutError(file.name(), "holds no nest: no \"nest\" record was found" + file.formHint());
    const int recordLine = file.lineNumber();

    TStringList tokens = recordBody(line, file);
    // The body reads "height H width W", so the values are tokens 1 and 3; a missing one becomes 0
    // and is refused by the range check below.
    int32_t height = tokens.size() > 1 ? textToInt(tokens[1]) : 0;
    int32_t width = tokens.size() > 3 ? textToInt(tokens[3]) : 0;
    if (height < 1 || height > maxNestSide || width < 1 || width > maxNestSide)
        throw EInOutError(file.name(), recordLine,
                          "nest size of " + std::to_string(height) + " rows and " + std::to_string(width) +
                              " columns: both must lie between 1 and " + std::to_string(maxNestSide));

    // One character is one place once the blanks are gone, so a block may break its lines
    // anywhere; characters beyond height * width are ignored.
    std::string codes = stripBlanks(readGroup(file, '{', '}'));
    const size_t needed = static_cast<size_t>(height) * width;
    if (codes.size() < needed)
        throw EInOutError(file.name(), recordLine,
                          "the nest of " + std::to_string(height) + " rows and " + std::to_string(width) +
                              " columns needs " + std::to_string(needed) + " codes, its grid block holds " +
                              std::to_string(codes.size()));

    // Complete: the new nest replaces the one in force.
    displayManager.nestHeight = height;
    displayManager.nestWidth = width;
    size_t k = 0;
    // Codes run row by row: with width 4, the place x = 2, y = 3 takes codes[9].
    for (int32_t y = 1; y <= height; ++y) {
        for (int32_t x = 1; x <= width; ++x) nestCodes[x][y] = textToInt(std::string(1, codes[k++]));
    }
    // Without this the lists would still hold the former nest's places, and fileOutNest would
    // stamp them into the new one.
    collectSources();
}

void reloadNest(TTextReader& file) {
    // The search for the record only moves forward, so a file already read past it must start
    // again.
    file.rewind();
    fileInNest(file);
}

void collectSources() {
    lightSources.clear();
    humiditySources.clear();
    foodLocations.clear();
    outsidePlaces.clear();
    for (int32_t y = 1; y <= displayManager.nestHeight; ++y) {
        for (int32_t x = 1; x <= displayManager.nestWidth; ++x) {
            switch (nestCodes[x][y]) {
                case codeLight: lightSources.emplace_back(x, y); break;
                case codeHumidity: humiditySources.emplace_back(x, y); break;
                case codeFoodLocation: foodLocations.emplace_back(x, y); break;
                case codeOutside: outsidePlaces.emplace_back(x, y); break;
                default: break;
            }
        }
    }
}

void fileOutNest(TTextWriter& file, bool withHeader) {
    if (withHeader) {
        TDate date = currentDate();
        file.writeLine("/AUTHOR: ");
        file.writeLine("/DATE: " + std::to_string(date.day) + "/" + std::to_string(date.month) + "/" +
                       std::to_string(date.year));
        for (const char* headerLine : nestHeader) file.writeLine(headerLine);
    }
    const int32_t height = displayManager.nestHeight;
    const int32_t width = displayManager.nestWidth;
    file.writeLine("nest definition {height " + std::to_string(height) + " width " + std::to_string(width) + "}");
    // The order matters for a place found in several lists: the last stamp wins, so outside
    // prevails over food, food over humidity and humidity over light. The table itself is changed,
    // not a copy.
    stamp(lightSources, codeLight);
    stamp(humiditySources, codeHumidity);
    stamp(foodLocations, codeFoodLocation);
    stamp(outsidePlaces, codeOutside);
    file.writeLine("{");
    std::string row;
    for (int32_t y = 1; y <= height && y <= maxNestSide; ++y) {
        row.clear();
        for (int32_t x = 1; x <= width && x <= maxNestSide; ++x) row += std::to_string(nestCodes[x][y]) + " ";
        file.writeLine(row);
    }
    file.writeLine("}");
}
