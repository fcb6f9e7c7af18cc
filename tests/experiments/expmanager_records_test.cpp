// The manager record, the section readers and the launcher's questions about a file.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/displaymanager.h"
#include "experiments/expmanager.h"
#include "experiments/expmanager_fixture.h"
#include "kernel/scheduler.h"
#include "text/errors.h"
#include "text/textfile.h"

namespace {

using exptest::TExperimentTest;

// The helpers split the round trip in two: recordOf sends one manager's settings through a file,
// and readInto parses text held in memory into a manager that keeps its earlier settings where the
// text changes nothing.
class ManagerRecord : public TExperimentTest {
protected:
    std::string recordOf(const TExpManager& m) {
        TTextWriter out(home + "record.txt", TTextWriter::Mode::create);
        m.fileOutManager(out);
        out.close();
        return linesOf(home + "record.txt").at(0);
    }
    void readInto(TExpManager& m, const std::string& text) {
        TTextReader file = TTextReader::fromText(text, "test.exp");
        m.fileInManager(file);
    }
};

// A kind that is off is written as 0 whatever interval it holds: only kind 1 is on in a new
// manager, hence save_1 5000 followed by six zeros.
TEST_F(ManagerRecord, DefaultsGiveTheDescribedLine) {
    EXPECT_EQ(recordOf(TExpManager()),
              "manager 3 {index 1 duration -1 repeat -1 name (Name) comment (Experiment%Comment) save_1 5000 save_2 0 "
              "save_3 0 save_4 0 save_5 0 save_6 0 save_7 0 }");
}

TEST_F(ManagerRecord, ReadingBackRestoresEveryField) {
    TExpManager written;
    written.fileKind = 2;
    written.index = 42;
    written.duration = 12000;
    written.repeat = 3;
    written.name = "ants";
    written.comment = "two words";
    written.saves[2] = {true, 1000, {}};
    written.saves[4] = {true, 51, {}};
    written.saves[1].enabled = false;
    const std::string line = recordOf(written);
    EXPECT_EQ(line, "manager 2 {index 42 duration 12000 repeat 3 name ants comment two%words save_1 0 save_2 1000 "
                    "save_3 0 save_4 51 save_5 0 save_6 0 save_7 0 }");
    TExpManager read;
    readInto(read, line + "\r\nspecies Tiny {polygyny false}\r\n");
    EXPECT_EQ(read.fileKind, 2);
    EXPECT_EQ(read.index, 42);
    EXPECT_EQ(read.duration, 12000);
    EXPECT_EQ(read.repeat, 3);
    EXPECT_EQ(read.name, "ants");
    EXPECT_EQ(read.comment, "two words");
    const bool enabled[] = {false, false, true, false, true, false, false, false};
    // A written 0 reads back as off with interval 0. Kind 1 therefore ends at 0, not at the 5000
    // it held before writing. Entry 0 is filler, because kinds count from 1.
    const int32_t intervals[] = {0, 0, 1000, 0, 51, 0, 0, 0};
    for (int k = 1; k <= saveKindCount; ++k) {
        EXPECT_EQ(read.saves[k].enabled, enabled[k]) << "kind " << k;
        EXPECT_EQ(read.saves[k].interval, intervals[k]) << "kind " << k;
    }
}

TEST_F(ManagerRecord, PercentInAFileCommentReadsAsABlank) {
    TExpManager read;
    readInto(read, "manager 3 {index 1 duration -1 repeat -1 name x comment 50%done save_1 5000 }\r\nmore\r\n");
    EXPECT_EQ(read.comment, "50 done");
}

// A value has to be stored as one word. A backtick with two hex digits stands for a byte: a blank
// in a name is `20, a line feed `0A, the backtick itself `60. Blanks in comments become % instead,
// a lone backtick marks an empty comment, and a value equal to a key has its first letter coded,
// index giving `69ndex, so that the reader cannot take it for the key.
TEST_F(ManagerRecord, NamesAndCommentsComeBackWhole) {
    struct Case {
        std::string name, comment, nameToken, commentToken;
    };
    const std::vector<Case> cases = {
        {"ants", "(Experiment Comment)", "ants", "(Experiment%Comment)"},  // written as described
        {"big nest", "first line\nsecond line", "big`20nest", "first%line`0Asecond%line"},
        {"runs", "line one\r\nline two", "runs", "line%one`0D`0Aline%two"},
        {"x", "", "x", "`"},                                   // an empty comment keeps its place
        {"index", "repeat", "`69ndex", "`72epeat"},            // values spelled like keys
        {"a{b}", "see (fig. 3", "a`7Bb`7D", "see%`28fig.%3"},  // braces, unbalanced brackets
        {"tick`s", "caf\xE9", "tick`60s", "caf`E9"},
    };
    for (const Case& c : cases) {
        TExpManager written;
        written.name = c.name;
        written.comment = c.comment;
        // Unlike the default of -1, 777 can only come from the file, so a name or comment that
        // swallowed the keys around it would show here.
        written.duration = 777;
        const std::string line = recordOf(written);
        EXPECT_NE(line.find(" name " + c.nameToken + " comment " + c.commentToken + " save_1 5000 "), std::string::npos)
            << line;
        TExpManager read;
        readInto(read, line + "\r\n//Begin agents\r\n");
        EXPECT_EQ(read.name, c.name);
        EXPECT_EQ(read.comment, c.comment);
        EXPECT_EQ(read.duration, 777) << line;
        EXPECT_EQ(read.index, 1) << line;
        EXPECT_TRUE(read.saves[1].enabled) << line;
        EXPECT_EQ(read.saves[1].interval, 5000) << line;
    }
}

TEST_F(ManagerRecord, OutOfRangeValuesAreSkipped) {
    TExpManager read;
    // Set away from the default of 1, so that skipping index 70000, which exceeds 65535, is told
    // apart from a reset.
    read.index = 9;
    // File kind 7 is neither 2 nor 3 and is skipped. save_8 and save_0 lie outside 1 to 7, yet
    // save_2 after them is still read. The name and comment contain save_ text that has to stay
    // plain text.
    readInto(read, "manager 7 {index 70000 duration 5 repeat 2 name wesave_12 comment save_9%saved save_8 30 "
                   "save_0 40 save_2 1000 }\r\nnext line\r\n");
    EXPECT_EQ(read.fileKind, 3);
    EXPECT_EQ(read.index, 9);
    EXPECT_EQ(read.duration, 5);
    EXPECT_EQ(read.repeat, 2);
    EXPECT_EQ(read.name, "wesave_12");
    EXPECT_EQ(read.comment, "save_9 saved");
    EXPECT_TRUE(read.saves[2].enabled);
    EXPECT_EQ(read.saves[2].interval, 1000);
    readInto(read, "manager 2 {index -1 }\r\nnext line\r\n");
    EXPECT_EQ(read.fileKind, 2);
    EXPECT_EQ(read.index, 9);
}

TEST_F(ManagerRecord, AFileWithoutARecordChangesNothing) {
    // The second text does hold a manager record, but only a line of blanks follows it. It counts
    // as absent, so index 5 and duration 100 are not taken and the defaults remain.
    for (const std::string& text : {std::string("global simulation {time 5 index 1}\r\n\r\n"),
                                    std::string("manager 2 {index 5 duration 100}\r\n  \r\n")}) {
        TExpManager read;
        readInto(read, text);
        EXPECT_EQ(read.fileKind, 3);
        EXPECT_EQ(read.index, 1);
        EXPECT_EQ(read.duration, -1);
    }
}

TEST_F(ManagerRecord, MissingRecordsAreRefusedNamingTheFileAndTheRecord) {
    create();
    TTextReader empty = TTextReader::fromText("/Experiment:x\r\nnest definition {height 1 width 1}\r\n", "EXP/x/seed.exp");
    // Turns the outcome into one string, so a single comparison checks file and message together;
    // a read that goes through gives "accepted" and fails it.
    auto refusal = [](const std::function<void()>& read) -> std::string {
        try {
            read();
        } catch (const EInOutError& error) {
            return error.file + ": " + error.message;
        }
        return "accepted";
    };
    EXPECT_EQ(refusal([&] { manager.fileInGlobals(empty, false); }), "EXP/x/seed.exp: no \"global\" record");
    empty.rewind();
    EXPECT_EQ(refusal([&] { manager.fileInDisplay(empty); }), "EXP/x/seed.exp: no \"display\" record");
    EXPECT_EQ(refusal([&] { manager.peekDemography(empty); }), "EXP/x/seed.exp: no \"agents\" record");
    EXPECT_EQ(refusal([&] { manager.peekTime(empty); }), "EXP/x/seed.exp: no \"global\" record");
    // A time from which not one cycle can run.
    TTextReader last = TTextReader::fromText("/x\r\n\r\nglobal simulation {time 2147483647 index 1}\r\n", "EXP/x/seed.exp");
    try {
        manager.fileInGlobals(last, false);
        ADD_FAILURE() << "accepted";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.line, 3);
        EXPECT_EQ(error.message, "time 2147483647 leaves no cycle to run");
    }
}

