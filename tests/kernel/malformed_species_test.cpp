// Species files that are damaged or hostile: each one is either refused with an input/output error that
// names the file and the line, or read with its unreadable lines skipped; never a crash. The kernel classes
// read before stay as they were, and whatever was read can be written and can make agents.

#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "display/images.h"
#include "kernel/agentkinds.h"
#include "species_testing.h"
#include "text/errors.h"

namespace {

const char* const fileName = "SPECIES/bad.spc";
const std::string noSpecies = "holds no species: no \"species\" record was found";

std::string header(const std::string& graphics = "graphics kernel.bmp {size 20}\r\n{obstacle 16\r\n}\r\n") {
    return "species Bad {polygyny false}\r\n" + graphics;
}

int lineCount(const std::string& text) {
    int lines = 0;
    for (char c : text) lines += c == '\n';
    return lines + (!text.empty() && text.back() != '\n');
}

// Bytes of every value, the same each run, without a line that could start a record.
std::string garbage(size_t size) {
    std::string bytes;
    uint32_t state = 12345;
    for (size_t i = 0; i < size; ++i) {
        state = state * 1103515245u + 12345u;
        bytes += static_cast<char>(state >> 24);
    }
    return bytes;
}

// The text in UTF-16, little-endian as a Windows editor saves it, with or without the byte order mark.
std::string utf16(const std::string& text, bool withMark) {
    std::string bytes = withMark ? "\xFF\xFE" : "";
    for (char c : text) bytes += std::string{c, '\0'};
    return bytes;
}

// The text with its line ends CR alone, as an old Macintosh editor saves it.
std::string crOnly(std::string text) {
    std::erase(text, '\n');
    return text;
}

class MalformedSpecies : public SpeciesTest {
protected:
    void SetUp() override {
        SpeciesTest::SetUp();
        registerAgentKinds();
        kernelText = printedClasses();
        obstacles = species->images->imageLists.atKey("obstacle")->size();
    }

    std::map<std::string, std::string> printedClasses() {
        std::map<std::string, std::string> printed;
        for (const auto& [name, classDescriptor] : species->classes) {
            printed[name] = writtenText([&](TTextWriter& out) { classDescriptor->printOn(out); });
        }
        return printed;
    }

    // Reads the text; the error when it is refused, checked to name the file and a line of it.
    std::optional<EInOutError> read(const std::string& text) {
        TTextReader file = TTextReader::fromText(text, fileName);
        try {
            species->readFrom(file);
        } catch (const EInOutError& error) {
            EXPECT_EQ(error.file, fileName) << error.what();
            // A file without a species record is refused as a whole, other errors at their line.
            if (error.message.rfind(noSpecies, 0) != 0) {
                EXPECT_GE(error.line, 1) << error.what();
            }
            EXPECT_LE(error.line, lineCount(text)) << error.what() << " in:\n" << text.substr(text.size() > 300 ? text.size() - 300 : 0);
            return error;
        }
        return std::nullopt;
    }

    // The kernel classes as they were, the kernel's pictures kept, and everything read usable.
    void expectSound() {
        std::map<std::string, std::string> now = printedClasses();
        for (const auto& [name, text] : kernelText) {
            ASSERT_EQ(now.count(name), 1u) << name;
            EXPECT_EQ(now[name], text) << name;
        }
        EXPECT_EQ(species->images->imageLists.atKey("obstacle")->size(), obstacles);
        EXPECT_FALSE(writtenSpecies().empty());
        for (const auto& [name, classDescriptor] : species->classes) {
            TAgentPtr agent = species->createAgent(name, 0);
            (void)agent;
        }
    }

