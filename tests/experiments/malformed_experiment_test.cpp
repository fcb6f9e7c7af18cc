// Experiment files that are damaged or hostile, loaded as the launcher and the runner load them: each is
// refused with an input/output error naming the file (and the line where a record is at fault), or read with
// the documented skips; a refused load leaves the settings of the manager as they were, and a file that is
// read gives a world that runs and writes its snapshot.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "experiments/expmanager.h"
#include "experiments/expmanager_fixture.h"
#include "kernel/scheduler.h"
#include "kernel/simulation.h"
#include "text/errors.h"
#include "text/textfile.h"

namespace {

namespace fs = std::filesystem;

// Damages the text of a real snapshot in many ways and loads each result. SetUp runs a small world
// to get that text, the tests edit or cut it, and load() writes it to disk, reads it with a fresh
// manager and checks what a refusal or a success must leave behind. The world is global, so load()
// takes it down and starts the core again after each text. The last test needs no world: it hands
// manager records straight to fileInManager.
const char* const reported = "EXP/damaged/bad.exp";

// A copy of the manager's settings, taken before a load and compared with a second copy after a
// refusal.
struct TSettingsSeen {
    std::string name, comment;
    int32_t duration, repeat;
    std::vector<std::pair<bool, int32_t>> saves;

    static TSettingsSeen of(const TExpManager& m) {
        TSettingsSeen seen{m.name, m.comment, m.duration, m.repeat, {}};
        // Save kinds count from 1, so kind k lands at position k - 1 of the vector. The entry's
        // third member is not copied.
        for (int k = 1; k <= saveKindCount; ++k) seen.saves.emplace_back(m.saves[k].enabled, m.saves[k].interval);
        return seen;
    }
    bool operator==(const TSettingsSeen&) const = default;
};

class MalformedExperiment : public exptest::TExperimentTest {
protected:
    void SetUp() override {
        exptest::TExperimentTest::SetUp();
        // The name comes first because start() and file() work with the folder EXP/damaged. The
        // short interval lets a snapshot fall within the 25 steps below.
        manager.name = "damaged";
        manager.saves[saveSnapshot].interval = 10;
        create("wide.nst");
        place("Queen", 2, 2);
        place("Worker", 4, 2);
        place("Egg", 3, 2);
        start();
        steps(25);
        good = exptest::contentOf(file("simul001.exp"));
        // Takes down the world that made the snapshot, so that the first load meets a freshly
        // started core. The files stay on disk, and load() relies on the folder EXP/damaged being
        // there.
        resetWorld();
        startUp(home);
    }

    // Loads the text as EXP/damaged/bad.exp with a manager of settings of its own; the error when refused.
    std::optional<EInOutError> load(const std::string& text) {
        {
            // Binary mode keeps the bytes as given, line ends and garbage included. The enclosing
            // block closes the stream, so the whole text is on disk before the loader opens it.
            std::ofstream out(home + "EXP/damaged/bad.exp", std::ios::binary | std::ios::trunc);
            out << text;
        }
        TExpManager loader;
        loader.name = "damaged";
        loader.comment = "kept";
        // Unlike a fresh manager, whose duration is -1, this one holds values of its own, so a
        // refused load that reset or overwrote them would show.
        loader.duration = 777;
        loader.repeat = 3;
        loader.saves[saveSnapshot] = {true, 50, {}};
        loader.saves[saveTasks] = {true, 25, {}};
        const TSettingsSeen settings = TSettingsSeen::of(loader);
        // expManager points at a local object here, so the world is taken down below while loader
        // still exists.
        expManager = &loader;
        std::optional<EInOutError> refused;
        try {
            loader.loadExperiment("damaged", "bad.exp");
        } catch (const EInOutError& error) {
            refused.emplace(error);
            // The error has to carry the path relative to the program folder, not the full path
            // under home that was written above.
            EXPECT_EQ(error.file, reported) << error.what();
            EXPECT_TRUE(TSettingsSeen::of(loader) == settings) << "the settings changed with a refused file";
        }
        if (!refused) {
            // The world read runs and can be saved again.
            for (int i = 0; i < 3; ++i) simulation->step();
            // Called directly, since three steps need not reach the save interval of 50.
            loader.writeSnapshot();
        }
        // Done after a refusal too, as the load may have stopped with part of a world built.
        // Without it one case could affect the next.
        resetWorld();
        startUp(home);
        return refused;
    }

    // The good snapshot with the first line that starts with `start` replaced by `with` (removed when empty).
    std::string replaced(const std::string& start, const std::string& with) const {
        // The search includes the line break before the line, so the very first line of the file
        // cannot match, and rfind takes the last match. Adding 1 steps over the break and also
        // turns npos into 0, which the check below reports as not found.
        const size_t at = good.rfind("\n" + start) + 1;
        EXPECT_NE(at, 0u) << start;
        // The old line goes together with its line end. A `with` that brings no line end of its
        // own is therefore joined to the line that follows.
        const size_t end = good.find('\n', at) + 1;
        return good.substr(0, at) + with + good.substr(end);
    }

