// Picture files and display records that are damaged or hostile: a picture file is either read or refused
// with an input/output error naming it, never read past its end or into more memory than it can fill; the
// pictures loaded before stay. Display records take every value into its range.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "display/displaymanager.h"
#include "display/images.h"
#include "display/pictureio.h"
#include "support/testworld.h"
#include "text/errors.h"
#include "text/system.h"

namespace {

namespace fs = std::filesystem;

std::string contentOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A program folder of the test's own whose IMAGES/ holds the good fixture pictures and the bad ones a test writes.
class MalformedPictures : public ::testing::Test {
protected:
    void SetUp() override {
        savedProgramDir = programDir;
        home = fs::temp_directory_path() / ("orlix-pictures-" + std::to_string(::getpid()));
        fs::remove_all(home);
        fs::create_directories(home / "IMAGES");
        for (const char* name : {"cells.bmp", "cells.png"}) {
            fs::copy_file(fixturePath(std::string("images/IMAGES/") + name), home / "IMAGES" / name);
        }
        programDir = home.string() + "/";
        savedCellSize = displayManager.cellSize;
    }
    void TearDown() override {
        programDir = savedProgramDir;
        displayManager.cellSize = savedCellSize;
        fs::remove_all(home);
    }
    void writePicture(const std::string& name, const std::string& bytes) {
        std::ofstream out(home / "IMAGES" / name, std::ios::binary);
        out << bytes;
    }
    fs::path home;
    std::string savedProgramDir;
    uint8_t savedCellSize = 0;
};

TEST_F(MalformedPictures, DamagedPictureFilesAreRefusedWithTheirName) {
    const std::string bmp = contentOf(home / "IMAGES" / "cells.bmp");
    const std::string png = contentOf(home / "IMAGES" / "cells.png");
    std::string garbage;
    for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 7919) >> 3);
    struct Case {
        std::string name;
        std::string bytes;
        std::string message;  // a piece of the refusal's message
    };
    const std::vector<Case> cases = {
        {"empty.bmp", "", "cannot read the picture"},
        {"garbage.bmp", garbage, "cannot read the picture"},
        {"magic.bmp", bmp.substr(0, 2), "cannot read the picture"},
        {"header.bmp", bmp.substr(0, 30), "cannot read the picture"},
        // A header that claims more pixels than the file holds bits, bottom-up and top-down.
        {"cut_short.bmp", contentOf(fixturePath("hostile/cut_short.bmp")), "the file is cut short"},
        {"top_down_cut_short.bmp", contentOf(fixturePath("hostile/top_down_cut_short.bmp")), "the file is cut short"},
        {"cut.png", png.substr(0, png.size() / 2), "cannot read the picture"},
        // Found by fuzzing: a bitmap of no columns and millions of rows, each of which the decoder would walk.
        {"no_columns.bmp", contentOf(fixturePath("hostile/no_columns.bmp")), "it is 0 x 16777083 pixels"},
        // Found by fuzzing: a data chunk claiming 2 GB, which the decoder would reserve before finding it missing.
        {"chunk_past_the_end.png", contentOf(fixturePath("hostile/chunk_past_the_end.png")), "the file is cut short"},
        {"png_header.png", png.substr(0, 8), "cannot read the picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writePicture(c.name, c.bytes);
        try {
            (void)loadPictureFile(programPath("IMAGES/" + c.name), "IMAGES/" + c.name);
            ADD_FAILURE() << "read";
        } catch (const EInOutError& error) {
            EXPECT_EQ(error.file, "IMAGES/" + c.name);
            EXPECT_NE(error.message.find(c.message), std::string::npos) << error.what();
        }
    }
}

TEST_F(MalformedPictures, PicturesWithOddButReadableContentAreRead) {
    const std::string bmp = contentOf(home / "IMAGES" / "cells.bmp");
    // The pixels of the last row cut off: a bitmap file padded with black by the decoder, still within the
    // bits the file holds.
    writePicture("short_rows.bmp", bmp.substr(0, bmp.size() - 8));
    EXPECT_EQ(loadPictureFile(programPath("IMAGES/short_rows.bmp"), "IMAGES/short_rows.bmp").width(), 12);
}

TEST_F(MalformedPictures, APngWithAnEmptyDataChunkIsRefusedAsCorrupt) {
    // Found by fuzzing: the decoder meets an empty data chunk before any data and gives up on the file.
    writePicture("empty_chunk.png", contentOf(fixturePath("hostile/empty_data_chunk.png")));
    try {
        (void)loadPictureFile(programPath("IMAGES/empty_chunk.png"), "IMAGES/empty_chunk.png");
        ADD_FAILURE() << "read";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.file, "IMAGES/empty_chunk.png");
        EXPECT_NE(error.message.find("cannot read the picture"), std::string::npos) << error.what();
    }
}

