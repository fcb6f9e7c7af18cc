// Nest files that are damaged or hostile: each is refused with an input/output error that names the file
// (and the size record's line when the record is there), or read; never a read or write outside nestCodes.
// A refused nest leaves the nest read before in force.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "display/displaymanager.h"
#include "experiments/nestfile.h"
#include "kernel/nestcodes.h"
#include "support/testworld.h"
#include "text/errors.h"
#include "text/textfile.h"

namespace {

const char* const fileName = "NESTS/bad.nst";

std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct TNestState {
    int32_t height, width;
    std::vector<int32_t> codes;  // the whole table, cells outside the nest included
    std::vector<TApoint> light, humidity, food, outside;

    static TNestState now() {
        TNestState state{displayManager.nestHeight, displayManager.nestWidth, {}, lightSources, humiditySources,
                         foodLocations, outsidePlaces};
        for (const auto& column : nestCodes) state.codes.insert(state.codes.end(), std::begin(column), std::end(column));
        return state;
    }
    bool operator==(const TNestState& other) const {
        auto same = [](const std::vector<TApoint>& a, const std::vector<TApoint>& b) {
            if (a.size() != b.size()) return false;
            for (size_t i = 0; i < a.size(); ++i) {
                if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
            }
            return true;
        };
        return height == other.height && width == other.width && codes == other.codes && same(light, other.light) &&
               same(humidity, other.humidity) && same(food, other.food) && same(outside, other.outside);
    }
};

class MalformedNest : public ::testing::Test {
protected:
    void SetUp() override {
        colony = contentOf(testDataDir() + "NESTS/colony.nst");
        TTextReader file = TTextReader::fromText(colony, "NESTS/colony.nst");
        fileInNest(file);
        before = TNestState::now();
    }
    void TearDown() override {
        displayManager.nestHeight = displayManager.nestWidth = 0;
        for (auto& column : nestCodes) std::fill(std::begin(column), std::end(column), 0);
        lightSources.clear();
        humiditySources.clear();
        foodLocations.clear();
        outsidePlaces.clear();
    }
    // The error of a refused text, or none when it is read.
    std::optional<EInOutError> read(const std::string& text) {
        TTextReader file = TTextReader::fromText(text, fileName);
        try {
            fileInNest(file);
        } catch (const EInOutError& error) {
            EXPECT_EQ(error.file, fileName) << error.what();
            return error;
        }
        return std::nullopt;
    }
    std::string colony;
    TNestState before;
};

TEST_F(MalformedNest, DamagedNestFilesAreRefusedAndTheEarlierNestStays) {
    std::string garbage;
    for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 2654435761u) >> 24);
    struct Case {
        std::string name;
        std::string text;
        std::string message;
        int line;  // the line the error names; 0 when no line applies
    };
    const std::string size = "nest definition {height 2 width 3}\r\n";
    const std::vector<Case> cases = {
        {"empty file", "", "holds no nest", 0},
        {"binary garbage", garbage, "holds no nest", 0},
        {"a 100,000-character line and no nest", std::string(100000, 'n') + "\r\n", "holds no nest", 0},
        {"size zero", "nest definition {height 0 width 3}\r\n{\r\n}\r\n", "between 1 and 100", 1},
        {"negative size", "/c\r\nnest definition {height -2 width 3}\r\n{1 1 1 1 1 1}\r\n", "between 1 and 100", 2},
        {"size above 100", "nest definition {height 101 width 3}\r\n{\r\n}\r\n", "between 1 and 100", 1},
        {"huge size", "nest definition {height 99999999999 width 99999999999}\r\n{}\r\n", "between 1 and 100", 1},
        {"no size values", "nest definition\r\n{}\r\n", "between 1 and 100", 1},
        {"no grid block", size, "needs 6 codes", 1},
        {"a grid block too short", size + "{\r\n1 1 1\r\n1 1\r\n}\r\n", "holds 5", 1},
        {"a grid of blanks and tabs only", size + "{\r\n \t \r\n}\r\n", "holds 0", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<EInOutError> error = read(c.text);
        ASSERT_TRUE(error.has_value());
        EXPECT_NE(error->message.find(c.message), std::string::npos) << error->what();
        EXPECT_EQ(error->line, c.line) << error->what();
        EXPECT_TRUE(TNestState::now() == before);
    }
}

TEST_F(MalformedNest, OddButCompleteNestFilesAreRead) {
    struct Case {
        std::string name;
        std::string text;
        std::vector<int32_t> row1;
    };
    const std::string size = "nest definition {height 1 width 3}\r\n";
    const std::vector<Case> cases = {
        {"a 100,000-character line before the nest", std::string(100000, '/') + "\r\n" + size + "{1 2 3}\r\n", {1, 2, 3}},
        {"letters and signs read as 0, codes above 5 kept", size + "{a-9}\r\n", {0, 0, 9}},
        {"binary bytes between the codes are dropped", size + "{1\x01\xff\x80" "2\x7f 3}\r\n", {1, 2, 3}},
        {"a grid block that runs to the end of the file", size + "{4 4 4", {4, 4, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<EInOutError> error = read(c.text);
        ASSERT_FALSE(error.has_value()) << error->what();
        EXPECT_EQ(displayManager.nestHeight, 1);
        EXPECT_EQ(displayManager.nestWidth, 3);
        for (int x = 1; x <= 3; ++x) EXPECT_EQ(nestCodes[x][1], c.row1[x - 1]) << x;
        // The rows of the earlier, larger nest are left as they were outside the new rectangle.
        EXPECT_EQ(nestCodes[1][2], before.codes[1 * (maxNestSide + 1) + 2]);
    }
}

TEST_F(MalformedNest, EveryTruncationOfANestFileIsReadWholeOrRefused) {
    std::vector<size_t> lineEnds;
    for (size_t i = 0; i < colony.size(); ++i) {
        if (colony[i] == '\n') lineEnds.push_back(i + 1);
    }
    ASSERT_GT(lineEnds.size(), 40u);
    for (size_t end : lineEnds) {
        for (size_t cut : {end, std::min(colony.size(), end + 5)}) {
            SCOPED_TRACE("cut at byte " + std::to_string(cut));
            SetUp();
            std::optional<EInOutError> error = read(colony.substr(0, cut));
            // A nest is either refused, leaving the colony in force, or read whole: the grid block may run to the
            // end of the file, so a cut after the last row still gives every code.
            EXPECT_TRUE(TNestState::now() == before) << (error ? error->what() : "read");
        }
    }
}

}  // namespace
