/*
 * Checks how nest files are read and written through the globals that hold the nest in force: the
 * code table, the size in displayManager and the four lists of places. SetUp empties these globals
 * before each test; a test then reads text or a shipped file and compares the outcome by rows(),
 * which shows only the rectangle in use, or by nestState(), which copies everything. Writing is
 * checked as exact text, and also as a round trip back through the reader. The last tests look at
 * the shipped nests themselves, using a flood fill to prove that no place is cut off.
 */
#include "experiments/nestfile.h"

#include <gtest/gtest.h>

#include <cstring>

#include "display/displaymanager.h"
#include "kernel/nestcodes.h"
#include "support/testworld.h"
#include "support/textfiles.h"
#include "text/errors.h"
#include "text/system.h"
#include "text/textfile.h"

namespace {

using TCodes = std::vector<std::string>;  // one text per row: the codes of columns 1, 2, ... as digits

// Turns the table back into the rows of the file: the table is indexed column first, so y has to
// be the outer loop here. Codes are joined without a separator, which stays readable only while
// each is a single digit.
TCodes rows() {
    TCodes result;
    for (int32_t y = 1; y <= displayManager.nestHeight; ++y) {
        std::string row;
        for (int32_t x = 1; x <= displayManager.nestWidth; ++x) row += std::to_string(nestCodes[x][y]);
        result.push_back(row);
    }
    return result;
}

// A copy of all the nest globals, compared member by member. It holds the whole table and not just
// the rectangle in use, so a stray write outside the nest also makes two states differ.
struct TNestState {
    int32_t height, width;
    std::vector<int32_t> codes;
    std::vector<TApoint> light, humidity, food, outside;
    bool operator==(const TNestState&) const = default;
};

TNestState nestState() {
    TNestState state{displayManager.nestHeight, displayManager.nestWidth, {}, lightSources, humiditySources,
                     foodLocations, outsidePlaces};
    // Column 0 and row 0 are copied too, with x as the outer loop. Place (x, y) therefore lands at
    // x * (maxNestSide + 1) + y, and TShippedNest::code depends on exactly this order.
    for (int32_t x = 0; x <= maxNestSide; ++x)
        for (int32_t y = 0; y <= maxNestSide; ++y) state.codes.push_back(nestCodes[x][y]);
    return state;
}

// The name is what a refused nest reports as the file of its error, so tests of failures pass
// their own.
void readNest(const std::string& text, const std::string& name = "test.nst") {
    TTextReader file = TTextReader::fromText(text, name);
    fileInNest(file);
}

class NestFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Reading a nest leaves the cells outside its rectangle as they were, so codes of an
        // earlier test would otherwise show up in nestState().
        std::memset(nestCodes, 0, sizeof nestCodes);
        for (auto* list : {&lightSources, &humiditySources, &foodLocations, &outsidePlaces}) list->clear();
        displayManager.nestHeight = 0;
        displayManager.nestWidth = 0;
    }

    std::string writeNest(bool withHeader) {
        return writtenText([withHeader](TTextWriter& file) { fileOutNest(file, withHeader); });
    }
};

TEST_F(NestFileTest, ReadsSizeCodesAndSourceListsInReadingOrder) {
    // Points are (column, row), both counted from 1. The second row "5 2 3 4" gives an outside
    // place at (1, 2), light at (2, 2), humidity at (3, 2) and food at (4, 2).
    readNest("nest definition {height 3 width 4}\n{\n1 1 1 1 \n5 2 3 4 \n4 3 2 0 \n}\n");
    EXPECT_EQ(displayManager.nestHeight, 3);
    EXPECT_EQ(displayManager.nestWidth, 4);
    EXPECT_EQ(rows(), (TCodes{"1111", "5234", "4320"}));
    EXPECT_EQ(nestCodes[1][2], 5);
    EXPECT_EQ(lightSources, (std::vector<TApoint>{{2, 2}, {3, 3}}));
    EXPECT_EQ(humiditySources, (std::vector<TApoint>{{3, 2}, {2, 3}}));
    // Reading goes row by row, so (4, 2) comes before (1, 3); a scan by columns would give the
    // opposite order.
    EXPECT_EQ(foodLocations, (std::vector<TApoint>{{4, 2}, {1, 3}}));
    EXPECT_EQ(outsidePlaces, (std::vector<TApoint>{{1, 2}}));
}