    std::string good;
};

// The baseline for the tests below: if the untouched snapshot were refused, their refusals would
// prove nothing about the damage.
TEST_F(MalformedExperiment, TheSnapshotItselfLoads) { EXPECT_FALSE(load(good).has_value()); }

TEST_F(MalformedExperiment, DamagedFilesAreRefusedWithTheFileOrReadWithTheirSkips) {
    std::string garbage;
    // Unsigned multiplication wraps at 32 bits and the top byte is kept, so the bytes look random
    // but are the same on every run: 0, 133, 11 and so on.
    for (int i = 0; i < 8192; ++i) garbage += static_cast<char>((i * 2246822519u) >> 24);
    struct Case {
        std::string name;
        std::string text;
        bool refused;
        std::string message = {};  // a piece of the refusal's message
        std::string atLine = {};   // the start of the line the refusal names, when one is named
    };
    // Damage to the frame of the file, such as a missing section or end mark, is refused. Unknown
    // classes, places outside the nest and odd manager or display values are skipped or read. A
    // wait of 70000 is refused at its own line.
    const std::vector<Case> cases = {
        {"empty file", "", true, "holds no nest"},
        {"binary garbage", garbage, true, "holds no nest"},
        {"no global record", replaced("global ", ""), true, "\"global\""},
        {"no display record", replaced("display ", ""), true, "\"display\""},
        {"no manager record: the settings stay", replaced("manager ", ""), false},
        {"no species section", replaced("species ", "/"), true, "holds no species"},
        {"no begin marker: no agent is read", replaced("//Begin agents", ""), false},
        {"no end marker: the file is cut", replaced("//End agents", ""), true, "cut short"},
        {"no demography record: the file is cut", replaced("agents demography", ""), true, "cut short"},
        {"an agent of a class the species lacks is skipped", replaced("//Begin agents", "//Begin agents\r\nagent Ghost {x 2 y 2}"),
         false},
        {"a nest larger than the table", replaced("nest definition", "nest definition {height 500 width 3}"), true,
         "between 1 and 100"},
        {"negative time and lineage", replaced("global ", "global simulation {time -5 index -9}\r\n"), false},
        {"a manager record out of every range",
         replaced("manager ",
                  "manager 9 {index 99999 duration -77 repeat 99999999999 name save_x comment %% save_0 5 "
                  "save_99 5 save_ 1 save_-3 2 }"),
         false},
        {"display values out of range",
         replaced("display ", "display on {time 7 stimulus 99999 color -1 number 1e9 tracked}"), false},
        {"an agent placed outside the nest is not placed",
         replaced("//Begin agents", "//Begin agents\r\nagent Worker {x 999 y -4 vars 0 tasks 0}"), false},
        {"a record value beyond its range",
         replaced("//Begin agents", "//Begin agents\r\nagent Worker {x 2 y 2 wait 70000 vars 0 tasks 0}"), true,
         "wait 70000 is outside 0..65535", "agent Worker {x 2 y 2 wait"},
        {"an agent with record counts beyond the file",
         replaced("//Begin agents", "//Begin agents\r\nagent Worker {x 2 y 2 vars 99999999 tasks 99999999}"), false},
        {"a 100,000-character line", replaced("//Begin agents", "//Begin agents\r\n" + std::string(100000, 'a')), false},
        {"a 100,000-character class name",
         replaced("//Begin agents", "//Begin agents\r\nagent " + std::string(100000, 'Q') + " {x 2 y 2}"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<EInOutError> error = load(c.text);
        EXPECT_EQ(error.has_value(), c.refused) << (error ? error->what() : "read");
        if (error) {
            // An empty message is found in any text, so a case that gives none checks only that
            // the load was refused.
            EXPECT_NE(error->message.find(c.message), std::string::npos) << error->what();
        }
        if (error && !c.atLine.empty()) {
            const size_t at = c.text.find("\n" + c.atLine);
            // `at` is the line break before the wanted line and is not counted itself. One is
            // added for it and one because lines count from 1: in "a\nagent" the count is 0 and
            // the line is 2.
            EXPECT_EQ(error->line, std::count(c.text.begin(), c.text.begin() + static_cast<long>(at), '\n') + 2)
                << error->what();
        }
    }
}

TEST_F(MalformedExperiment, EveryTruncationOfASnapshotLoadsOrIsRefused) {
    std::vector<size_t> cuts;
    for (size_t i = 0; i < good.size(); ++i) {
        // Two cuts for each line: right after its end, and eight bytes further, which usually
        // falls inside the next record. The second is held to the size of the text.
        if (good[i] == '\n') {
            cuts.push_back(i + 1);
            cuts.push_back(std::min(good.size(), i + 9));
        }
    }
    // Two cuts a line means the snapshot has more than 50 lines, so the loop cannot pass on a
    // nearly empty file.
    ASSERT_GT(cuts.size(), 100u);
    // A cut before the end of the agents' mark leaves a part of the file: it is refused.
    const size_t whole = good.find("//End agents") + std::string("//End agents").size();
    for (size_t cut : cuts) {
        SCOPED_TRACE("cut at byte " + std::to_string(cut));
        const std::optional<EInOutError> error = load(good.substr(0, cut));
        // From the end of the mark onwards either outcome is accepted, and only the checks inside
        // load() apply.
        if (cut < whole) {
            EXPECT_TRUE(error.has_value());
        }
    }
}

}  // namespace

namespace {

// 2147483647 is the largest 32-bit signed value, so counting one further would overflow. The index
// 2147483646 leaves room for one more and is read. The message repeats the number as written, even
// 99999999999.
TEST_F(MalformedExperiment, ATimeOrLineageThatWouldOverflowIsRefusedAtItsRecord) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"time 2147483647 index 1", "time 2147483647 leaves no cycle to run"},
        {"time 5 index 2147483647", "index 2147483647 leaves no lineage to give"},
        {"time 5 index 99999999999", "index 99999999999 leaves no lineage to give"},
    };
    for (const auto& [values, message] : cases) {
        SCOPED_TRACE(values);
        const std::string text = replaced("global ", "global simulation {" + values + "}\r\n");
        std::optional<EInOutError> error = load(text);
        // Must stop here when nothing was refused, because the next lines read the error.
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->message, message);
        EXPECT_EQ(error->line, std::count(text.begin(), text.begin() + static_cast<long>(text.find("\nglobal ")), '\n') + 2);
    }
    // The largest lineage that can still be counted on is read.
    EXPECT_FALSE(load(replaced("global ", "global simulation {time 5 index 2147483646}\r\n")).has_value());
}

}  // namespace