TEST_F(MalformedPictures, ARefusedPictureFileLeavesTheSetsLoadedBefore) {
    TImagesDescriptor images;
    images.imageFile = "cells.bmp";
    images.readGraphicsRecord({"size", "4"});
    images.readImageCounts({"worker", "3"});
    images.loadImages();
    const TBitmap worker = images.pictureOf("worker", 2);

    writePicture("cut_short.bmp", contentOf(fixturePath("hostile/cut_short.bmp")));
    images.imageFile = "cut_short.bmp";
    images.readImageCounts({"queen", "2"});
    EXPECT_THROW(images.loadImages(), EInOutError);
    EXPECT_EQ(images.imageLists.atKey("queen"), nullptr);
    ASSERT_NE(images.imageLists.atKey("worker"), nullptr);
    EXPECT_EQ(images.imageLists.atKey("worker")->size(), 3u);
    const TBitmap again = images.pictureOf("worker", 2);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) EXPECT_EQ(again.pixel(x, y), worker.pixel(x, y));
    }
}

TEST_F(MalformedPictures, CountsFarBeyondThePictureFileCostNoPictureMemory) {
    // Many sets of 255 pictures of 255 pixels from a file of 12 x 12 pixels: only the one square each row
    // of the file covers is cut, the others are blank.
    TImagesDescriptor images;
    images.imageFile = "cells.bmp";
    images.readGraphicsRecord({"size", "255"});
    TStringList counts;
    for (int i = 0; i < 200; ++i) {
        counts.push_back("set" + std::to_string(i));
        counts.push_back("255");
    }
    images.readImageCounts(counts);
    images.loadImages();
    size_t pixels = 0;
    for (int i = 0; i < 200; ++i) {
        const TPictureList& list = *images.imageLists.atKey("set" + std::to_string(i));
        ASSERT_EQ(list.size(), 255u);
        for (const TBitmap& picture : list) pixels += static_cast<size_t>(picture.width()) * picture.height();
    }
    EXPECT_EQ(pixels, 255u * 255u);  // the first set's first square alone overlaps the file
    const TBitmap blank = images.pictureOf("set7", 200);
    EXPECT_EQ(blank.width(), 255);
    EXPECT_EQ(blank.pixel(100, 100), clWhite);
}

TEST_F(MalformedPictures, ALongGraphicsBlockKeepsOneLinePerNameWithoutRegardToCase) {
    TImagesDescriptor images;
    TStringList counts;
    for (int i = 0; i < 20000; ++i) {
        counts.push_back("set" + std::to_string(i));
        counts.push_back("1");
    }
    images.readImageCounts(counts);
    images.readImageCounts({"SET19999", "7", "set5", "2", "new", "3", "Set5", "4"});
    ASSERT_EQ(images.imageCounts.size(), 20001u);
    EXPECT_EQ(images.imageCounts[5], "Set5=4");
    EXPECT_EQ(images.imageCounts[19999], "SET19999=7");
    EXPECT_EQ(images.imageCounts[20000], "new=3");
    EXPECT_EQ(images.imageCounts[6], "set6=1");
}

TEST_F(MalformedPictures, DisplayRecordsTakeEveryValueIntoItsRange) {
    struct Case {
        TStringList tokens;
        uint8_t stimulus, color, number;
        std::string tracked;
    };
    const std::string longName(100000, 't');
    const std::vector<Case> cases = {
        {{"stimulus", "99999999999", "color", "-5", "number", "256"}, 255, 0, 255, ""},
        {{"stimulus", "$FF", "color", "1e9", "number", "abc"}, 255, 1, 0, ""},
        {{"tracked", longName, "stimulus"}, 0, 0, 0, longName},
        {{"number", "12", "number"}, 0, 0, 12, ""},
    };
    for (const Case& c : cases) {
        displayManager = TDisplayManager{};
        displayManager.readSettings(c.tokens);
        EXPECT_EQ(displayManager.stimulus, c.stimulus);
        EXPECT_EQ(displayManager.color, c.color);
        EXPECT_EQ(displayManager.number, c.number);
        EXPECT_EQ(displayManager.tracked, c.tracked);
    }
    displayManager = TDisplayManager{};
}

}  // namespace