    std::map<std::string, std::string> kernelText;
    size_t obstacles = 0;
};

TEST_F(MalformedSpecies, DamagedFilesAreRefusedAtTheirLineOrSkipped) {
    const std::string longName(100000, 'w');
    std::string longExpression = "1";
    while (longExpression.size() < 100000) longExpression += "+1";
    struct Case {
        std::string name;
        std::string text;
        bool refused;         // an input/output error, or the file is read
        std::string message;  // a piece of the error's message
        int line = 0;         // the line the error names (0: not checked)
        std::vector<std::string> classes = {};  // classes the species holds afterwards
    };
    const std::vector<Case> cases = {
        {"empty file", "", true, noSpecies, 0},
        {"binary garbage", garbage(4096), true, noSpecies, 0},
        {"no species record", "graphics kernel.bmp {size 20}\r\n{}\r\nclass A {system TFood type a}\r\nendClass A\r\n",
         true, noSpecies, 0},
        {"UTF-16 with its byte order mark", utf16(header() + "class A {system TFood type a}\r\nendClass A\r\n", true),
         true, noSpecies + " (the file looks like UTF-16 text: save it as 8-bit text)", 0},
        {"UTF-16 without a mark", utf16("/ a comment\r\n" + header(), false), true,
         noSpecies + " (the file looks like UTF-16 text: save it as 8-bit text)", 0},
        {"lines ended with CR alone", crOnly("/ a comment\r\n" + header() + "class A {system TFood type a}\r\nendClass A\r\n"),
         true, noSpecies + " (its lines end with CR alone: save it with CR LF or LF line ends)", 0},
        // The one line the reader then sees starts with the species record, but holds the whole file.
        {"lines ended with CR alone, the species record first", crOnly(header() + "class A {system TFood type a}\r\n"),
         true, noSpecies + " (its lines end with CR alone", 0},
        {"no graphics section: the classes are never reached",
         "species Bad {polygyny false}\r\nclass A {system TFood type a}\r\nendClass A\r\n", false, ""},
        {"a class without endClass ends with the file",
         header() + "class A {system TFood type a}\r\nvar foodLevel {min 0 max 5 init 1}\r\n", false, "", 0, {"A"}},
        {"missing picture file", header("graphics missing.bmp {size 20}\r\n{}\r\n"), true, "IMAGES/missing.bmp", 2},
        {"image size zero", header("graphics kernel.bmp {size 0}\r\n{}\r\n"), true, "image size 0", 2},
        {"negative image size", header("graphics kernel.bmp {size -20}\r\n{}\r\n"), true, "image size -20", 2},
        {"huge image size", header("graphics kernel.bmp {size 99999999999}\r\n{}\r\n"), true, "image size", 2},
        {"graphics record without a size", header("graphics kernel.bmp\r\n{}\r\n"), true, "image size", 2},
        {"unknown primitive",
         header() + "class A {system TMovingAgent type a}\r\ntask t {weight 1}\r\n{do move()\r\ndo fly()\r\n}\r\n"
                    "endClass A\r\n",
         true, "unknown primitive \"fly()\"", 8, {"A"}},
        {"eleven arguments",
         header() + "class A {system TMovingAgent type a}\r\ntask t {weight 1}\r\n{do move(1 2 3 4 5 6 7 8 9 10 11)}\r\n"
                    "endClass A\r\n",
         true, "more than 10 arguments", 7, {"A"}},
        {"wrong kinds: an unknown system class, stimulus kind and parent are kept as read",
         header() + "class A {system TNothing type a extends Nobody}\r\nstim s {range inside type bogus}\r\n{value 3}\r\n"
                    "endClass A\r\n",
         false, "", 0, {"A"}},
        {"huge and negative numbers",
         header() + "class A {system TMovingAgent type a}\r\n"
                    "var foodLevel {min -1e39 max 1e39 init 99999999999 increment -5 delta -7}\r\n"
                    "var carryingCapacity {value -99999999999999999999}\r\n"
                    "task t {weight 1e400 threshold -1e400 execmark -12 activitylevel 1e39}\r\n{do move()}\r\n"
                    "endClass A\r\n",
         false, "", 0, {"A"}},
        {"a 100,000-character line is skipped", header() + "/" + std::string(100000, 'x') + "\r\n" +
                                                     "class A {system TFood type a}\r\nendClass A\r\n",
         false, "", 0, {"A"}},
        {"a 100,000-character class name", header() + "class " + longName + " {system TFood type a}\r\nendClass\r\n",
         false, "", 0, {longName}},
        {"a 100,000-character expression",
         header() + "class A {system TFood type a}\r\nstim s {range external type normal}\r\n{value " + longExpression +
             "}\r\nendClass A\r\n",
         false, "", 0, {"A"}},
        {"unclosed groups run to the end of the file",
         header() + "class A {system TFood type a\r\nvar x {min 0 max\r\nstim s {range external type threshold}\r\n{if (",
         false, "", 0, {"A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        std::optional<EInOutError> error = read(c.text);
        EXPECT_EQ(error.has_value(), c.refused) << (error ? error->what() : "read");
        if (error) {
            EXPECT_NE(error->message.find(c.message), std::string::npos) << error->what();
            if (c.line != 0) {
                EXPECT_EQ(error->line, c.line) << error->what();
            }
        }
        for (const std::string& name : c.classes) {
            EXPECT_NE(species->classes.atKey(name), nullptr) << name.substr(0, 20);
        }
        EXPECT_EQ(printedClasses().size(), kernelText.size() + c.classes.size());
        expectSound();
        TearDown();
    }
}

TEST_F(MalformedSpecies, EveryTruncationOfASpeciesFileReadsOrIsRefusedAtALine) {
    const std::string whole = fileContents(testDataDir() + "SPECIES/harvesters.spc");
    std::vector<size_t> lineEnds;
    for (size_t i = 0; i < whole.size(); ++i) {
        if (whole[i] == '\n') lineEnds.push_back(i + 1);
    }
    ASSERT_GT(lineEnds.size(), 100u);
    for (size_t end : lineEnds) {
        // Cut after the line, and in the middle of the next one.
        for (size_t cut : {end, std::min(whole.size(), end + 7)}) {
            SCOPED_TRACE("cut at byte " + std::to_string(cut));
            SetUp();
            (void)read(whole.substr(0, cut));
            expectSound();
            TearDown();
        }
    }
}

}  // namespace
