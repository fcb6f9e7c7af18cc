#include "display/images.h"

#include <gtest/gtest.h>


#include "display/displaymanager.h"
#include "support/testworld.h"
#include "support/textfiles.h"
#include "recordingcanvas.h"
#include "text/errors.h"
#include "text/system.h"
#include "text/textfile.h"

namespace {

// The fixture picture cells.bmp holds 3 × 3 squares of 4 pixels; the square of column c and row r
// is filled with red (r + 1) · 16, green (c + 1) · 16, blue 0x80, except its top-left pixel, which is white.
TColour cellColour(int row, int column) { return (TColour((row + 1) * 16) << 16) | (TColour((column + 1) * 16) << 8) | 0x80; }

// Tells which square of the fixture a picture was cut from (row, column); (-1, -1) when it is blank.
std::pair<int, int> origin(const TBitmap& picture) {
    TColour c = picture.pixel(1, 1);
    if (c == clWhite) return {-1, -1};
    return {static_cast<int>(c >> 16) / 16 - 1, static_cast<int>((c >> 8) & 0xFF) / 16 - 1};
}

bool isBlank(const TBitmap& picture) {
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) != clWhite) return false;
    return true;
}

// Image tables read from the fixture folder tests/fixtures/images/ as the program folder.
class ImagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedProgramDir = programDir;
        programDir = fixturePath("images/");
        savedCellSize = displayManager.cellSize;
    }
    void TearDown() override {
        programDir = savedProgramDir;
        displayManager.cellSize = savedCellSize;
    }
    // A graphics section as the species reader gives it: record body, then the counts, then the pictures.
    static void readSection(TImagesDescriptor& images, const std::string& file, const std::string& size,
                            const TStringList& counts) {
        images.imageFile = file;
        images.readGraphicsRecord({"size", size});
        images.readImageCounts(counts);
        images.loadImages();
    }
    std::string savedProgramDir;
    uint8_t savedCellSize = 0;
};

TEST_F(ImagesTest, GraphicsRecordSetsTheImageAndCellSize) {
    TImagesDescriptor images;
    EXPECT_EQ(images.imageSize, 20);
    images.imageFile = "cells.bmp";
    images.readGraphicsRecord({"size", "4"});
    EXPECT_EQ(images.imageSize, 4);
    EXPECT_EQ(displayManager.cellSize, 4);
    images.readGraphicsRecord({"size", "255"});
    EXPECT_EQ(displayManager.cellSize, 255);
}

TEST_F(ImagesTest, ImageSizesThatCannotBeACellSizeAreRefused) {
    for (const char* size : {"256", "1000", "0", "-20"}) {
        SCOPED_TRACE(size);
        TImagesDescriptor images;
        images.imageFile = "cells.bmp";
        displayManager.cellSize = 7;
        try {
            images.readGraphicsRecord({"size", size});
            FAIL() << "accepted";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.file, "IMAGES/cells.bmp");
            EXPECT_NE(e.message.find(std::string("image size ") + size), std::string::npos) << e.message;
        }
        EXPECT_EQ(images.imageSize, 20);
        EXPECT_EQ(displayManager.cellSize, 7);
    }
}

TEST_F(ImagesTest, CountsReplaceExistingNamesAndAppendNewOnes) {
    TImagesDescriptor images;
    images.readImageCounts({"obstacle", "16", "food", "1"});
    images.readImageCounts({"worker", "8", "FOOD", "2", "queen", "1", "dangling"});
    EXPECT_EQ(images.imageCounts, (TStringList{"obstacle=16", "FOOD=2", "worker=8", "queen=1"}));
}