TEST_F(NestFileTest, TheLayoutOfTheFileDoesNotMatter) {
    const std::string standard = "nest definition {height 2 width 3}\r\n{\r\n1 1 1 \r\n0 2 4 \r\n}\r\n";
    // All of these hold the same six codes. They vary the comments and records before the nest,
    // letter case, tabs, line breaks inside a row, digits run together and a missing final line
    // end. The last one has surplus codes after the sixth, which must be ignored.
    const char* layouts[] = {
        "/AUTHOR: \n/DATE: 5/11/1997\n/\n/any comment\n\nglobal something {a 1}\nnest definition {height 2 width 3}\n{\n1 1 1 \n0 2 4 \n}\n",
        "\n\n   \nNEST definition {height 2 width 3}\n{1 1 1 0 2 4}\n",
        "nest definition {height 2 width 3}\n{\n1\t1  1\t\t0   2 4\n}\n",
        "nest definition {height 2 width 3}\n{\n1 1\n1 0\n2\n4 }",
        "nest definition {height 2 width 3}\n{111024}",
        "nest definition {height 2 width 3}\n  {\n1 1 1 \n0 2 4 5 5 5 3 3\n}\n",
    };
    readNest(standard);
    const TNestState expected = nestState();
    for (const char* text : layouts) {
        SCOPED_TRACE(text);
        // Only the table is emptied between the layouts. The lists still hold the places of the
        // previous read, so the comparison also proves that a read replaces them instead of adding
        // to them.
        std::memset(nestCodes, 0, sizeof nestCodes);
        readNest(text);
        EXPECT_EQ(nestState(), expected);
    }
}

TEST_F(NestFileTest, TheSizeValuesAreTakenByPosition) {
    // The words are not looked at: the first number is the height and the second the width. The
    // text says width 3 and height 2, yet the result is 3 rows of 2 columns.
    readNest("nest definition {width 3 height 2}\n{\n1 1 \n0 2 \n4 0 \n}\n");
    EXPECT_EQ(displayManager.nestHeight, 3);
    EXPECT_EQ(displayManager.nestWidth, 2);
    EXPECT_EQ(rows(), (TCodes{"11", "02", "40"}));
}

TEST_F(NestFileTest, CodesOtherThanZeroToFiveAreKeptOutOfTheLists) {
    // The "x" and the "-" each take up a place and give code 0, so the 2 that follow them is the
    // fifth code and its light belongs at (5, 1).
    readNest("nest definition {height 1 width 5}\n{7 9 x - 2}\n");
    EXPECT_EQ(nestCodes[1][1], 7);
    EXPECT_EQ(nestCodes[2][1], 9);
    EXPECT_EQ(nestCodes[3][1], 0);  // not a digit
    EXPECT_EQ(nestCodes[4][1], 0);
    EXPECT_EQ(lightSources, (std::vector<TApoint>{{5, 1}}));
    EXPECT_TRUE(humiditySources.empty());
    EXPECT_TRUE(foodLocations.empty());
    EXPECT_TRUE(outsidePlaces.empty());
}

TEST_F(NestFileTest, ASmallerNestLeavesTheRestOfTheTableAlone) {
    std::string big = "nest definition {height 20 width 20}\n{\n";
    for (int y = 0; y < 20; ++y) big += "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 \n";
    readNest(big + "}\n");
    // A hundred digits without spaces fill the 10 by 10 nest, one digit per place.
    readNest("nest definition {height 10 width 10}\n{" + std::string(100, '3') + "}\n");
    EXPECT_EQ(nestCodes[10][10], 3);
    // The cells just beyond the smaller nest, to the right and below, still hold the obstacles of
    // the larger one.
    EXPECT_EQ(nestCodes[11][10], 1);
    EXPECT_EQ(nestCodes[10][11], 1);
    EXPECT_EQ(nestCodes[20][20], 1);
    EXPECT_EQ(humiditySources.size(), 100u);
}

