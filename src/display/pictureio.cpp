#include "display/pictureio.h"

#include <limits>
#include <memory>

#include "text/errors.h"
#include "text/textfile.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>

TBitmap loadPictureFile(const std::string& path, const std::string& displayName) {
    // The reader gives the file's bytes and reports a missing or unreadable file in the usual words.
    TTextReader file = TTextReader::open(path, displayName);
    const std::string& bytes = file.text();
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
        throw EInOutError(displayName, "cannot read: the file is too large");
    int width = 0;
    int height = 0;
    int channels = 0;
    std::unique_ptr<stbi_uc, void (*)(void*)> data(
        stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()), &width,
                              &height, &channels, 4),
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
