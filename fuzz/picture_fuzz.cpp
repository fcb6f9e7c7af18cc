// Picture files: the input decoded as a picture file of IMAGES/, measured, and cut into the pictures of a
// graphics section whose image size and counts come from the input's last two bytes.

#include "display/images.h"
#include "display/pictureio.h"
#include "harness.h"
#include "text/errors.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzStartUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes = inputText(data, size);
    const std::string path = writeHomeFile("IMAGES/fuzz.bmp", bytes);
    try {
        TBitmap picture = loadPictureFile(path, "IMAGES/fuzz.bmp");
        (void)TImagesDescriptor::visibleSize(picture);
        TImagesDescriptor images;
        images.imageFile = "fuzz.bmp";
        const int size1 = size > 0 ? data[size - 1] : 20;
        const int count = size > 1 ? data[size - 2] : 1;
        images.readGraphicsRecord({"size", std::to_string(size1)});
        images.readImageCounts({"a", std::to_string(count), "b", std::to_string(count / 2 - 3)});
        images.loadImages();
        (void)TImagesDescriptor::visibleSize(images.pictureOf("a", 1));
        (void)images.pictureOf("b", count);
    } catch (const EInOutError&) {
        // Refused with a message.
    }
    fuzzEndInput();
    return 0;
}