TEST_F(ImagesTest, NewNamesTakeTheRowsOfEachFileInTheOrderTheyAppear) {
    TImagesDescriptor images;
    // The kernel's block first, then a species block that repeats a kernel name.
    readSection(images, "cells.bmp", "4", {"obstacle", "2", "food", "1"});
    readSection(images, "CELLS.BMP", "4", {"worker", "3", "food", "3", "queen", "1"});

    ASSERT_EQ(images.imageLists.count(), 4);
    const TPictureList& obstacle = *images.imageLists.atKey("obstacle");
    const TPictureList& food = *images.imageLists.atKey("food");
    const TPictureList& worker = *images.imageLists.atKey("worker");
    const TPictureList& queen = *images.imageLists.atKey("queen");
    ASSERT_EQ(obstacle.size(), 2u);
    ASSERT_EQ(food.size(), 1u);  // already known: keeps the kernel's pictures and uses no row
    ASSERT_EQ(worker.size(), 3u);
    ASSERT_EQ(queen.size(), 1u);
    EXPECT_EQ(origin(obstacle[1]), std::make_pair(0, 1));
    EXPECT_EQ(origin(food[0]), std::make_pair(1, 0));
    for (int j = 0; j < 3; ++j) EXPECT_EQ(origin(worker[j]), std::make_pair(0, j));
    EXPECT_EQ(origin(queen[0]), std::make_pair(1, 0));

    // The whole square is copied, white pixel included.
    const TBitmap& picture = worker[2];
    ASSERT_EQ(picture.width(), 4);
    ASSERT_EQ(picture.height(), 4);
    EXPECT_EQ(picture.pixel(0, 0), clWhite);
    EXPECT_EQ(picture.pixel(3, 3), cellColour(0, 2));
}

TEST_F(ImagesTest, PicturesBeyondTheFileAreBlankAndHugeCountsAreBounded) {
    TImagesDescriptor images;
    readSection(images, "cells.bmp", "4", {"wide", "5", "none", "0", "many", "100000", "negative", "-3"});
    const TPictureList& wide = *images.imageLists.atKey("wide");
    ASSERT_EQ(wide.size(), 5u);
    EXPECT_EQ(origin(wide[2]), std::make_pair(0, 2));
    EXPECT_TRUE(isBlank(wide[3]));  // beyond the file's three columns
    EXPECT_TRUE(images.imageLists.atKey("none")->empty());
    EXPECT_EQ(images.imageLists.atKey("many")->size(), 255u);  // picture numbers stop at 255
    EXPECT_EQ(origin((*images.imageLists.atKey("many"))[0]), std::make_pair(2, 0));
    EXPECT_TRUE(images.imageLists.atKey("negative")->empty());
    // The counts are kept as the section gave them.
    EXPECT_EQ(images.imageCounts[2], "many=100000");
}

TEST_F(ImagesTest, PngPicturesAreReadWithSeeThroughPixelsAsWhite) {
    TImagesDescriptor images;
    readSection(images, "cells.png", "4", {"worker", "3", "queen", "3"});
    const TBitmap& picture = (*images.imageLists.atKey("queen"))[1];
    EXPECT_EQ(picture.pixel(0, 0), clWhite);
    EXPECT_EQ(picture.pixel(2, 1), cellColour(1, 1));
}

TEST_F(ImagesTest, MissingUnreadableOrUnsafePictureFilesAreInputOutputErrors) {
    struct Case {
        const char* file;
        const char* reported;
        const char* says;
    };
    const Case cases[] = {
        {"missing.bmp", "IMAGES/missing.bmp", "cannot open"},
        {"broken.bmp", "IMAGES/broken.bmp", "cannot read the picture"},
        {"../IMAGES/cells.bmp", "IMAGES/../IMAGES/cells.bmp", "refused name"},
        {"", "IMAGES/", "refused name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TImagesDescriptor images;
        images.imageFile = c.file;
        images.readImageCounts({"worker", "1"});
        try {
            images.loadImages();
            FAIL() << "loaded";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.file, c.reported);
            EXPECT_NE(e.message.find(c.says), std::string::npos) << e.message;
        }
        EXPECT_TRUE(images.imageLists.empty());
    }
}

