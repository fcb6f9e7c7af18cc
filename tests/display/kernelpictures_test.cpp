/*
 * Loads the kernel's picture file into an image table and checks the drawings themselves: wall
 * pieces must meet their neighbours, and the other pictures must be visible and distinct. The
 * fixture goes from record to counts to loading, since the pictures are cut by the size and the
 * counts read before. It borrows two globals, the program folder and the cell size, and restores
 * both after each test.
 */
#include <gtest/gtest.h>

#include "display/displaymanager.h"
#include "display/images.h"
#include "support/testworld.h"
#include "text/system.h"

namespace {

// The kernel picture file as the kernel species' graphics section names it.
class KernelPicturesTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedProgramDir = programDir;
        // Saved before readGraphicsRecord, which also stores the image size as the display's cell
        // size.
        savedCellSize = displayManager.cellSize;
        programDir = testProgramDir();
        images.imageFile = "kernel.bmp";
        images.readGraphicsRecord({"size", "20"});
        // The order matters: each new name takes the next row of the file, so obstacle has the
        // first row, humidity the second and food the sixth.
        images.readImageCounts({"obstacle", "16", "humidity", "1", "light", "1", "loc_food", "1", "outside", "1",
                                "food", "1"});
        images.loadImages();
    }
    void TearDown() override {
        programDir = savedProgramDir;
        displayManager.cellSize = savedCellSize;
    }
    TImagesDescriptor images;
    std::string savedProgramDir;
    uint8_t savedCellSize = 0;
};

TEST_F(KernelPicturesTest, WallPiecesReachTheSidesOfTheirObstacleNeighbours) {
    const TPictureList& obstacles = *images.imageLists.atKey("obstacle");
    ASSERT_EQ(obstacles.size(), 16u);
    for (int shape = 1; shape <= 16; ++shape) {
        SCOPED_TRACE(shape);
        const TBitmap& picture = obstacles[shape - 1];
        // A shape number is 1 plus the sum of its joins: north 8, south 4, west 2, east 1. Shape
        // 12 gives 11 = 8 + 2 + 1, so it reaches north, west and east but not south.
        const int joins = shape - 1;
        // The middle of each side is drawn exactly where the shape joins a neighbour.
        EXPECT_EQ(picture.pixel(10, 0) != clWhite, (joins & 8) != 0) << "north";
        EXPECT_EQ(picture.pixel(10, 19) != clWhite, (joins & 4) != 0) << "south";
        EXPECT_EQ(picture.pixel(0, 10) != clWhite, (joins & 2) != 0) << "west";
        EXPECT_EQ(picture.pixel(19, 10) != clWhite, (joins & 1) != 0) << "east";
        EXPECT_NE(picture.pixel(10, 10), clWhite);
    }
}

TEST_F(KernelPicturesTest, EverySourceAndFoodHasAVisiblePicture) {
    for (const char* name : {"humidity", "light", "loc_food", "outside", "food"}) {
        SCOPED_TRACE(name);
        const TPictureList* list = images.imageLists.atKey(name);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->size(), 1u);
        // Blank rows are counted from the top half and blank columns from the left half, so more
        // than 10 of 20 allows at most 9 blank ones in either direction.
        auto [w, h] = TImagesDescriptor::visibleSize((*list)[0]);
        EXPECT_GT(w, 10);
        EXPECT_GT(h, 10);
        EXPECT_EQ((*list)[0].pixel(0, 0), clWhite);  // drawn on a transparent background
    }
    // No two sets look alike.
    for (const char* a : {"humidity", "light", "loc_food", "outside", "food"})
        for (const char* b : {"humidity", "light", "loc_food", "outside", "food"}) {
            // Skips a name paired with itself and the mirrored pair, leaving ten pairs of the five
            // names. The std::string makes this compare text, not pointers.
            if (std::string(a) >= b) continue;
            TBitmap pa = images.pictureOf(a, 1), pb = images.pictureOf(b, 1);
            int differing = 0;
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 20; ++x) differing += pa.pixel(x, y) != pb.pixel(x, y);
            EXPECT_GT(differing, 40) << a << " and " << b;
        }
}

}  // namespace
