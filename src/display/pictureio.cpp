#include "display/pictureio.h"

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>

#include "text/errors.h"
#include "text/textfile.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>

namespace {

// The largest picture file: far beyond any image table (255 pictures of 255 pixels a row), and small
// enough that a damaged or hostile file cannot exhaust the memory.
constexpr long long maxPicturePixels = 1LL << 24;

// Whether a PNG file has a chunk that claims more bytes than the file holds: the decoder would reserve
// them all before it finds the data missing.
bool pngChunkCutShort(const std::string& bytes) {
    static const std::string signature = "\x89PNG\r\n\x1a\n";
    if (bytes.compare(0, signature.size(), signature) != 0) return false;
    size_t at = signature.size();
    while (at + 8 <= bytes.size()) {
        uint32_t length = 0;
        for (size_t i = 0; i < 4; ++i) length = (length << 8) | static_cast<unsigned char>(bytes[at + i]);
        const std::string type = bytes.substr(at + 4, 4);
        // The length, the type, the data and the check sum.
        if (length > bytes.size() - at - 8) return true;
        at += 12 + static_cast<size_t>(length);
        if (type == "IEND") break;
    }
    return false;
}

}  // namespace

TBitmap loadPictureFile(const std::string& path, const std::string& displayName) {
    // The reader gives the file's bytes and reports a missing or unreadable file in the usual words.
    TTextReader file = TTextReader::open(path, displayName);
    const std::string& bytes = file.text();
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
        throw EInOutError(displayName, "cannot read: the file is too large");
    const stbi_uc* start = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int length = static_cast<int>(bytes.size());
    int width = 0;
    int height = 0;
    int channels = 0;
    if (stbi_info_from_memory(start, length, &width, &height, &channels) != 0) {
        // The decoder's quick look gives a bitmap stored top-down a negative height.
        const long long pixels = std::llabs(static_cast<long long>(width) * height);
        // The decoder would walk every row of a picture without columns, and give nothing to cut.
        if (width <= 0 || height == 0)
            throw EInOutError(displayName, "cannot read the picture: it is " + std::to_string(width) + " x " +
                                               std::to_string(std::llabs(height)) + " pixels");
        if (pixels > maxPicturePixels)
            throw EInOutError(displayName, "cannot read the picture: " + std::to_string(pixels) +
                                               " pixels are more than a picture file may hold");
        // A bitmap file holds at least one bit per pixel: a shorter one is cut off, and would be read
        // as a picture padded with black. A PNG file is cut off when a chunk runs past its end.
        if ((bytes.compare(0, 2, "BM") == 0 && pixels > static_cast<long long>(bytes.size()) * 8) ||
            pngChunkCutShort(bytes))
            throw EInOutError(displayName, "cannot read the picture: the file is cut short (" +
                                               std::to_string(bytes.size()) + " bytes for " + std::to_string(pixels) +
                                               " pixels)");
    }
    std::unique_ptr<stbi_uc, void (*)(void*)> data(
        stbi_load_from_memory(start, length, &width, &height, &channels, 4),
        stbi_image_free);
    if (!data) throw EInOutError(displayName, std::string("cannot read the picture: ") + stbi_failure_reason());
    TBitmap bitmap(width, height);
    const stbi_uc* p = data.get();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x, p += 4) {
            if (p[3] < 128) continue;  // see-through: stays white
            bitmap.setPixel(x, y, (TColour(p[0]) << 16) | (TColour(p[1]) << 8) | TColour(p[2]));
        }
    }
    return bitmap;
}
