/*
 * Checks that opening a file for output replaces, appends to or creates regular files, and refuses
 * symbolic links, folders and named pipes with an exact message. Each test works in a scratch
 * folder of its own, which the fixture makes before it and removes after it. Most cases go through
 * writeTo, which turns the outcome into a string, so success and refusal are both compared as
 * text; the last test drives TTextWriter instead.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/testworld.h"
#include "text/errors.h"
#include "text/outputfile.h"
#include "text/textfile.h"

namespace fs = std::filesystem;

namespace {

std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream is closed at the end of the statement, so the text is in the file before
// the caller's next line.
void put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class OutputFileTest : public ::testing::Test {
protected:
    void SetUp() override { dir = makeScratchFolder("orlix-outputfile"); }
    void TearDown() override { fs::remove_all(dir); }
    // Writes `text` through a descriptor from openOutputFile; the error's text when it is refused.
    std::string writeTo(const std::string& name, TOutputOpen how, const std::string& text) {
        try {
            // The bare name goes in as the third argument, and the refusals expected below start
            // with it rather than with the full path.
            const int fd = openOutputFile(dir + "/" + name, how, name);
            // A failed write returns -1, which differs from the size too, so it is also reported
            // as "short write".
            const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
            ::close(fd);
            return written ? "" : "short write";
        } catch (const EInOutError& error) {
            return error.what();
        }
    }
    std::string dir;
};

TEST_F(OutputFileTest, ReplacesAppendsAndCreates) {
    put(dir + "/data", "old\n");
    EXPECT_EQ(writeTo("data", TOutputOpen::append, "more\n"), "");
    EXPECT_EQ(contentOf(dir + "/data"), "old\nmore\n");
    EXPECT_EQ(writeTo("data", TOutputOpen::replace, "new\n"), "");
    EXPECT_EQ(contentOf(dir + "/data"), "new\n");
    // Neither name exists yet, so append has to create its file just as replace does.
    for (const TOutputOpen how : {TOutputOpen::replace, TOutputOpen::append}) {
        const std::string name = how == TOutputOpen::replace ? "made-replace" : "made-append";
        EXPECT_EQ(writeTo(name, how, "x"), "");
        EXPECT_EQ(contentOf(dir + "/" + name), "x");
    }
}

TEST_F(OutputFileTest, RefusesLinksAndWhatIsNotARegularFile) {
    put(dir + "/target", "kept\n");
    fs::create_symlink(dir + "/target", dir + "/link");
    // Opening a dangling link with plain O_CREAT would create its target, hence the check below
    // that "absent" still does not exist.
    fs::create_symlink(dir + "/absent", dir + "/dangling");
    fs::create_directory(dir + "/folder");
    ASSERT_EQ(::mkfifo((dir + "/pipe").c_str(), 0600), 0);
    const struct {
        std::string name;
        std::string refusal;
    } cases[] = {
        {"link", "link: cannot open for writing: it is a symbolic link"},
        {"dangling", "dangling: cannot open for writing: it is a symbolic link"},
        {"folder", "folder: cannot open for writing: is a directory"},
        // A named pipe with no reader: refused at once rather than waited on.
        {"pipe", "pipe: cannot open for writing: it is not a regular file"},
    };
    for (const auto& c : cases) {
        for (const TOutputOpen how : {TOutputOpen::replace, TOutputOpen::append}) {
            EXPECT_EQ(writeTo(c.name, how, "planted\n"), c.refusal) << c.name;
        }
    }
    EXPECT_EQ(contentOf(dir + "/target"), "kept\n");
    EXPECT_FALSE(fs::exists(dir + "/absent"));
    EXPECT_TRUE(fs::is_symlink(dir + "/link"));
}

TEST_F(OutputFileTest, APipeWithAReaderIsRefusedToo) {
    const std::string pipe = dir + "/pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // O_NONBLOCK lets the read end open without waiting for a writer. With a reader present, a
    // non-blocking open for writing would succeed, so the refusal has to come from the file's
    // type.
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(writeTo("pipe", TOutputOpen::append, "x"), "pipe: cannot open for writing: it is not a regular file");
    char byte = 0;
    // 0 is end of file and -1 an error; 1 would mean that the "x" had reached the pipe.
    EXPECT_LE(::read(reader, &byte, 1), 0);
    ::close(reader);
}

TEST_F(OutputFileTest, TextWritersNeverWriteThroughALink) {
    put(dir + "/target", "kept\n");
    fs::create_symlink(dir + "/target", dir + "/log.txt");
    for (const TTextWriter::Mode mode : {TTextWriter::Mode::create, TTextWriter::Mode::append}) {
        TTextWriter out(dir + "/log.txt", mode, "log.txt");
        // This stands outside the try: the refusal is expected from close(), and an EInOutError
        // thrown here would fail the test.
        out.writeLine("planted");
        try {
            out.close();
            ADD_FAILURE() << "written through the link";
        } catch (const EInOutError& error) {
            EXPECT_STREQ(error.what(), "log.txt: cannot open for writing: it is a symbolic link");
        }
    }
    EXPECT_EQ(contentOf(dir + "/target"), "kept\n");
}

}  // namespace
