/*
 * Cuts the picture file into named sets of square pictures and draws them. The square's size and
 * the count lines must be read before loadImages, which gives each new name one row of the file,
 * in the order of the lines. A set is looked for under the full name, then under the part before
 * "+"; when drawing or showing finds neither, a lettered disc made from the name stands in.
 * ownedLists keeps the sets alive, while imageLists finds them by name.
 */
#include "display/images.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

#include "display/displaymanager.h"
#include "display/pictureio.h"
#include "text/errors.h"
#include "text/system.h"
#include "text/textfile.h"

namespace {

// Picture numbers run from 1 to 255: a set never needs more pictures than that.
constexpr int32_t maxPicturesPerSet = 255;

std::string countLineName(const std::string& line) { return textBefore(line, "="); }

std::string countLineValue(const std::string& line) { return textAfter(line, "="); }

// Larva+2, for instance, has the base name Larva.
std::string baseName(const std::string& name) { return textBefore(name, "+"); }

// The glyphs of the stand-in pictures: A to Z, 0 to 9 and "?", 5 x 7 pixels, a row per byte, its
// leftmost pixel in bit 4.
constexpr uint8_t glyphs[37][7] = {
    {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}, {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}, {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E},  // A B C
    {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}, {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}, {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10},  // D E F
    {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}, {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}, {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E},  // G H I
    {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}, {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}, {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F},  // J K L
    {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}, {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}, {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E},  // M N O
    {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}, {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}, {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11},  // P Q R
    {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}, {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}, {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E},  // S T U
    {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}, {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}, {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11},  // V W X
    {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}, {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E},  // Y Z 0
    {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}, {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},  // 1 2 3
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}, {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E},  // 4 5 6
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}, {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},  // 7 8 9
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04},  // ?
};

// Small letters share the glyphs of the capitals. C is at index 2, 7 at 26 + 7 = 33, and any other
// character gets the question mark at 36.
const uint8_t* glyphOf(char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z') return glyphs[c - 'A'];
    if (c >= '0' && c <= '9') return glyphs[26 + (c - '0')];
    return glyphs[36];
}

// The discs' colours: strong enough for the white letter, none of them white.
constexpr TColour discColours[8] = {0x1F77B4, 0xD62728, 0x2CA02C, 0x9467BD, 0xFF7F0E, 0x8C564B, 0xE377C2, 0x17BECF};

}  // namespace

