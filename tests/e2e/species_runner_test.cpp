// orlix-run species FILE: every species file of the program folder written, read again and written gives
// the same text; bare names are looked up in SPECIES/; errors and bad arguments give their exit statuses.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/run_support.h"

namespace fs = std::filesystem;

namespace {

using runtest::quoted;
using runtest::TRun;

// Binary mode keeps CR LF as given, and the stream closes on return, so a program started next
// reads the complete text.
void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A program folder of the test's own: the kernel and the pictures of the built one, an empty SPECIES/.
class SpeciesRunner : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's folders.
        // The removal below clears what an earlier process with the same id may have left.
        home = fs::temp_directory_path() / ("orlix-species-run-" + std::to_string(::getpid()));
        fs::remove_all(home);
        // Creating SPECIES also creates home itself, which must exist before PRIVATE and IMAGES
        // can be copied into it.
        fs::create_directories(home / "SPECIES");
        fs::copy(fs::path(ORLIX_DATA_DIR) / "PRIVATE", home / "PRIVATE", fs::copy_options::recursive);
        fs::copy(fs::path(ORLIX_DATA_DIR) / "IMAGES", home / "IMAGES", fs::copy_options::recursive);
    }
    void TearDown() override { fs::remove_all(home); }

    // Runs orlix-run through the shell. Standard output comes through the pipe and standard error
    // goes to a file, which keeps the two apart without reading two pipes at once. The arguments
    // reach the shell as they are, so callers must quote every path.
    TRun run(const std::string& arguments) {
        fs::path errors = home / "stderr.txt";
        std::string command = quoted(std::string(ORLIX_PROGRAM_DIR) + "orlix-run") + " " + arguments + " 2>" +
                              quoted(errors.string());
        TRun result;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (pipe == nullptr) return result;
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
        // pclose waits for the program to end, so the error file is complete when it is read
        // below. A program ended by a signal has no exit status and is reported as -1, which no
        // test expects.
        int status = ::pclose(pipe);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.err = contentOf(errors);
        return result;
    }
    // Names the private folder with --home, so the kernel read is the copy that a test may remove
    // or change.
    TRun species(const fs::path& file) { return run("--home " + quoted(home.string()) + " species " + quoted(file.string())); }

    fs::path home;
};

}  // namespace

TEST_F(SpeciesRunner, EverySpeciesFileOfTheProgramFolderIsAFixedPointOfWritingAndReading) {
    std::vector<fs::path> files = {fs::path(ORLIX_SOURCE_DIR) / "data" / "PRIVATE" / "kernel.spc",
                                   fs::path(ORLIX_TEST_FIXTURES) / "species" / "ants.spc"};
    for (const auto& entry : fs::directory_iterator(fs::path(ORLIX_SOURCE_DIR) / "data" / "SPECIES")) {
        std::string extension = entry.path().extension().string();
        // tolower is undefined for negative values, hence the cast to unsigned char. Lowering the
        // extension also takes in files named .SPC.
        for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (extension == ".spc") files.push_back(entry.path());
    }
    for (const fs::path& file : files) {
        // A species names its own picture file: give the private program folder the pictures of data/.
        fs::copy(fs::path(ORLIX_SOURCE_DIR) / "data" / "IMAGES", home / "IMAGES",
                 fs::copy_options::recursive | fs::copy_options::skip_existing);
        TRun first = species(file);
        ASSERT_EQ(first.status, 0) << file << ": " << first.err;
        // The text starts with an empty line before the species record, and the line ends are
        // already CR LF there.
        EXPECT_EQ(first.out.rfind("\r\nspecies ", 0), 0u) << file;
        // Visits each LF in turn; the test i > 0 comes first so that a leading LF does not index
        // before the start of the text.
        for (size_t i = first.out.find('\n'); i != std::string::npos; i = first.out.find('\n', i + 1)) {
            ASSERT_TRUE(i > 0 && first.out[i - 1] == '\r') << file << ": every line ends with CR LF";
        }
        fs::path written = home / "written.spc";
        writeFile(written, first.out);
        TRun second = species(written);
        ASSERT_EQ(second.status, 0) << file << ": " << second.err;
        // The two outputs are compared with each other and not with the source file, whose layout
        // may differ from the writer's; what counts is that reading the written text loses and
        // changes nothing.
        EXPECT_EQ(second.out, first.out) << file;
    }
}

