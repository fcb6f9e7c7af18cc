#pragma once
// Decoding of picture files (BMP, PNG) into bitmaps.

#include <string>

#include "display/canvas.h"

// Decodes the picture file at `path`; an EInOutError naming `displayName` when it cannot be read
// or decoded. Pixels that a picture with transparency leaves see-through become white.
TBitmap loadPictureFile(const std::string& path, const std::string& displayName);
