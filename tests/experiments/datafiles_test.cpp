// The recorded data files: their headers and the lines the saving hook appends.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "experiments/datafiles.h"
#include "experiments/expmanager.h"
#include "experiments/expmanager_fixture.h"
#include "experiments/startup.h"
#include "kernel/movingagent.h"
#include "kernel/scheduler.h"

namespace {

using Lines = std::vector<std::string>;

class DataFiles : public exptest::TExperimentTest {
protected:
    // Every save kind enabled, the files prepared in a nest 30 columns wide.
    void prepareAll() {
        // The name has to be set before prepareFiles, since it is both the experiment's folder and
        // the first header line.
        manager.name = "data";
        // The kinds count from 1; slot 0 of saves is not a kind.
        for (int k = 1; k <= saveKindCount; ++k) manager.saves[k].enabled = true;
        create("wide.nst");
        manager.prepareFiles();
    }
    // The lines of the data file of kind k after its header.
    Lines dataLines(int kind) {
        // Drops the three common lines (experiment, frequency, date) and the kind's own format
        // lines. The width 30 must be that of wide.nst. Call prepareAll first: on a file shorter
        // than its header the erase would run past the end.
        Lines lines = linesOf(manager.saves[kind].fileName);
        lines.erase(lines.begin(), lines.begin() + 3 + static_cast<long>(dataHeaderLines(kind, species->userTypes(), 30).size()));
        return lines;
    }
    // All workers stand in row 2, so their saved position is (2 - 1) * 30 + x, for instance 35 for
    // x = 5. The result is null if the class made no moving agent.
    TMovingAgent* worker(int32_t x) { return dynamic_cast<TMovingAgent*>(place("Worker", x, 2)); }
};

TEST(FirstWritePast, EachKindIsCutWhereItsFirstWriteAfterTheTimeBegins) {
    // The same header starts every case; its lines hold digits as well, and none of them may be
    // taken for a write.
    const std::string header = "/Experiment:x\r\n/Frequency: 100 cycles\r\n/Date: 1/2/2026\r\n/Format of the File:\r\n";
    struct Case {
        std::string name;
        int kind;
        int32_t time;
        std::string kept;  // the text up to the cut
        std::string past;  // the text from it, written after the time
    };
    // A write at exactly the given time stays. Task lines come in pairs dated by the second: at
    // time 160 the line of 150 goes too, because it was written together with that of 200. A
    // frequency block is dated by the end of its period, so at 300 the block up to 250 stays and
    // the one up to 500 is cut, its empty line included.
    const std::vector<Case> cases = {
        {"demography", saveDemography, 200, header + "100;1;0\r\n200;1;1\r\n", "300;2;1\r\n400;2;2\r\n"},
        {"nothing past the time", saveDemography, 400, header + "100;1;0\r\n400;2;2\r\n", ""},
        {"positions without agents", savePositions, 150, header + "100\r\n", "200\r\n"},
        {"a pair of task lines goes whole", saveTasks, 160, header + "50;a\r\n100;b\r\n", "150;c\r\n200;d\r\n"},
        {"task lines at the time stay", saveTasks, 200, header + "50;a\r\n100;b\r\n150;c\r\n200;d\r\n", ""},
        {"a task-frequency block from its empty line", saveTaskFreq, 300,
         header + "\r\nPERIOD FROM 0 TO 250\r\nTASKS;worker1\r\nfeed;3\r\n", "\r\nPERIOD FROM 250 TO 500\r\nTASKS;worker1\r\n"},
        {"history", saveHistory, 100, header + "At 100 cycles: a\r\n", "At 200 cycles: b\r\n"},
        {"the hierarchy file has no writes", saveHierarchy, 0, header, ""},
        {"LF line ends and a torn last line", saveDemography, 100, header + "100;1\n", "200;1"},
        {"only a header", saveTaskFreq, 0, header, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cut is a byte offset into the whole text, so it equals the length of the part kept;
        // with nothing to cut the answer is npos and not the length.
        EXPECT_EQ(firstWritePast(c.kind, c.kept + c.past, c.time), c.past.empty() ? std::string::npos : c.kept.size());
    }
}

TEST_F(DataFiles, HeadersOfTheSevenKinds) {
    // Changed before the files are prepared, because the interval is written into the header as
    // its frequency.
    manager.saves[6].interval = 1000;
    prepareAll();
    const std::string blanks(20, ' ');
    // Indexed by kind like files below. Kinds 0 and 1 are placeholders, the latter because a
    // snapshot goes on with experiment records; kind 6, the hierarchy file, really has nothing
    // after the three common lines.
    const std::vector<Lines> expected = {
        {},
        {},
        {"/Format of the File:", "/TIME;egg;queen;worker"},
        {"/Format of the File:", "/Each moving agent (i.e. ant or queen) has an unique index. ",
         "/Its position (X,Y) is saved as an integer I = (Y-1) * 30 + X, where 30 is the width of the nest",
         "/X and Y are retrieved by the formulaes: X = I mod 30; Y = 1 + I div 30",
         "/The position is set to 0 when the agent is dead",
         "/The format is then: TIME;POS AGENT 1;POS AGENT 2;POS AGENT 3;..."},
        {"/Format of the File:", "/Each moving agent (i.e. ant or queen) has an unique index. ",
         "/This file provides its two last tasks during the interval between two savings",
         "/The keyword \"dead\" is used when the agent is dead",
         "/The format is then: TIME1;TASK AGENT 1;TASK AGENT 2;TASK AGENT 3;...",
         "/" + blanks + "TIME2;TASK AGENT 1;TASK AGENT 2;TASK AGENT 3;...", "/where TIME1 is equal to half the interval"},
        {"/Format of the File:", "/Each moving agent (i.e. ant or queen) has an unique index. ",
         "/This file provides the number of times it has triggered a given task.",
         "/Each row identifies a particular task, each column an agent",
         "/The format is then: PERIOD FROM XXX TO YYY (where YYY - XXX = frequency of save",
         "/" + blanks + "TASKS;AGENT1;AGENT2;AGENT3;AGENT4;....", "/" + blanks + "TASK1;  2000;   300;   100;    10;....",
         "/This file is usually intended to be saved for short period of times (i.e. a week)"},
        {},
        {"/This FILE contains some qualitative information about the life OF the colony"},
    };
    const char* files[] = {"", "simul001.exp", "demograp.001", "position.001", "currTask.001", "taskfreq.001",
                           "hierarch.001", "history.001"};
    for (int k = 1; k <= saveKindCount; ++k) {
        EXPECT_EQ(manager.saves[k].fileName, file(files[k]));
        Lines lines = linesOf(manager.saves[k].fileName);
        // Guards the three fixed indexes that follow.
        ASSERT_GE(lines.size(), 3u) << files[k];
        EXPECT_EQ(lines[0], "/Experiment:data") << files[k];
        EXPECT_EQ(lines[1], "/Frequency: " + std::to_string(manager.saves[k].interval) + " cycles") << files[k];
        const TDate today = currentDate();
        EXPECT_EQ(lines[2], "/Date: " + std::to_string(today.month) + "/" + std::to_string(today.day) + "/" +
                                std::to_string(today.year));
        if (k == saveSnapshot) continue;  // the rest of a snapshot is the experiment file
        EXPECT_EQ(Lines(lines.begin() + 3, lines.end()), expected[k]) << files[k];
    }
}

TEST_F(DataFiles, BeforeAnyMovingAgentLinesHoldTheirTimesOnly) {
    prepareAll();
    cycleCount = 100;
    manager.writePositionsLine();
    manager.writeTaskLines();
    manager.writeTaskFrequencies();
    // Without agents there is no separator after the time. The task pair is dated 100 - 50 / 2 =
    // 75 and 100. The frequency period starts at 100 - 5000 = -4900: a start before cycle 0 is
    // written as it comes out and not raised to 0.
    EXPECT_EQ(dataLines(savePositions), (Lines{"100"}));
    EXPECT_EQ(dataLines(saveTasks), (Lines{"75", "100"}));
    EXPECT_EQ(dataLines(saveTaskFreq), (Lines{"", "PERIOD FROM -4900 TO 100", "TASKS"}));
}

TEST_F(DataFiles, TaskLinesStartWithHalfTheIntervalBefore) {
    prepareAll();
    manager.saves[saveTasks].interval = 51;
    cycleCount = 102;
    manager.writeTaskLines();
    // Half of an odd interval is rounded down: 51 / 2 = 25, and 102 - 25 = 77.
    EXPECT_EQ(dataLines(saveTasks), (Lines{"77", "102"}));
}

TEST_F(DataFiles, EveryAgentKeepsItsColumn) {
    prepareAll();
    TMovingAgent* first = worker(5);
    TMovingAgent* second = worker(6);
    TMovingAgent* third = worker(7);
    TMovingAgent* fourth = worker(8);
    // Indexes start at 1 and follow the order of placing; the columns checked below depend on it.
    ASSERT_EQ(fourth->index(), 4);
    first->lastTaskName = "forage";
    first->previousTaskName = "nurse";
    // Only agents 2 and 4 have counts, so the zeros of the others in the table must be filled in
    // by the writer.
    second->countTask("nurse", 3);
    second->countTask("forage", 2);
    fourth->countTask("nurse", 1);
    third->takeOutOfWorld().reset();  // agent 3 has died and been destroyed
    TAgentPtr lifted = second->takeOutOfWorld();  // agent 2 stands on no place for the time of the write
    cycleCount = 200;
    manager.writePositionsLine();
    manager.writeTaskLines();
    manager.writeTaskFrequencies();
    // Agents 1 and 4 give 30 + 5 = 35 and 30 + 8 = 38. The dead agent 3 and the lifted agent 2
    // both give 0, so a 0 here does not by itself mean death; the columns of the living do not
    // move up.
    EXPECT_EQ(dataLines(savePositions), (Lines{"200;35;0;0;38"}));
    // The name in lastTaskName goes on the line of 200 - 25 = 175 and the one in previousTaskName
    // on that of 200. Agent 2, off the nest but alive, still gets "default" where agent 3 gets
    // "dead".
    EXPECT_EQ(dataLines(saveTasks), (Lines{"175;forage;default;dead;default", "200;nurse;default;dead;default"}));
    // The rows come out by task name, forage before nurse, although nurse was counted first. An
    // agent's column is kept after its death, headed dead3 in place of its class.
    EXPECT_EQ(dataLines(saveTaskFreq), (Lines{"", "PERIOD FROM -4800 TO 200", "TASKS;worker1;worker2;dead3;worker4",
                                             "forage;0;2;0;0", "nurse;0;3;0;1"}));
    // Both task names are taken, and the counts emptied, by the write.
    EXPECT_EQ(first->lastTaskName, "default");
    EXPECT_EQ(first->previousTaskName, "default");
    EXPECT_TRUE(second->taskCounts().empty());
    EXPECT_TRUE(fourth->taskCounts().empty());
}

TEST_F(DataFiles, DemographyCountsTheSpeciesOwnTypes) {
    prepareAll();
    place("Queen", 2, 2);
    worker(5);
    worker(6);
    cycleCount = 1000;
    manager.writeDemographyLine();
    // The columns follow the types named in the header, egg, queen and worker, so a type with no
    // agent still gets its 0. No cycle has been run, so the count is just what was placed.
    EXPECT_EQ(dataLines(saveDemography), (Lines{"1000;0;1;2"}));
}

TEST_F(DataFiles, HistoryOnlyWhenItsKindIsEnabled) {
    prepareAll();
    cycleCount = 120;
    // The hook must be set before the test may call it; a failure here is clearer than one inside
    // the call.
    ASSERT_TRUE(historyHook);
    historyHook("the queen is gone");
    EXPECT_EQ(dataLines(saveHistory), (Lines{"At 120 cycles: the queen is gone"}));
    // The flag is looked at on each call: the hook stays in place and the file keeps its first
    // line, but the second text is dropped.
    manager.saves[saveHistory].enabled = false;
    historyHook("not written");
    EXPECT_EQ(dataLines(saveHistory).size(), 1u);
}

}  // namespace