TEST_F(ImagesTest, PictureOfCopiesOnePictureWithoutThePlusFallback) {
    TImagesDescriptor images;
    readSection(images, "cells.bmp", "4", {"worker", "3"});
    TBitmap copy = images.pictureOf("Worker", 2);
    EXPECT_EQ(origin(copy), std::make_pair(0, 1));
    copy.setPixel(1, 1, clBlack);  // the caller's own copy
    EXPECT_EQ(origin(images.pictureOf("worker", 2)), std::make_pair(0, 1));

    for (auto [name, number] : {std::pair<const char*, int>{"worker+food", 1}, {"worker", 0}, {"worker", 4},
                                {"queen", 1}}) {
        SCOPED_TRACE(std::string(name) + " " + std::to_string(number));
        TBitmap blank = images.pictureOf(name, number);
        EXPECT_EQ(blank.width(), 4);
        EXPECT_EQ(blank.height(), 4);
        EXPECT_TRUE(isBlank(blank));
    }
}

TEST_F(ImagesTest, DrawPictureFallsBackToTheNameBeforePlus) {
    TImagesDescriptor images;
    readSection(images, "cells.bmp", "4", {"worker", "3", "worker+brood", "1"});
    TRecordingCanvas canvas;
    images.drawPicture(canvas, "worker+food", 3, 40, 60);
    images.drawPicture(canvas, "worker+brood", 1, 0, 0);  // a set of the full name comes first
    images.drawPicture(canvas, "worker+food+egg", 1, 1, 2);
    ASSERT_EQ(canvas.pictures.size(), 3u);
    EXPECT_EQ(origin(canvas.pictures[0].bitmap), std::make_pair(0, 2));
    EXPECT_EQ(canvas.pictures[0].x, 40);
    EXPECT_EQ(canvas.pictures[0].y, 60);
    EXPECT_EQ(canvas.pictures[0].transparent, clWhite);
    EXPECT_EQ(origin(canvas.pictures[1].bitmap), std::make_pair(1, 0));
    EXPECT_EQ(origin(canvas.pictures[2].bitmap), std::make_pair(0, 0));
}

TEST_F(ImagesTest, ANameWithoutPicturesDrawsItsStandInAndANumberBeyondItsSetNothing) {
    TImagesDescriptor images;
    readSection(images, "cells.bmp", "4", {"worker", "3"});
    images.imageSize = 20;
    TRecordingCanvas canvas;
    for (auto [name, number] : {std::pair<const char*, int>{"worker", 0}, {"worker", 4}, {"worker", 255}, {"", 1}}) {
        images.drawPicture(canvas, name, number, 0, 0);
    }
    EXPECT_TRUE(canvas.pictures.empty());
    images.drawPicture(canvas, "queen", 1, 3, 4);
    images.drawPicture(canvas, "queen+worker", 2, 0, 0);
    ASSERT_EQ(canvas.pictures.size(), 2u);
    // Half the cell, so that a draw offset of up to half the cell keeps it inside.
    EXPECT_EQ(canvas.pictures[0].bitmap.width(), 10);
    EXPECT_EQ(canvas.pictures[0].x, 3);
    EXPECT_EQ(canvas.pictures[0].transparent, clWhite);
    const TBitmap queen = standInPicture("queen", 10);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            EXPECT_EQ(canvas.pictures[0].bitmap.pixel(x, y), queen.pixel(x, y));
            EXPECT_EQ(canvas.pictures[1].bitmap.pixel(x, y), queen.pixel(x, y));  // by the name before "+"
        }
    }
    // In a list the stand-in has the image size; a set's picture is its own.
    EXPECT_EQ(images.shownPicture("queen", 1).width(), 20);
    EXPECT_EQ(origin(images.shownPicture("worker", 2)), std::make_pair(0, 1));
}