TEST_F(NestFileTest, TheFileIsLeftJustAfterTheGridBlock) {
    TTextReader file = TTextReader::fromText(
        "nest definition {height 1 width 2}\n{\n1 2 \n} global rest\nglobal simulation {cycle 3}\n", "seed.exp");
    // The reader must stop directly behind the closing brace, in the middle of the line, because
    // other records follow the nest in the same file. The rest of that line, with its leading
    // space, is the next thing read.
    fileInNest(file);
    std::string line;
    ASSERT_TRUE(file.readLine(line));
    EXPECT_EQ(line, " global rest");
    // reloadNest reads the nest again from the beginning.
    ASSERT_TRUE(file.readLine(line));
    // One code and the light list are spoiled so that the reload has something to restore. The
    // reader is past the nest by now, so reloadNest has to go back by itself.
    nestCodes[2][1] = 0;
    lightSources.clear();
    reloadNest(file);
    EXPECT_EQ(nestCodes[2][1], 2);
    EXPECT_EQ(lightSources.size(), 1u);
}

TEST_F(NestFileTest, BadNestsAreRefusedAndTheNestInForceStays) {
    struct Case {
        const char* text;
        const char* says;
    };
    // The first two have no nest record, the next six a side outside 1 to 100, and the last three
    // too few codes. A size value that is left out counts as 0, so "{height 2}" is reported as 2
    // rows and 0 columns. Codes that are not inside braces are not counted at all.
    const Case cases[] = {
        {"", "no \"nest\" record"},
        {"/ just a comment\nglobal x {height 2 width 2}\n{1 1 1 1}\n", "no \"nest\" record"},
        {"nest definition {height 0 width 3}\n{1 1 1}\n", "0 rows and 3 columns"},
        {"nest definition {height 2 width 101}\n{}\n", "2 rows and 101 columns"},
        {"nest definition {height -1 width 3}\n{1 1 1}\n", "-1 rows"},
        {"nest definition {height 200 width 200}\n{}\n", "between 1 and 100"},
        {"nest definition {height 2}\n{1 1 1}\n", "2 rows and 0 columns"},
        {"nest definition {}\n{1 1 1}\n", "0 rows and 0 columns"},
        {"nest definition {height 2 width 3}\n{1 1 1 0 2}\n", "needs 6 codes, its grid block holds 5"},
        {"nest definition {height 2 width 3}\n", "needs 6 codes, its grid block holds 0"},
        {"nest definition {height 2 width 3}\n1 1 1 0 2 4\n", "needs 6 codes, its grid block holds 0"},
    };
    // The codes 2, 3, 4 and 5 put one entry into each list, so a refused read that changed any of
    // them would be noticed.
    readNest("nest definition {height 2 width 3}\n{\n1 2 3 \n4 5 7 \n}\n");
    const TNestState before = nestState();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            readNest(c.text, "NESTS/bad.nst");
            FAIL() << "read";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.file, "NESTS/bad.nst");
            EXPECT_NE(e.message.find(c.says), std::string::npos) << e.message;
        }
        // Nothing may be changed before the whole nest is accepted. The case with 5 of 6 codes
        // would show a reader that fills the table as it goes.
        EXPECT_EQ(nestState(), before);
    }
}

TEST_F(NestFileTest, WritesTheSizeRecordAndTheGridBlock) {
    readNest("nest definition {height 2 width 3}\n{\n1 1 1 \n0 2 4 \n}\n");
    // Each code is followed by a space, the last of a row included, and lines end in CR LF
    // whatever the system.
    EXPECT_EQ(writeNest(false), "nest definition {height 2 width 3}\r\n{\r\n1 1 1 \r\n0 2 4 \r\n}\r\n");
}