TEST_F(SpeciesRunner, WritesTheSpeciesAsTheWriterDoes) {
    TRun result = species(fs::path(ORLIX_TEST_FIXTURES) / "species" / "ants.spc");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, contentOf(fs::path(ORLIX_TEST_FIXTURES) / "species" / "ants_written.spc"));
    // A good file gives no message at all, not even a warning beside status 0.
    EXPECT_EQ(result.err, "");
}

TEST_F(SpeciesRunner, BareNamesAreFoundInSpeciesWithoutRegardToCase) {
    // Stored as Ants.SPC and asked for as ants.spc: both the name and the extension differ in
    // case, and only the lookup in SPECIES/ can find it, as no folder is given.
    fs::copy_file(fs::path(ORLIX_TEST_FIXTURES) / "species" / "ants.spc", home / "SPECIES" / "Ants.SPC");
    TRun result = run("--home " + quoted(home.string()) + " species ants.spc");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, contentOf(fs::path(ORLIX_TEST_FIXTURES) / "species" / "ants_written.spc"));
    // The default program folder is the one that holds orlix-run: its kernel is read.
    TRun builtIn = run("species " + quoted((fs::path(ORLIX_SOURCE_DIR) / "data" / "PRIVATE" / "kernel.spc").string()));
    EXPECT_EQ(builtIn.status, 0) << builtIn.err;
    EXPECT_NE(builtIn.out.find("class Simulation {system TPassiveAgent type simulation }"), std::string::npos);
}

TEST_F(SpeciesRunner, InputOutputErrorsGiveStatusOne) {
    TRun missing = run("--home " + quoted(home.string()) + " species none.spc");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_NE(missing.err.find("SPECIES/none.spc: cannot open"), std::string::npos) << missing.err;

    fs::path bad = home / "SPECIES" / "bad.spc";
    writeFile(bad, "species Bad {}\r\ngraphics kernel.bmp {size 20}\r\n{}\r\nclass A {system TMovingAgent type a}\r\n"
                   "task t {}\r\n{do fly()}\r\nendClass A\r\n");
    TRun unknown = run("--home " + quoted(home.string()) + " species bad.spc");
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.err.find("SPECIES/bad.spc:6: unknown primitive \"fly()\""), std::string::npos) << unknown.err;

    // The species file itself is one that other tests read without error, so the failure can come
    // only from the missing kernel. It is removed last because the folder is of no use for reading
    // species afterwards.
    fs::remove(home / "PRIVATE" / "kernel.spc");
    TRun noKernel = species(fs::path(ORLIX_TEST_FIXTURES) / "species" / "ants.spc");
    EXPECT_EQ(noKernel.status, 1);
    EXPECT_NE(noKernel.err.find("PRIVATE/kernel.spc: cannot open"), std::string::npos) << noKernel.err;
}

TEST_F(SpeciesRunner, BadArgumentsPrintTheUsageAndGiveStatusTwo) {
    // In turn: no command, a command without its file, one file too many, an unknown option, an
    // option without its value and an unknown command. No --home is passed, since these must fail
    // on the arguments alone.
    const char* lines[] = {"", "species", "species a.spc b.spc", "--bogus species a.spc", "--home", "fly a.spc"};
    for (const char* arguments : lines) {
        TRun result = run(arguments);
        EXPECT_EQ(result.status, 2) << arguments;
        EXPECT_NE(result.err.find("usage: orlix-run"), std::string::npos) << arguments;
        // The usage goes to standard error here, so a caller that redirects the species text into
        // a file gets nothing in it.
        EXPECT_EQ(result.out, "") << arguments;
    }
}