TEST(StandInPicture, ALetterOnADiscColouredByTheName) {
    const TBitmap ant = standInPicture("ant", 20);
    const TBitmap bee = standInPicture("Bee", 20);
    ASSERT_EQ(ant.width(), 20);
    ASSERT_EQ(ant.height(), 20);
    // White (transparent) corners, a disc of one colour, and white letter pixels that are not transparent.
    EXPECT_EQ(ant.pixel(0, 0), clWhite);
    EXPECT_EQ(ant.pixel(19, 19), clWhite);
    const TColour disc = ant.pixel(10, 1);
    EXPECT_NE(disc, clWhite);
    EXPECT_EQ(ant.pixel(1, 10), disc);
    EXPECT_NE(bee.pixel(10, 1), disc);  // another name, another colour
    int letter = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) letter += ant.pixel(x, y) == 0xFEFEFE;
    EXPECT_GT(letter, 20);
    // The letter is the name's first letter, whatever its case: "A" differs from "B" but not from "a".
    EXPECT_EQ(standInPicture("Ant", 20).pixel(10, 10), ant.pixel(10, 10));
    int differing = 0;
    const TBitmap bInAntColour = standInPicture("b", 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            differing += (bInAntColour.pixel(x, y) == 0xFEFEFE) != (ant.pixel(x, y) == 0xFEFEFE);
    EXPECT_GT(differing, 0);
    // A name without a letter or digit shows "?"; tiny sides do not fail.
    EXPECT_EQ(standInPicture("", 1).width(), 1);
    EXPECT_EQ(standInPicture("+", 0).width(), 1);
}

TEST(VisibleSize, CountsBlankRowsOfTheTopHalfAndBlankColumnsOfTheLeftHalf) {
    TBitmap picture(20, 20, clBlack);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            if (y < 3 || x < 2) picture.setPixel(x, y, clWhite);
    EXPECT_EQ(TImagesDescriptor::visibleSize(picture), std::make_pair(18, 17));

    // The colour of pixel (0, 0) is the blank colour, whatever it is.
    TBitmap dark(20, 20, clBlack);
    dark.setPixel(19, 19, clWhite);
    EXPECT_EQ(TImagesDescriptor::visibleSize(dark), std::make_pair(9, 9));  // rows 0..10 and columns 0..10 only

    // Every blank row of the top half counts, the middle row included, and no row below it; the same
    // for the columns of the left half.
    TBitmap dot(20, 20);
    dot.setPixel(5, 12, clBlack);
    EXPECT_EQ(TImagesDescriptor::visibleSize(dot), std::make_pair(10, 9));

    EXPECT_EQ(TImagesDescriptor::visibleSize(TBitmap()), std::make_pair(0, 0));
}

class GraphicsWriteTest : public ::testing::Test {
protected:
    std::string written(const TImagesDescriptor& images, const TStringList& ownTypes) {
        return writtenText([&](TTextWriter& file) { images.fileOutGraphics(file, ownTypes); });
    }
};

TEST_F(GraphicsWriteTest, WritesOnlyTheSetsOfTheSpeciesOwnTypes) {
    TImagesDescriptor images;
    images.imageFile = "ants.bmp";
    images.readImageCounts({"obstacle", "16", "worker", "8", "food", "1", "Worker+food", "8", "queen", "1",
                            "humidity", "1", "food+worker", "2"});
    EXPECT_EQ(written(images, {"queen", "WORKER"}),
              "graphics ants.bmp {size 20}\r\n{worker 8\r\nWorker+food 8\r\nqueen 1\r\n}\r\n");
}

TEST_F(GraphicsWriteTest, AnEmptyBlockIsWrittenOnOneLine) {
    TImagesDescriptor images;
    images.imageFile = "kernel.bmp";
    images.readImageCounts({"obstacle", "16"});
    EXPECT_EQ(written(images, {}), "graphics kernel.bmp {size 20}\r\n{}\r\n");
}

}  // namespace