TEST_F(NestFileTest, WritesTheCommentHeaderWithTheDateDayFirst) {
    readNest("nest definition {height 1 width 1}\n{0}\n");
    std::string text = writeNest(true);
    TDate today = currentDate();
    // Day and month are written without leading zeros.
    std::string expected = "/AUTHOR: \r\n/DATE: " + std::to_string(today.day) + "/" + std::to_string(today.month) +
                           "/" + std::to_string(today.year) +
                           "\r\n"
                           "/\r\n"
                           "/The nest is depicted as follows, each place being labelled by a number:\r\n"
                           "/\r\n"
                           "/    \"1\" means the place is an obstacle\r\n"
                           "/    \"2\" means that light comes from this place (number between 0 AND 20)\r\n"
                           "/    \"3\" means that a gradient of humidity comes from this place ( \" )\r\n"
                           "/    \"4\" means it is one of the places where to add food ( \" )\r\n"
                           "\r\n"
                           "nest definition {height 1 width 1}\r\n{\r\n0 \r\n}\r\n";
    EXPECT_EQ(text, expected);
}

TEST_F(NestFileTest, WritingStampsTheSourceListsIntoTheTable) {
    readNest("nest definition {height 2 width 3}\n{\n0 0 0 \n0 0 7 \n}\n");
    lightSources.emplace_back(1, 1);
    humiditySources.emplace_back(2, 1);
    foodLocations.emplace_back(2, 1);  // in two lists: the later list's code wins
    outsidePlaces.emplace_back(3, 2);
    // Light is added after the outside place at (3, 2), and the result is still 5: the order of
    // the lists decides, not the order of adding. The 7 read from the file is overwritten as well.
    lightSources.emplace_back(3, 2);
    EXPECT_EQ(writeNest(false), "nest definition {height 2 width 3}\r\n{\r\n2 4 0 \r\n0 0 5 \r\n}\r\n");
    // Writing changes the table itself and not only the text.
    EXPECT_EQ(rows(), (TCodes{"240", "005"}));
}

TEST_F(NestFileTest, WriteAndReadBackGiveTheSameNest) {
    TTextReader source = TTextReader::open(testDataDir() + "NESTS/colony.nst");
    fileInNest(source);
    const TNestState original = nestState();
    std::string text = writeNest(true);
    // With the table emptied, the codes can only come back from the written text.
    std::memset(nestCodes, 0, sizeof nestCodes);
    readNest(text);
    EXPECT_EQ(nestState(), original);
}

// The nests that come with the program.
struct TShippedNest {
    TNestState state;
    // Places outside the nest count as obstacles, so callers may ask for neighbours of the border
    // without checking ranges.
    int32_t code(int32_t x, int32_t y) const {
        if (x < 1 || y < 1 || x > state.width || y > state.height) return codeObstacle;
        // Follows the order in which nestState() filled the codes: if maxNestSide is 100, place
        // (2, 3) is at 2 * 101 + 3 = 205.
        return state.codes[static_cast<size_t>(x) * (maxNestSide + 1) + y];
    }
    bool walledAround() const {
        for (int32_t x = 1; x <= state.width; ++x)
            if (code(x, 1) != codeObstacle || code(x, state.height) != codeObstacle) return false;
        for (int32_t y = 1; y <= state.height; ++y)
            if (code(1, y) != codeObstacle || code(state.width, y) != codeObstacle) return false;
        return true;
    }
    // Every place that is not an obstacle can be reached from (x, y) in steps of the eight directions.
    bool allReachableFrom(int32_t x0, int32_t y0) const {
        std::vector<std::pair<int32_t, int32_t>> todo{{x0, y0}};
        std::vector<bool> seen(static_cast<size_t>(maxNestSide + 2) * (maxNestSide + 2));
        auto at = [](int32_t x, int32_t y) { return static_cast<size_t>(x) * (maxNestSide + 2) + y; };
        seen[at(x0, y0)] = true;
        while (!todo.empty()) {
            // The pair is copied, not referenced, since pop_back destroys the element.
            auto [x, y] = todo.back();
            todo.pop_back();
            // The place itself is among the nine tried, but it is already marked. code() is asked
            // before seen, so only places inside the nest are looked up there.
            for (int32_t dx = -1; dx <= 1; ++dx)
                for (int32_t dy = -1; dy <= 1; ++dy)
                    if (code(x + dx, y + dy) != codeObstacle && !seen[at(x + dx, y + dy)]) {
                        // Marked when it is put on the list, not when it is taken off, so that no
                        // place is queued twice.
                        seen[at(x + dx, y + dy)] = true;
                        todo.emplace_back(x + dx, y + dy);
                    }
        }
        for (int32_t x = 1; x <= state.width; ++x)
            for (int32_t y = 1; y <= state.height; ++y)
                if (code(x, y) != codeObstacle && !seen[at(x, y)]) return false;
        return true;
    }
};