class ExperimentFile : public TExperimentTest {
protected:
    // The seed of a small experiment: the queen and a worker in the corridor.
    void writeSeedFile() {
        manager.name = "seeds";
        create();
        place("Queen", 2, 2);
        place("Worker", 5, 2);
        start();
    }
};

TEST_F(ExperimentFile, QuestionsOfTheLauncher) {
    writeSeedFile();
    TTextReader seed = TTextReader::open(file("seed.exp"));
    // The four questions share one reader without a rewind, although the demography and global
    // records stand before the species section read first; the later peek calls find them all the
    // same.
    EXPECT_EQ(manager.peekSpeciesName(seed), "Tiny");
    EXPECT_EQ(manager.peekClasses(seed), (TStringList{"Egg(TBroodAgent)", "Queen(TReproductiveAgent)", "Worker(TMovingAgent)"}));
    EXPECT_EQ(manager.peekDemography(seed), (TStringList{"queen", "1", "worker", "1"}));
    // peekTime does more than answer: it stores the file's time in the global cycleCount. The 77
    // makes that visible, since it has to become 0.
    cycleCount = 77;
    EXPECT_EQ(manager.peekTime(seed), 0);
    EXPECT_EQ(cycleCount, 0);
    // Without a species section these two questions answer with empty results, where
    // peekDemography and peekTime throw for a missing record.
    TTextReader none = TTextReader::fromText("nothing here\r\n", "x.spc");
    EXPECT_EQ(manager.peekSpeciesName(none), "");
    EXPECT_TRUE(manager.peekClasses(none).empty());
}