namespace {

TEST(MalformedManagerRecord, ValuesOutOfRangeAreSkippedAndTheRestIsRead) {
    struct Case {
        std::string name;
        std::string record;
        uint8_t fileKind;
        uint16_t index;
        int32_t duration;
        std::string experimentName;
        std::vector<std::pair<bool, int32_t>> saves;  // kinds 1 to 7 afterwards
    };
    // What a fresh manager holds for kinds 1 to 7. A change of its default intervals or switches
    // has to be made here too.
    const std::vector<std::pair<bool, int32_t>> defaults = {{true, 5000}, {false, 1000}, {false, 50}, {false, 50},
                                                            {false, 5000}, {false, 1000}, {false, 1000}};
    // The defaults with one kind changed; k counts from 1.
    auto with = [&](int k, bool enabled, int32_t interval) {
        std::vector<std::pair<bool, int32_t>> saves = defaults;
        saves[static_cast<size_t>(k - 1)] = {enabled, interval};
        return saves;
    };
    // Skipped values leave the default, as index 65536 leaves 1. A duration below the range is
    // held at its lower end, written as -2147483647 - 1 because 2147483648 alone does not fit 32
    // bits. In "name save_2 40" the word serves twice: as the name, and as the key that switches
    // on kind 2 at 40.
    const std::vector<Case> cases = {
        {"a file kind other than 2 or 3 and an index beyond 65535",
         "manager 9 {index 65536 duration 5 name x}", 3, 1, 5, "x", defaults},
        {"a negative index", "manager -2 {index -1 duration -99999999999 name x}", 3, 1, -2147483647 - 1, "x", defaults},
        {"save numbers outside 1 to 7 are skipped",
         "manager 2 {save_0 5 save_8 5 save_-1 5 save_ 5 save_99999999999 5 save_3 7}", 2, 1, -1, "(Name)",
         with(3, true, 7)},
        {"a name spelling a save key is the name, then tried as a key",
         "manager 3 {name save_2 40 duration 9}", 3, 1, 9, "save_2", with(2, true, 40)},
        {"a key without a value", "manager 3 {index 4 duration}", 3, 4, -1, "(Name)", defaults},
        {"a 100,000-character name", "manager 3 {name " + std::string(100000, 'n') + " index 2}", 3, 2, -1,
         std::string(100000, 'n'), defaults},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TExpManager manager;
        // The record stands between two other lines, so fileInManager has to find it, and a key
        // without a value has a following line it must not read from.
        TTextReader file = TTextReader::fromText("/x\r\n" + c.record + "\r\nspecies S {polygyny false}\r\n", "t.exp");
        manager.fileInManager(file);
        EXPECT_EQ(manager.fileKind, c.fileKind);
        EXPECT_EQ(manager.index, c.index);
        EXPECT_EQ(manager.duration, c.duration);
        EXPECT_EQ(manager.name, c.experimentName);
        // Goes through all kinds, so a value that landed on the wrong one is caught as well.
        for (int k = 1; k <= saveKindCount; ++k) {
            EXPECT_EQ(manager.saves[k].enabled, c.saves[static_cast<size_t>(k - 1)].first) << "kind " << k;
            EXPECT_EQ(manager.saves[k].interval, c.saves[static_cast<size_t>(k - 1)].second) << "kind " << k;
        }
    }
}

}  // namespace
