/*
 * Tests TTextReader and TTextWriter on real files and on text in memory: line ends, line counts,
 * the three writing modes and what remains after a failure. Each fixture test works in a folder
 * that is made before it and removed after it, so counting the entries shows whether a temporary
 * file was left behind. Failures are provoked through process limits: a file size limit for the
 * writers and, in a forked child, an address space limit for the reader.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "text/errors.h"
#include "text/system.h"
#include "text/textfile.h"

namespace {

// Reads the raw bytes, so that the CR LF pairs stay visible to the comparisons.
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
    // Reading one character of a line already counts that line; reading its rest below does not
    // count it again.
    EXPECT_EQ(file.lineNumber(), 3);
    ASSERT_TRUE(file.readLine(line));
    EXPECT_EQ(line, "hree");
    // The last line had no line end and was still returned; the end shows at the next read.
    EXPECT_FALSE(file.readLine(line));
    EXPECT_TRUE(file.eof());
    file.rewind();
    EXPECT_EQ(file.lineNumber(), 0);
    ASSERT_TRUE(file.readLine(line));
    EXPECT_EQ(line, "one");
}

TEST_F(TextFileTest, OnlyBlanksRemain) {
    auto file = TTextReader::fromText("x\r\n \t\r\n", "f");
    // The "x" is still ahead here. After its line is read, a space, a tab and a line end are left,
    // and these count as blanks.
    EXPECT_FALSE(file.onlyBlanksRemain());
    std::string line;
    file.readLine(line);
    EXPECT_TRUE(file.onlyBlanksRemain());
}

TEST_F(TextFileTest, WritersEndLinesWithCrLfAndAppend) {
    {
        TTextWriter out(path("a.txt"), TTextWriter::Mode::create);
        out.writeLine("first");
        // write adds no line end, so "sec" and "ond" form one line.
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
        // Leaves its scope without close, which must drop the half-written text and leave the old
        // seed.exp in place.
        TTextWriter abandoned(path("seed.exp"), TTextWriter::Mode::atomic);
        abandoned.writeLine("half written");
    }
    EXPECT_EQ(readAll(path("seed.exp")), "old\r\n");
    TTextWriter out(path("seed.exp"), TTextWriter::Mode::atomic);
    out.writeLine("new");
    out.close();
    EXPECT_EQ(readAll(path("seed.exp")), "new\r\n");
    // One entry, seed.exp itself: neither the abandoned write nor the closed one left its
    // temporary file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
}

TEST_F(TextFileTest, AtomicWriterFollowsNoLinkAtATemporaryName) {
    // Links at the fixed name of former writers and at the names this process's writes are given: each is
    // left as it is, and what they point at is never written.
    const std::string outside = path("outside.txt");
    {
        std::ofstream(outside, std::ios::binary) << "kept";
    }
    std::vector<std::string> links = {path("simul001.exp.tmp")};
    // The names have the form NAME.PID.N.tmp, such as simul001.exp.1234.0.tmp for process 1234.
    // Links hold the numbers 0 to 59, so a writer that comes to one of them must go on to another
    // name.
    for (int n = 0; n < 60; ++n) links.push_back(path("simul001.exp." + std::to_string(::getpid()) + "." + std::to_string(n) + ".tmp"));
    for (const std::string& link : links) std::filesystem::create_symlink(outside, link);
    TTextWriter out(path("simul001.exp"), TTextWriter::Mode::atomic);
    out.writeLine("snapshot");
    out.close();
    EXPECT_EQ(readAll(path("simul001.exp")), "snapshot\r\n");
    // Had the writer taken over one of the links and renamed it, the finished file would be a link
    // to outside.txt.
    EXPECT_FALSE(std::filesystem::is_symlink(path("simul001.exp")));
    EXPECT_EQ(readAll(outside), "kept");
    for (const std::string& link : links) EXPECT_TRUE(std::filesystem::is_symlink(link)) << link;
}

TEST(TemporaryFileNames, AreTheNamesAtomicWritesGive) {
    // A name, two numbers and ".tmp", parted by dots; the name may contain dots itself.
    for (const char* name : {"simul001.exp.1234.0.tmp", "seed.exp.7.12.tmp", "a.1.2.tmp"}) {
        EXPECT_TRUE(isTemporaryFileName(name)) << name;
    }
    // Each misses one part of the form: a number is absent, empty or not all digits, the name is
    // empty, or the ending differs. An ordinary "notes.tmp" must therefore not count as a
    // leftover.
    for (const char* name : {"seed.exp.tmp", "notes.tmp", "seed.exp.12.tmp", "x.1a.2.tmp", ".1.2.tmp", "x.1..tmp",
                             "simul001.exp", "seed.exp.1.2.tmp~"}) {
        EXPECT_FALSE(isTemporaryFileName(name)) << name;
    }
}

// A file size limit makes a write stop part of the way, as a full disk does, without needing one.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved);
        // By default SIGXFSZ ends the process. When it is ignored, the write past the limit fails
        // with an error that the writer can report.
        previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        // Only the soft limit is lowered; the hard one stays, so the destructor may raise the soft
        // limit again without privileges.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
    }

private:
    rlimit saved{};
    void (*previous)(int);
};

TEST_F(TextFileTest, AFailedWriteLeavesTheFileAsItWas) {
    {
        TTextWriter out(path("demograp.001"), TTextWriter::Mode::create);
        // 90 characters and CR LF make 92 bytes. The first appended line adds 9, which makes 101
        // and passes the limit of 100, so part of it may reach the file before the write fails.
        out.writeLine(std::string(90, 'a'));
        out.close();
        TTextWriter seed(path("seed.exp"), TTextWriter::Mode::create);
        seed.writeLine("old");
        seed.close();
    }
    const std::string before = readAll(path("demograp.001"));
    {
        // The limit ends with this block, before the files are read back and counted.
        FileSizeLimit limit(100);
        TTextWriter append(path("demograp.001"), TTextWriter::Mode::append, "EXP/x/demograp.001");
        append.writeLine("100;1;2");
        append.writeLine("200;1;2");
        try {
            // The failure must come out at close, which also cuts the file back to its 92 bytes.
            append.close();
            FAIL() << "the append passed the limit";
        } catch (const EInOutError& error) {
            EXPECT_EQ(error.file, "EXP/x/demograp.001");
            EXPECT_NE(error.message.find("cut back to its former size"), std::string::npos) << error.message;
        }
        // The new text, 202 bytes, passes the limit in the temporary file, so seed.exp is never
        // replaced.
        TTextWriter atomic(path("seed.exp"), TTextWriter::Mode::atomic);
        atomic.writeLine(std::string(200, 'b'));
        EXPECT_THROW(atomic.close(), EInOutError);
    }
    EXPECT_EQ(readAll(path("demograp.001")), before);
    EXPECT_EQ(readAll(path("seed.exp")), "old\r\n");
    // Just demograp.001 and seed.exp: the failed atomic write removed its temporary file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 2);
}

TEST_F(TextFileTest, FailuresNameTheFile) {
    try {
        // The second argument is the name that errors show in place of the full path.
        TTextReader::open(path("missing.spc"), "SPECIES/missing.spc");
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.file, "SPECIES/missing.spc");
        EXPECT_EQ(std::string(e.what()), "SPECIES/missing.spc: cannot open: no such file or directory");
    }
    TTextWriter out(path("no-such-folder/x.txt"), TTextWriter::Mode::create, "EXP/x.txt");
    // Neither the constructor nor writeLine reports the missing folder; the error waits for close.
    out.writeLine("x");
    EXPECT_THROW(out.close(), EInOutError);
    EXPECT_EQ(std::string(EInOutError("a.exp", 7, "bad value").what()), "a.exp:7: bad value");
}

// A file read when memory runs out throws rather than coming back cut short, as if it ended early.
TEST_F(TextFileTest, ReadingWithoutTheMemoryForTheFileThrows) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs more address space than any limit that would show it";
#endif
    constexpr size_t fileBytes = 96u << 20;
    {
        std::ofstream big(path("big.exp"), std::ios::binary);
        // Each line is 1024 bytes with its CR LF, which lets the child work out the bytes read
        // from the number of lines.
        const std::string line = std::string(1022, '.') + "\r\n";
        for (size_t written = 0; written < fileBytes; written += line.size()) big << line;
    }
    // The limit on address space holds for a whole process, so a child takes it and the test
    // program keeps its memory.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Room for about 40 MB more than the process holds: a reader that copied what it had read so far
        // once its buffer could not grow would come back with part of the file.
        long pages = 0;
        // The first figure in statm is the size of the process's address space in pages.
        std::ifstream("/proc/self/statm") >> pages;
        // 96 MB cannot fit into 40 MB of room, so reading the whole file has to fail.
        const rlim_t room = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (40u << 20);
        const rlimit limit{room, room};
        ::setrlimit(RLIMIT_AS, &limit);
        // Every way out of the child is _exit, so it never returns into GoogleTest or runs the
        // fixture's TearDown, which would remove the folder under the parent.
        try {
            TTextReader reader = TTextReader::open(path("big.exp"));
            std::string line;
            size_t lines = 0;
            while (reader.readLine(line)) ++lines;
            ::_exit(lines * 1024 >= fileBytes ? 0 : 2);
        } catch (const std::bad_alloc&) {
            ::_exit(3);
        } catch (...) {
            ::_exit(4);
        }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit status has a meaning only if the child ended by itself; one killed by a signal
    // fails here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3) << "2: the file came back cut short; 0: it was read whole; 4: another error";
}

}  // namespace