TEST_F(ExperimentFile, SeedSectionsInTheirOrder) {
    writeSeedFile();
    const std::vector<std::string> lines = linesOf(file("seed.exp"));
    ASSERT_GT(lines.size(), 12u);
    EXPECT_EQ(lines[0], "/Experiment:seeds");
    EXPECT_EQ(lines[1], "/Frequency: 5000 cycles");
    EXPECT_EQ(lines[2].rfind("/Date: ", 0), 0u);
    EXPECT_EQ(lines[3], "nest definition {height 3 width 10}");
    EXPECT_EQ(lines[4], "{");
    EXPECT_EQ(lines[6], "1 3 0 0 0 0 0 0 4 1 ");
    EXPECT_EQ(lines[8], "}");
    EXPECT_EQ(lines[9], "global simulation {time 0 index 2}");
    EXPECT_EQ(lines[10], "agents demography {queen 1 worker 1 }");
    EXPECT_EQ(lines[11], "display off {time 0 intensity 0 use 0 index 0 stimulus 0 color 0 number 0 tracked }");
    EXPECT_EQ(lines[12], "manager 2 {index 1 duration -1 repeat -1 name seeds comment (Experiment%Comment) save_1 5000 "
                         "save_2 0 save_3 0 save_4 0 save_5 0 save_6 0 save_7 0 }");
    EXPECT_EQ(lines[13], "");
    EXPECT_EQ(lines[14], "species Tiny {polygyny false}");
    std::vector<std::string> agents;
    bool inside = false;
    for (const std::string& line : lines) {
        if (line == "//End agents") inside = false;
        if (inside && line.rfind("agent ", 0) == 0) agents.push_back(line);
        if (line == "//Begin agents") inside = true;
    }
    // Sources are never written; the scheduler's agents are, in list order.
    ASSERT_EQ(agents.size(), 2u);
    EXPECT_EQ(agents[0].rfind("agent Queen {x 2 y 2 ", 0), 0u);
    EXPECT_EQ(agents[1].rfind("agent Worker {x 5 y 2 ", 0), 0u);
    EXPECT_EQ(lines.back(), "//End agents");
    // The seed is written with fileKind 2, which is put back afterwards; saves[1] is the snapshot again.
    EXPECT_EQ(manager.fileKind, 3);
    EXPECT_EQ(manager.saves[1].fileName, file("simul001.exp"));
}

TEST_F(ExperimentFile, AgentsAreReadOnlyBetweenTheMarkersAndTheDemographyIsIgnored) {
    writeSeedFile();
    std::string text = contentOf(file("seed.exp"));
    // Runs from the worker's record to the end of the file, so appending it adds a second worker
    // and a second end marker after the first marker.
    const std::string worker = text.substr(text.find("agent Worker"));
    // 37 is the length of the text replaced. The false counts of 5 and 9 would show in countByType
    // below if the demography record created agents.
    text.replace(text.find("agents demography {queen 1 worker 1 }"), 37, "agents demography {queen 5 worker 9 }");
    text += worker;  // a worker after "//End agents"
    {
        TTextWriter out(file("edited.exp"), TTextWriter::Mode::create);
        out.write(text);
        out.close();
    }
    resetWorld();
    startUp(home);
    TExpManager loader;
    loader.name = "seeds";
    expManager = &loader;
    loader.loadExperiment("seeds", "edited.exp");
    EXPECT_EQ(scheduler->countByType(), (TStringList{"queen=1", "worker=1"}));

    // Without "//Begin agents" no agent is read at all.
    std::string unmarked = contentOf(file("seed.exp"));
    unmarked.replace(unmarked.find("//Begin agents"), 14, "//Begin");
    TTextReader reader = TTextReader::fromText(unmarked, "unmarked.exp");
    // Emptied before the read, so that an agent found in newAgents would have to come from this
    // reader.
    scheduler->reset();
    loader.fileInAgents(reader);
    EXPECT_TRUE(scheduler->newAgents.empty());
}

}  // namespace
