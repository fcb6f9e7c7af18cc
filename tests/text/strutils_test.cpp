/*
 * Fixes the exact results of the text helpers, from blanks and words up to tokens, records and
 * numbers. Most tests walk a table of inputs and expected results. The record tests instead share
 * one TTextReader between checks, so its position carries over and the order of the calls matters.
 * The formatting of reals is also compared with what snprintf writes for a large set of values,
 * because the last digit must agree even at exact halves.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "text/strutils.h"
#include "text/textfile.h"

namespace {

struct TTextCase {
    std::string input;
    std::string expected;
};

TEST(BlanksTest, NormalizeAndStrip) {
    // Control characters, 0x7F and bytes above it count as blanks; a run of them becomes one space
    // and those at the ends vanish. In "caf\xE9 noir" the byte and the space after it form one
    // run. The literal "a\x7F" "b" is split because the hex escape would otherwise take in the b.
    const TTextCase normalized[] = {
        {"  a \t\r\n b  ", "a b"},
        {"\t ", ""},
        {"\xE9\xE8\xE0", ""},
        {"caf\xE9 noir", "caf noir"},
        {"a\x7F" "b", "a b"},
        {"one  two   three", "one two three"},
    };
    for (const auto& c : normalized) EXPECT_EQ(normalizeBlanks(c.input), c.expected) << c.input;
    EXPECT_EQ(stripBlanks(" a b\t(c \xE9 d)\r\n"), "ab(cd)");
}

TEST(WordsTest, FirstLastBeforeAfterBetween) {
    EXPECT_EQ(firstWord("  class Worker {x}"), "class");
    EXPECT_EQ(firstWord("single"), "single");
    EXPECT_EQ(lastWord("endClass  Worker \r"), "Worker");
    EXPECT_EQ(lastWord("alone"), "alone");
    // When the separator is missing, textBefore gives the whole text and textAfter gives nothing.
    EXPECT_EQ(textBefore("save_3", "_"), "save");
    EXPECT_EQ(textBefore("nothing", "_"), "nothing");
    EXPECT_EQ(textAfter("save_3", "_"), "3");
    EXPECT_EQ(textAfter("nothing", "_"), "");
    EXPECT_EQ(textBetween("var x {min  0 max 1} tail", '{', '}'), "min 0 max 1");
    // The first closer stands before the first opener, so the result is empty although {c}
    // follows.
    EXPECT_EQ(textBetween("a}b{c}", '{', '}'), "");
    EXPECT_EQ(replaceChar("a%b%c", '%', ' '), "a b c");
}

TEST(SplitTokensTest, NestingAndSeparators) {
    // A blank ends a token only outside brackets, so "(stim[a] > 3)" stays whole and "follow(food
    // -light)" keeps its argument. An opener without its closer takes the rest of the text into
    // its token.
    const std::pair<std::string, TStringList> cases[] = {
        {"if (stim[a] > 3) then 1", {"if", "(stim[a] > 3)", "then", "1"}},
        {"a (b c", {"a", "(b c"}},
        {"stim[nest food] x", {"stim[nest food]", "x"}},
        {"repeat follow(food -light) do carryOne(food)", {"repeat", "follow(food -light)", "do", "carryOne(food)"}},
        {"", {}},
        {"single", {"single"}},
    };
    for (const auto& [text, tokens] : cases) EXPECT_EQ(splitTokens(text), tokens) << text;
}

TEST(RecordTest, NamesOfHeaderForms) {
    EXPECT_EQ(recordName("var  carryingCapacity {min 0.000}"), "carryingCapacity");
    EXPECT_EQ(recordName("class Worker"), "Worker");
    // The name is everything between the keyword and the brace, so it may hold a blank itself.
    EXPECT_EQ(recordName("class  Big Worker {system TMovingAgent}"), "Big Worker");
    EXPECT_EQ(recordName(""), "");
    EXPECT_EQ(keywordOf("endClass Worker"), "endclass");
}

TEST(RecordTest, BodyHeaderForms) {
    auto file = TTextReader::fromText("next line\r\n{min 1 max 2}\r\n{other 3}\r\n", "test.spc");
    // Text between the braces of the header line: nothing is read from the file.
    EXPECT_EQ(recordBody("var x {min 0 max 10}", file), (TStringList{"min", "0", "max", "10"}));
    // Empty braces: an empty body, nothing read.
    EXPECT_TRUE(recordBody("var x {}", file).empty());
    std::string line;
    // Getting the first line here proves that the two calls above took nothing from the reader.
    ASSERT_TRUE(file.readLine(line));
    EXPECT_EQ(line, "next line");
    // No brace on the header line: the next group of the file.
    file.rewind();
    // The search for a group skips "next line". It leaves the reader after {min 1 max 2}, which is
    // why the next call meets {other 3}.
    EXPECT_EQ(recordBody("class Worker", file), (TStringList{"min", "1", "max", "2"}));
    // A group opened and left open on the header line joins the next group without a blank.
    EXPECT_EQ(recordBody("var x {min 0 max", file), (TStringList{"min", "0", "maxother", "3"}));
}

TEST(RecordTest, GroupsSpanLinesAndStopAtTheEnd) {
    auto file = TTextReader::fromText("stim alarm {range external}\r\n\t{if (stim[danger] > 0.500)\r\n\tthen 1.000\r\n\telse 0.000}\r\n",
                                      "test.spc");
    std::string header;
    // The header has to be read first, or its own {range external} would be the next group.
    file.readLine(header);
    EXPECT_EQ(readGroupTokens(file), (TStringList{"if", "(stim[danger] > 0.500)", "then", "1.000", "else", "0.000"}));
    // With no group left the result is empty rather than an error.
    EXPECT_TRUE(readGroupTokens(file).empty());
    auto opened = TTextReader::fromText("text {", "t");
    EXPECT_EQ(readGroup(opened, '{', '}'), "");
    auto unclosed = TTextReader::fromText("{a b", "t");
    EXPECT_EQ(readGroup(unclosed, '{', '}'), "a b");
}

TEST(RecordTest, KeyValueScan) {
    std::string min;
    int applied = 0;
    auto scan = [&](const TStringList& tokens) {
        min.clear();
        applied = 0;
        // Every token that has a successor is offered as a key with that successor as its value.
        // {"max", "min", "min", "3"} gives the pairs max/min, min/min and min/3, so the callback
        // applies min twice and ends with "3". A last token without a value is not offered.
        scanKeyValues(tokens, [&](const std::string& key, const std::string& value) {
            if (key == "min") {
                min = value;
                ++applied;
            }
        });
    };
    scan({"min", "1", "min", "2"});
    EXPECT_EQ(min, "2");
    EXPECT_EQ(applied, 2);
    scan({"min"});
    EXPECT_EQ(applied, 0);
    scan({"max", "min", "min", "3"});  // a value that spells a key is tried as a key too
    EXPECT_EQ(applied, 2);
    EXPECT_EQ(min, "3");
}

TEST(NumbersTest, TextToInt) {
    // Reading stops at the first character that does not fit, so "2.5" gives 2. A "$" marks
    // hexadecimal: $1F is 1 * 16 + 15 = 31. Values beyond the range stop at its ends; the lowest
    // is written as -2147483647 - 1 because 2147483648 does not fit an int.
    const std::pair<std::string, int32_t> cases[] = {
        {"", 0}, {"abc", 0}, {" 42", 42}, {"-17", -17}, {"+8", 8}, {"$1F", 31}, {"-$10", -16},
        {"12abc", 12}, {"2.5", 2}, {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(textToInt(text), value) << text;
}

TEST(NumbersTest, TextToReal) {
    // An exponent without digits is dropped, so "4e" is 4, and an overflow gives the largest
    // finite float rather than infinity.
    const std::pair<std::string, float> cases[] = {
        {"", 0.0f}, {"abc", 0.0f}, {"1.5E2", 150.0f}, {" -2.25", -2.25f}, {"3.5x", 3.5f},
        {"7", 7.0f}, {"1e-2", 0.01f}, {"4e", 4.0f}, {"1e999", 3.40282347e38f},
    };
    for (const auto& [text, value] : cases) EXPECT_FLOAT_EQ(textToReal(text), value) << text;
}

TEST(NumbersTest, ValuesThatAreNotFiniteReadBackAsWritten) {
    // volatile keeps the product from being worked out at compile time; 1e38 squared overflows a
    // float and gives infinity. The sign of the NaN made from it depends on the processor, so the
    // loop tries both signs.
    volatile float huge = 1e38F;
    const float infinite = huge * huge;
    const float arithmeticNaN = infinite - infinite;
    for (float value : {infinite, -infinite, arithmeticNaN, -arithmeticNaN}) {
        for (const std::string& written : {realToFixed3(value), realToText(8, value)}) {
            SCOPED_TRACE(written);
            // The bits are compared because a NaN is unequal even to itself, and the sign must
            // survive too. stripBlanks takes off the padding that realToText adds up to width 8.
            EXPECT_EQ(std::bit_cast<uint32_t>(textToReal(stripBlanks(written))), std::bit_cast<uint32_t>(value));
        }
    }
    // Only those spellings: other words are still no numbers.
    for (const char* text : {"info", "nan3", "+inf", "Inf", "NaN", "--nan"}) EXPECT_EQ(textToReal(text), 0.0F) << text;
}

TEST(NumbersTest, Formatting) {
    EXPECT_EQ(intToPadded(42, 8), "00000042");
    // The width is a minimum: a longer number keeps all its digits.
    EXPECT_EQ(intToPadded(1234, 3), "1234");
    // realToText writes whole values bare, without decimals or padding; others get four decimals,
    // padded on the left to the width.
    EXPECT_EQ(realToText(8, 2.0), "2");
    EXPECT_EQ(realToText(8, -12.0), "-12");
    EXPECT_EQ(realToText(8, 0.25), "  0.2500");
    EXPECT_EQ(realToText(8, 3.5), "  3.5000");
    EXPECT_EQ(realToFixed3(1.0), "1.000");
    EXPECT_EQ(realToFixed3(-1.0), "-1.000");
    EXPECT_EQ(realToFixed3(12.5), "12.500");
    EXPECT_EQ(realToFixed3(-0.0), "0.000");
    // The value rounds to zero, and the minus sign is dropped with it.
    EXPECT_EQ(realToFixed3(-0.0004), "0.000");
    EXPECT_EQ(realToFixed3(0.0625), "0.062");  // an exact half goes to the even digit
    // Halfway between 0.187 and 0.188, where the even last digit is the upper one.
    EXPECT_EQ(realToFixed3(0.1875), "0.188");
}

TEST(NumbersTest, NumbersAreWhatTheCLibraryWrites) {
    auto written = [](double value) {
        // The largest double has 309 digits before the point, so 512 characters hold any value
        // here.
        char buffer[512];
        std::snprintf(buffer, sizeof buffer, "%5.3f", value);
        std::string text = buffer;
        return text == "-0.000" ? std::string("0.000") : text;
    };
    auto writtenWide = [](int width, double value) {
        char buffer[512];
        // An infinity equals its own truncation and takes the whole-number branch. A NaN does not
        // and is padded to the width below.
        if (value == std::trunc(value)) {
            std::snprintf(buffer, sizeof buffer, "%.0f", roundHalfEven(value) == 0 ? 0.0 : roundHalfEven(value));
        } else {
            // Unlike realToFixed3, a tiny negative keeps its sign here: -1e-300 is expected as
            // "-0.0000".
            std::snprintf(buffer, sizeof buffer, "%*.4f", width, value);
        }
        return std::string(buffer);
    };
    std::vector<double> values = {0.0005, 0.0015, 1e-300, -1e-300, 999.9995, 1e15, -1e15, 1.7976931348623157e308,
                                  std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN()};
    // Every multiple of 1/16 around zero holds exact halves of the last digit; the floats of the variables
    // and the activations, as doubles, hold all the rest.
    for (int k = -40000; k <= 40000; ++k) values.push_back(k / 16.0);
    // A fixed seed gives the same values at every run, so a mismatch can be repeated.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> spread(-20000.0F, 20000.0F);
    for (int k = 0; k < 20000; ++k) values.push_back(static_cast<double>(spread(random)));
    // Halves of the fourth decimal as written, but not exact ones in binary: the digit follows
    // from the double's full value.
    values.push_back(0.00005);
    values.push_back(-0.00005);
    values.push_back(123456789.00005);
    for (double value : values) {
        // ASSERT ends the test at the first mismatch, which keeps over a hundred thousand values
        // from flooding the output.
        ASSERT_EQ(realToFixed3(value), written(value)) << value;
        for (int width : {0, 8, 12}) ASSERT_EQ(realToText(width, value), writtenWide(width, value)) << width << " " << value;
    }
}

TEST(NumbersTest, RoundingIsHalvesToEven) {
    // Rounding halves away from zero would give 3 for 2.5 and -1 for -0.5.
    const std::pair<double, int32_t> cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2}, {2.6, 3}};
    for (const auto& [value, rounded] : cases) EXPECT_EQ(roundToInt(value), rounded) << value;
    EXPECT_EQ(intMax(3, 4), 4);
    EXPECT_EQ(intMin(3, 4), 3);
    EXPECT_EQ(realMax(1.5f, -1.0f), 1.5f);
    EXPECT_EQ(realMin(1.5f, -1.0f), -1.0f);
}

}  // namespace
