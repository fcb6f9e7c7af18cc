/*
 * Draws single pictures and a whole small nest onto a canvas that records the calls, then compares
 * positions, fills and bitmaps. Drawing takes its input from globals: the display manager gives
 * canvas, origin, cell size and on/off switch, the species gives the pictures, and the simulation
 * gives the places of the nest. The fixture sets up the manager and the species, and a test that
 * needs a simulation builds it itself.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "display/displaymanager.h"
#include "display/images.h"
#include "kernel/simulation.h"
#include "kernel/species.h"
#include "recordingcanvas.h"

namespace {

// Compares by content, as pictureOf hands out a copy. The sizes are checked first so that the loop
// stays inside both bitmaps.
bool samePicture(const TBitmap& a, const TBitmap& b) {
    if (a.width() != b.width() || a.height() != b.height()) return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) return false;
    return true;
}

// Drawing through the kernel species' image table on a recording canvas.
class NestDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedDisplay = displayManager;
        // The reset comes before the species is built, because building it stores the cell size
        // from its graphics section in the manager; resetting later would lose that.
        displayManager = TDisplayManager{};
        species = std::make_unique<TSpecies>();
        displayManager.canvas = &canvas;
        displayManager.displayOn = true;
    }
    void TearDown() override {
        simulation.reset();
        species.reset();
        // Also drops the manager's pointer to the fixture's canvas, which is destroyed with the
        // test.
        displayManager = savedDisplay;
    }
    TRecordingCanvas canvas;
    TDisplayManager savedDisplay;
};

TEST_F(NestDrawingTest, PicturesGoToTheirCellShiftedByTheOffset) {
    ASSERT_EQ(displayManager.cellSize, 20);  // from the kernel's graphics section
    displayManager.originX = 5;
    displayManager.originY = 7;
    // The place is given as column, then row, both counted from 1. Column 3 with offset 4 lands at
    // x = 5 + 2 * 20 + 4 = 49, row 2 with offset 6 at y = 7 + 20 + 6 = 33.
    drawShiftedAt("food", 1, 3, 2, 4, 6);
    drawAt("obstacle", 16, 1, 1);
    // There is no set of this full name, so the part before "+" supplies the picture.
    drawShiftedAt("humidity+extra", 1, 100, 100, -1, -2);
    ASSERT_EQ(canvas.pictures.size(), 3u);
    EXPECT_EQ(canvas.pictures[0].x, 5 + 2 * 20 + 4);
    EXPECT_EQ(canvas.pictures[0].y, 7 + 1 * 20 + 6);
    EXPECT_TRUE(samePicture(canvas.pictures[0].bitmap, species->images->pictureOf("food", 1)));
    EXPECT_EQ(canvas.pictures[0].transparent, clWhite);
    EXPECT_EQ(canvas.pictures[1].x, 5);
    EXPECT_EQ(canvas.pictures[1].y, 7);
    EXPECT_TRUE(samePicture(canvas.pictures[1].bitmap, species->images->pictureOf("obstacle", 16)));
    EXPECT_EQ(canvas.pictures[2].x, 5 + 99 * 20 - 1);
    EXPECT_EQ(canvas.pictures[2].y, 7 + 99 * 20 - 2);
    EXPECT_TRUE(samePicture(canvas.pictures[2].bitmap, species->images->pictureOf("humidity", 1)));
}

// (A name without a set of pictures draws its stand-in: see the image table's tests.)
TEST_F(NestDrawingTest, NothingIsDrawnWithoutDisplayCanvasSpeciesOrPicture) {
    // The obstacle set holds pictures 1 to 16, so 0 and 17 lie just outside it.
    drawAt("obstacle", 0, 1, 1);
    drawAt("obstacle", 17, 1, 1);
    drawAt("obstacle", 255, 1, 1);
    displayManager.displayOn = false;
    drawAt("obstacle", 1, 1, 1);
    // Switched on again so that the missing species alone stops the next call.
    displayManager.displayOn = true;
    species.reset();
    drawAt("obstacle", 1, 1, 1);
    displayManager.canvas = nullptr;
    drawAt("obstacle", 1, 1, 1);
    drawNest();
    EXPECT_TRUE(canvas.pictures.empty());
}

TEST_F(NestDrawingTest, DrawNestDrawsEveryPlaceColumnByColumn) {
    // Two rows, three columns: obstacles at (1, 1), (2, 1) and (2, 2).
    int32_t codes[maxNestSide + 1][maxNestSide + 1] = {};
    // Indexed by column, then row, from 1; index 0 stays zero. codes[2][1] is the top place of the
    // middle column.
    codes[1][1] = codes[2][1] = codes[2][2] = codeObstacle;
    displayManager.nestWidth = 3;
    displayManager.nestHeight = 2;
    simulation = std::make_unique<TSimulation>(nullptr, codes);
    displayManager.displayOn = true;
    // Discards anything drawn while the simulation was built, so the counts below belong to
    // drawNest alone.
    canvas.fills.clear();
    canvas.pictures.clear();

    drawNest();

    // The free places fill their cells: (1, 2), then (3, 1), (3, 2).
    ASSERT_EQ(canvas.fills.size(), 3u);
    // Going row by row would fill (3, 1) before (1, 2), so this sequence also proves the column
    // order.
    const TRect expectedFills[] = {{0, 20, 20, 40}, {40, 0, 60, 20}, {40, 20, 60, 40}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(canvas.fills[i].rect.left, expectedFills[i].left);
        EXPECT_EQ(canvas.fills[i].rect.top, expectedFills[i].top);
        EXPECT_EQ(canvas.fills[i].rect.right, expectedFills[i].right);
        EXPECT_EQ(canvas.fills[i].rect.bottom, expectedFills[i].bottom);
        EXPECT_EQ(canvas.fills[i].colour, clWhite);
    }
    // The obstacles draw their wall pieces: (1, 1) joins east, (2, 1) west and south, (2, 2) north.
    ASSERT_EQ(canvas.pictures.size(), 3u);
    // The nest's edge does not count as a neighbour: (1, 1) in the corner has shape 1 + 1 = 2, for
    // east alone. For (2, 1), south 4 and west 2 plus 1 give 7.
    const struct {
        int x, y, shape;
    } walls[] = {{0, 0, 1 + 1}, {20, 0, 4 + 2 + 1}, {20, 20, 8 + 1}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(canvas.pictures[i].x, walls[i].x);
        EXPECT_EQ(canvas.pictures[i].y, walls[i].y);
        EXPECT_TRUE(samePicture(canvas.pictures[i].bitmap, species->images->pictureOf("obstacle", walls[i].shape)));
    }
}

}  // namespace
