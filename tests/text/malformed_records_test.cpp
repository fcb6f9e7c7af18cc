// The record syntax given damaged text: very long lines, binary bytes, groups that are never closed, and the
// line numbers a reader reports after a group that ends inside a line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/strutils.h"
#include "text/textfile.h"

namespace {

TEST(MalformedRecords, DamagedHeadersGiveTheirNameAndBodyWithoutReadingPastTheFile) {
    const std::string longWord(100000, 'w');
    std::string binary;
    for (int c = 0; c < 256; ++c) binary += static_cast<char>(c);
    struct Case {
        std::string name;
        std::string line;  // the header line
        std::string rest;  // the file after it
        std::string recordName;
        TStringList body;
        std::string left;  // what a readLine gives after the body was read
    };
    const std::vector<Case> cases = {
        {"a 100,000-character name", "class " + longWord + " {system TFood}", "next", longWord, {"system", "TFood"}, "next"},
        {"a 100,000-character value", "var x {min " + longWord + "}", "", "x", {"min", longWord}, ""},
        {"binary bytes are blanks", "var \x01y\x7f\xff {min\x02" "1}", "", "y", {"min", "1"}, ""},
        {"a group opened and never closed joins the next group", "var x {min 0 max", "{init 2}\r\nnext", "x",
         {"min", "0", "maxinit", "2"}, ""},
        {"a group opened at the end of the file", "var x {min 0 max", "", "x", {"min", "0", "max"}, ""},
        {"no brace: the next group, which runs to the end of the file", "class A", "\r\n{system TFood type", "A",
         {"system", "TFood", "type"}, ""},
        {"a closing brace alone", "var x }", "{min 1}", "x }", {}, "{min 1}"},
        {"a header of bytes 0 to 255", binary, "", normalizeBlanks(binary.substr(0, binary.find('{'))), {"|"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTextReader file = TTextReader::fromText(c.rest, "test.txt");
        EXPECT_EQ(recordName(c.line), c.recordName);
        EXPECT_EQ(recordBody(c.line, file), c.body);
        std::string line;
        file.readLine(line);
        EXPECT_EQ(line, c.left);
    }
}

TEST(MalformedRecords, TokensOfUnbalancedBracketsRunToTheEndOfTheText) {
    EXPECT_EQ(splitTokens("a ((b c ] d"), (TStringList{"a", "((b c ] d"}));
    // A closer without its opener leaves the depth below 0, where no blank ends a token.
    EXPECT_EQ(splitTokens("a ] b ) c"), (TStringList{"a", "] b ) c"}));
    EXPECT_EQ(splitTokens(std::string(100000, '(')), TStringList{std::string(100000, '(')});
}

TEST(MalformedRecords, ALineWhoseStartWasReadAsAGroupIsCountedOnce) {
    // A second group that ends inside its last line, as the stimulus and task records are read: the reader
    // that then reads the rest of that line is still on it.
    TTextReader file = TTextReader::fromText("stim s {range external type fixed}\r\n\t{value\r\n3} rest\r\nnext\r\n",
                                             "test.spc");
    std::string line;
    ASSERT_TRUE(file.readLine(line));
    EXPECT_EQ(file.lineNumber(), 1);
    EXPECT_EQ(readGroupTokens(file), (TStringList{"value", "3"}));
    EXPECT_EQ(file.lineNumber(), 3);
    ASSERT_TRUE(file.readLine(line));
    EXPECT_EQ(line, " rest");
    EXPECT_EQ(file.lineNumber(), 3);
    ASSERT_TRUE(file.readLine(line));
    EXPECT_EQ(line, "next");
    EXPECT_EQ(file.lineNumber(), 4);
    EXPECT_FALSE(file.readLine(line));
    EXPECT_EQ(file.lineNumber(), 4);
}

TEST(MalformedRecords, NumbersOfAnySizeStayInTheirRange) {
    struct Case {
        std::string text;
        int32_t whole;
        float real;
    };
    const std::vector<Case> cases = {
        {"99999999999999999999", 2147483647, 1e20f},
        {"-99999999999999999999", -2147483647 - 1, -1e20f},
        {"1e999", 1, 3.40282347e38f},
        {"-1e999", -1, -3.40282347e38f},
        {"1e-999", 1, 0.0f},
        {"$FFFFFFFFFFFF", 2147483647, 0.0f},
        {std::string(100000, '9'), 2147483647, 3.40282347e38f},
        {"\x80\xff", 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 30));
        EXPECT_EQ(textToInt(c.text), c.whole);
        EXPECT_EQ(textToReal(c.text), c.real);
    }
}

}  // namespace