// The same name gives the same disc every time, since colour and letter come from the name alone.
// Different names can share a colour, as there are only eight.
TBitmap standInPicture(const std::string& name, int32_t side) {
    TBitmap picture(std::max(side, 1), std::max(side, 1));
    const int32_t s = picture.width();
    uint32_t hash = 2166136261u;  // FNV-1a of the name in lower case
    for (char c : lowerCase(name)) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    const TColour disc = discColours[hash % 8];
    const double radius = s / 2.0;
    for (int32_t y = 0; y < s; ++y) {
        for (int32_t x = 0; x < s; ++x) {
            // Measured from the pixel's centre. With side 20 the corner pixel lies 9.5 off both
            // ways, and 180.5 is more than 100, so it stays white and is transparent when drawn.
            const double dx = x + 0.5 - radius;
            const double dy = y + 0.5 - radius;
            if (dx * dx + dy * dy <= radius * radius) picture.setPixel(x, y, disc);
        }
    }
    // The cast matters: isalnum is undefined for negative values, which a plain char may hold.
    auto letter = std::find_if(name.begin(), name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
    const uint8_t* glyph = glyphOf(letter == name.end() ? '?' : *letter);
    // The letter takes about half the disc's height, in whole pixels of the glyph.
    const int32_t scale = std::max(1, s / 10);
    // With side 20 the scale is 2, so the glyph is 10 x 14 pixels and starts at column 5, row 3.
    const int32_t left = (s - 5 * scale) / 2;
    const int32_t top = (s - 7 * scale) / 2;
    constexpr TColour letterColour = 0xFEFEFE;  // white, but not the transparent white
    for (int32_t row = 0; row < 7; ++row) {
        for (int32_t column = 0; column < 5; ++column) {
            if ((glyph[row] & (0x10 >> column)) == 0) continue;
            // Fills one glyph pixel as a square of scale x scale: at scale 2, i = 3 is its lower
            // right pixel.
            for (int32_t i = 0; i < scale * scale; ++i) {
                const int32_t x = left + column * scale + i % scale;
                const int32_t y = top + row * scale + i / scale;
                // The glyph is at least 7 pixels high, so on a smaller disc parts of it fall
                // outside: side 4 puts its top at -1.
                if (x >= 0 && x < s && y >= 0 && y < s) picture.setPixel(x, y, letterColour);
            }
        }
    }
    return picture;
}

void TImagesDescriptor::readGraphicsRecord(const TStringList& tokens) {
    // The tokens are the word size and its value; without a value the size is 0 and is refused.
    int32_t size = tokens.size() > 1 ? textToInt(tokens[1]) : 0;
    if (size < 1 || size > 255)
        throw EInOutError("IMAGES/" + imageFile, "image size " + std::to_string(size) +
                                                     " cannot be a cell size (it must lie between 1 and 255)");
    imageSize = size;
    // The nest's cells take the size of the pictures. cellSize is a byte, hence the limit of 255.
    displayManager.cellSize = static_cast<uint8_t>(size);
}

void TImagesDescriptor::readImageCounts(const TStringList& tokens) {
    // The lines by name without regard to case, so that a long block is not searched line by line.
    std::unordered_map<std::string, size_t> lineOf;
    // emplace keeps the first of several lines with the same name, so a later count replaces that
    // one.
    for (size_t k = 0; k < imageCounts.size(); ++k) lineOf.emplace(lowerCase(countLineName(imageCounts[k])), k);
    // Tokens go in pairs of name and count; a last name without a count is ignored.
    for (size_t i = 0; i + 1 < tokens.size(); i += 2) {
        const std::string& name = tokens[i];
        std::string line = name + "=" + tokens[i + 1];
        // The size before the push is the index the new line will get, so a name repeated in the
        // same block finds it.
        auto [existing, added] = lineOf.emplace(lowerCase(name), imageCounts.size());
        if (added) {
            imageCounts.push_back(std::move(line));
        } else {
            // Replaced in place, because a line's position decides which row of the file its
            // pictures come from.
            imageCounts[existing->second] = std::move(line);
        }
    }
}

void TImagesDescriptor::loadImages() {
    std::string reported = "IMAGES/" + imageFile;
    checkSafeName(imageFile, reported);
    TBitmap file = loadPictureFile(programPath(reported), reported);
    const int32_t s = imageSize;
    int32_t row = 0;
    for (const std::string& line : imageCounts) {
        std::string name = countLineName(line);
        // A name that already has a set is skipped before the row advances, so it uses up no row.
        if (imageLists.atKey(name)) continue;
        // A count of 0 or less gives an empty set, which still takes its row.
        int32_t n = std::min(textToInt(countLineValue(line)), maxPicturesPerSet);
        auto& list = ownedLists.emplace_back(std::make_unique<TPictureList>());
        // The pointer stays good when ownedLists grows, as only the owning pointers move, not the
        // lists.
        imageLists.atKeyPut(name, list.get());
        // A square that lies wholly outside the file is a blank picture: it is held as an empty bitmap,
        // so that counts far beyond the file cost no memory.
        const bool rowInFile = static_cast<int64_t>(row) * s < file.height();
        for (int32_t j = 1; j <= n; ++j) {
            // Computed in 64 bits, since a large row or size could overflow 32.
            if (rowInFile && static_cast<int64_t>(j - 1) * s < file.width()) {
                // With size 20, the third picture of the second row is columns 40 to 59 of rows 20
                // to 39. A square partly outside the file is filled up with white.
                list->push_back(TBitmap::copyOf(file, {(j - 1) * s, row * s, j * s, (row + 1) * s}));
            } else {
                list->emplace_back();
            }
        }
        ++row;
    }
}

const TPictureList* TImagesDescriptor::setFor(const std::string& name) const {
    if (const TPictureList* list = imageLists.atKey(name)) return list;
    return imageLists.atKey(baseName(name));
}

TBitmap TImagesDescriptor::pictureOf(const std::string& name, int32_t number) const {
    const TPictureList* list = imageLists.atKey(name);
    if (!list || number < 1 || number > static_cast<int32_t>(list->size()) || (*list)[number - 1].width() == 0)
        return TBitmap(imageSize, imageSize);
    return (*list)[number - 1];
}

// Takes the top left pixel as background and subtracts the rows of the upper half, middle
// included, and the columns of the left half that hold nothing else. Three blank rows at the top
// of a 20 pixel picture leave a height of 17; a wholly blank one loses rows 0 to 10 and likewise
// columns, giving 9 x 9.
std::pair<int32_t, int32_t> TImagesDescriptor::visibleSize(const TBitmap& bitmap) {
    int32_t w = bitmap.width();
    int32_t h = bitmap.height();
    if (w == 0 || h == 0) return {w, h};
    const TColour b = bitmap.pixel(0, 0);
    // The loops need the full size as their bounds, while w and h shrink.
    const int32_t width = w;
    const int32_t height = h;
    for (int32_t r = 0; r <= height / 2; ++r) {
        bool blank = true;
        for (int32_t c = 0; c < width && blank; ++c) blank = bitmap.pixel(c, r) == b;
        if (blank) --h;
    }
    for (int32_t c = 0; c <= width / 2; ++c) {
        bool blank = true;
        for (int32_t r = 0; r < height && blank; ++r) blank = bitmap.pixel(c, r) == b;
        if (blank) --w;
    }
    return {w, h};
}

void TImagesDescriptor::drawPicture(TCanvas& canvas, const std::string& name, int32_t number, int32_t px,
                                    int32_t py) const {
    const TPictureList* list = setFor(name);
    if (!list) {
        if (name.empty()) return;
        // An agent's draw offset reaches half the cell (its picture, blank, seems half as large): a
        // stand-in as large as the other half stays inside the cell.
        auto [entry, made] = drawnStandIns.try_emplace(name);
        // Made at the first draw of the name and kept for later ones. A size of 21 gives a side of
        // 21 - 10 = 11.
        if (made) entry->second = standInPicture(baseName(name), imageSize - imageSize / 2);
        canvas.drawBitmap(entry->second, px, py, clWhite);
        return;
    }
    if (number < 1 || number > static_cast<int32_t>(list->size())) return;
    canvas.drawBitmap((*list)[number - 1], px, py, clWhite);
}

TBitmap TImagesDescriptor::shownPicture(const std::string& name, int32_t number) const {
    const TPictureList* list = setFor(name);
    if (!list) return standInPicture(baseName(name), imageSize);
    if (number < 1 || number > static_cast<int32_t>(list->size()) || (*list)[number - 1].width() == 0) {
        return TBitmap(imageSize, imageSize);
    }
    return (*list)[number - 1];
}

void TImagesDescriptor::fileOutGraphics(TTextWriter& file, const TStringList& ownTypes) const {
    file.writeLine("graphics " + imageFile + " {size " + std::to_string(imageSize) + "}");
    std::string block = "{";
    for (const std::string& line : imageCounts) {
        std::string name = countLineName(line);
        std::string base = baseName(name);
        // A line belongs to a type by its full or its base name, so the line of Larva+2 goes out
        // with type Larva.
        bool own = std::any_of(ownTypes.begin(), ownTypes.end(), [&](const std::string& type) {
            return sameText(type, name) || sameText(type, base);
        });
        if (!own) continue;
        file.writeLine(block + name + " " + countLineValue(line));
        // The opening brace goes out with the first line written. If no line is written, it is
        // still waiting here and the block ends as {}.
        block.clear();
    }
    file.write(block);
    file.writeLine("}");
}