// The globals stay filled as well, so the tests can use the lists beside the returned copy.
TShippedNest shippedNest(const std::string& relative) {
    TTextReader file = TTextReader::open(testDataDir() + relative);
    fileInNest(file);
    return {nestState()};
}

TEST_F(NestFileTest, TheBlankNestIsAWalledEmptyNest) {
    TShippedNest nest = shippedNest("PRIVATE/blank.nst");
    EXPECT_EQ(nest.state.width, 40);
    EXPECT_EQ(nest.state.height, 30);
    EXPECT_TRUE(nest.walledAround());
    for (int32_t x = 2; x < 40; ++x)
        for (int32_t y = 2; y < 30; ++y) EXPECT_EQ(nest.code(x, y), codeFree) << x << "@" << y;
    EXPECT_TRUE(lightSources.empty() && humiditySources.empty() && foodLocations.empty() && outsidePlaces.empty());
}

TEST_F(NestFileTest, TheColonyNestHasSourcesOfEveryKindAllWithinReach) {
    TShippedNest nest = shippedNest("NESTS/colony.nst");
    EXPECT_EQ(nest.state.width, 40);
    EXPECT_EQ(nest.state.height, 30);
    EXPECT_TRUE(nest.walledAround());
    EXPECT_FALSE(lightSources.empty());
    EXPECT_GE(humiditySources.size(), 2u);
    EXPECT_GE(foodLocations.size(), 4u);
    EXPECT_FALSE(outsidePlaces.empty());
    // Stops the test before the first element of an empty list is used, which the EXPECT above
    // would not do.
    ASSERT_FALSE(outsidePlaces.empty());
    // Steps can be taken both ways, so reaching everything from one outside place proves that all
    // open places are connected.
    EXPECT_TRUE(nest.allReachableFrom(outsidePlaces[0].x, outsidePlaces[0].y));
}

TEST_F(NestFileTest, TheArenaIsOpenWithFoodAlongItsEdge) {
    TShippedNest nest = shippedNest("NESTS/arena.nst");
    EXPECT_EQ(nest.state.width, 100);
    EXPECT_EQ(nest.state.height, 100);
    EXPECT_TRUE(nest.walledAround());
    EXPECT_EQ(lightSources.size(), 1u);
    EXPECT_EQ(humiditySources.size(), 1u);
    EXPECT_TRUE(outsidePlaces.empty());
    EXPECT_GE(foodLocations.size(), 8u);
    // Columns and rows 2 and 99 are the ring directly inside the wall.
    for (const TApoint& p : foodLocations) EXPECT_TRUE(p.x == 2 || p.x == 99 || p.y == 2 || p.y == 99);
    int obstacles = 0;
    for (int32_t x = 1; x <= 100; ++x)
        for (int32_t y = 1; y <= 100; ++y) obstacles += nest.code(x, y) == codeObstacle;
    // The wall has four sides of 100 places with the corners shared, so 4 * 99 = 396. As
    // walledAround() holds, an equal count means there is no obstacle inside.
    EXPECT_EQ(obstacles, 4 * 99);
}

}  // namespace
