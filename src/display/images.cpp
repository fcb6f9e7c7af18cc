#include "display/images.h"

#include <algorithm>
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

std::string baseName(const std::string& name) { return textBefore(name, "+"); }

}  // namespace

void TImagesDescriptor::readGraphicsRecord(const TStringList& tokens) {
    int32_t size = tokens.size() > 1 ? textToInt(tokens[1]) : 0;
    if (size < 1 || size > 255)
        throw EInOutError("IMAGES/" + imageFile, "image size " + std::to_string(size) +
                                                     " cannot be a cell size (it must lie between 1 and 255)");
    imageSize = size;
    displayManager.cellSize = static_cast<uint8_t>(size);
}

void TImagesDescriptor::readImageCounts(const TStringList& tokens) {
    // The lines by name without regard to case, so that a long block is not searched line by line.
    std::unordered_map<std::string, size_t> lineOf;
    for (size_t k = 0; k < imageCounts.size(); ++k) lineOf.emplace(lowerCase(countLineName(imageCounts[k])), k);
    for (size_t i = 0; i + 1 < tokens.size(); i += 2) {
        const std::string& name = tokens[i];
        std::string line = name + "=" + tokens[i + 1];
        auto [existing, added] = lineOf.emplace(lowerCase(name), imageCounts.size());
        if (added) {
            imageCounts.push_back(std::move(line));
        } else {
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
        if (imageLists.atKey(name)) continue;
        int32_t n = std::min(textToInt(countLineValue(line)), maxPicturesPerSet);
        auto& list = ownedLists.emplace_back(std::make_unique<TPictureList>());
        imageLists.atKeyPut(name, list.get());
        // A square that lies wholly outside the file is a blank picture: it is held as an empty bitmap,
        // so that counts far beyond the file cost no memory.
        const bool rowInFile = static_cast<int64_t>(row) * s < file.height();
        for (int32_t j = 1; j <= n; ++j) {
            if (rowInFile && static_cast<int64_t>(j - 1) * s < file.width()) {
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

std::pair<int32_t, int32_t> TImagesDescriptor::visibleSize(const TBitmap& bitmap) {
    int32_t w = bitmap.width();
    int32_t h = bitmap.height();
    if (w == 0 || h == 0) return {w, h};
    const TColour b = bitmap.pixel(0, 0);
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
    if (!list || number < 1 || number > static_cast<int32_t>(list->size())) return;
    canvas.drawBitmap((*list)[number - 1], px, py, clWhite);
}

void TImagesDescriptor::fileOutGraphics(TTextWriter& file, const TStringList& ownTypes) const {
    file.writeLine("graphics " + imageFile + " {size " + std::to_string(imageSize) + "}");
    std::string block = "{";
    for (const std::string& line : imageCounts) {
        std::string name = countLineName(line);
        std::string base = baseName(name);
        bool own = std::any_of(ownTypes.begin(), ownTypes.end(), [&](const std::string& type) {
            return sameText(type, name) || sameText(type, base);
        });
        if (!own) continue;
        file.writeLine(block + name + " " + countLineValue(line));
        block.clear();
    }
    file.write(block);
    file.writeLine("}");
}
