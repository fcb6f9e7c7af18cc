#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "text/errors.h"
#include "text/system.h"
#include "text/textfile.h"

namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class TextFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("orlix-textfile-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    std::filesystem::path dir;
};

TEST_F(TextFileTest, ReaderAcceptsBothLineEndsAndCountsLines) {
    auto file = TTextReader::fromText("one\r\ntwo\nthree", "f");
    std::string line;
    ASSERT_TRUE(file.readLine(line));
    EXPECT_EQ(line, "one");
    EXPECT_EQ(file.lineNumber(), 1);
    ASSERT_TRUE(file.readLine(line));
    EXPECT_EQ(line, "two");
    char c = 0;
    ASSERT_TRUE(file.readChar(c));
    EXPECT_EQ(c, 't');
    EXPECT_EQ(file.lineNumber(), 3);
    ASSERT_TRUE(file.readLine(line));
    EXPECT_EQ(line, "hree");
    EXPECT_FALSE(file.readLine(line));
    EXPECT_TRUE(file.eof());
    file.rewind();
    EXPECT_EQ(file.lineNumber(), 0);
    ASSERT_TRUE(file.readLine(line));
    EXPECT_EQ(line, "one");
}

TEST_F(TextFileTest, OnlyBlanksRemain) {
    auto file = TTextReader::fromText("x\r\n \t\r\n", "f");
    EXPECT_FALSE(file.onlyBlanksRemain());
    std::string line;
    file.readLine(line);
    EXPECT_TRUE(file.onlyBlanksRemain());
}

TEST_F(TextFileTest, WritersEndLinesWithCrLfAndAppend) {
    {
        TTextWriter out(path("a.txt"), TTextWriter::Mode::create);
        out.writeLine("first");
        out.write("sec");
        out.writeLine("ond");
        out.close();
    }
    {
        TTextWriter out(path("a.txt"), TTextWriter::Mode::append);
        out.writeLine("third");
        out.close();
    }
    EXPECT_EQ(readAll(path("a.txt")), "first\r\nsecond\r\nthird\r\n");
}

TEST_F(TextFileTest, AtomicWriterReplacesOnlyWhenClosed) {
    {
        TTextWriter out(path("seed.exp"), TTextWriter::Mode::create);
        out.writeLine("old");
        out.close();
    }
    {
        TTextWriter abandoned(path("seed.exp"), TTextWriter::Mode::atomic);
        abandoned.writeLine("half written");
    }
    EXPECT_EQ(readAll(path("seed.exp")), "old\r\n");
    TTextWriter out(path("seed.exp"), TTextWriter::Mode::atomic);
    out.writeLine("new");
    out.close();
    EXPECT_EQ(readAll(path("seed.exp")), "new\r\n");
    EXPECT_FALSE(std::filesystem::exists(path("seed.exp.tmp")));
}

TEST_F(TextFileTest, FailuresNameTheFile) {
    try {
        TTextReader::open(path("missing.spc"), "SPECIES/missing.spc");
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.file, "SPECIES/missing.spc");
        EXPECT_EQ(std::string(e.what()), "SPECIES/missing.spc: cannot open: no such file or directory");
    }
    TTextWriter out(path("no-such-folder/x.txt"), TTextWriter::Mode::create, "EXP/x.txt");
    out.writeLine("x");
    EXPECT_THROW(out.close(), EInOutError);
    EXPECT_EQ(std::string(EInOutError("a.exp", 7, "bad value").what()), "a.exp:7: bad value");
}

}  // namespace
