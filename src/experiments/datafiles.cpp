/*
 * Writes the recorded data of a run as text lines, and splits off lines that a continued run would
 * write again. The write methods build their lines from the scheduler's agents and the species'
 * types at the current cycleCount and hand them to appendLines. Agents are numbered from 1 and the
 * number fixes the column in the positions, task and frequency files, so a dead agent gets an
 * entry too instead of being skipped. firstWritePast parses the layout written here, so the two
 * must change together.
 */
#include "experiments/datafiles.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "display/displaymanager.h"
#include "experiments/expmanager.h"
#include "kernel/agent.h"
#include "kernel/movingagent.h"
#include "kernel/place.h"
#include "kernel/scheduler.h"
#include "kernel/species.h"
#include "text/system.h"
#include "text/textfile.h"

namespace {

std::string toText(int64_t value) { return std::to_string(value); }

const std::string twentyBlanks(20, ' ');
const std::string uniqueIndexLine = "/Each moving agent (i.e. ant or queen) has an unique index. ";

// The moving agent numbered n, or none (it died and was destroyed, or the number belongs to no agent).
TMovingAgent* movingAgentNumbered(int32_t n) { return dynamic_cast<TMovingAgent*>(scheduler->findByIndex(n)); }

}  // namespace

std::string dataFileBaseName(int kind) {
    switch (kind) {
        case saveDemography: return "demograp.";
        case savePositions: return "position.";
        case saveTasks: return "currTask.";
        case saveTaskFreq: return "taskfreq.";
        case saveHierarchy: return "hierarch.";
        case saveHistory: return "history.";
        default: return {};
    }
}

std::string headerDate() {
    const TDate date = currentDate();
    return toText(date.month) + "/" + toText(date.day) + "/" + toText(date.year);
}

// Kinds without a case, such as the snapshot and the hierarchy, add nothing to the common lines.
// The demography columns follow the order of `ownTypes`: types Ant and Larva give
// "/TIME;Ant;Larva", and writeDemographyLine must put its counts in that same order.
TStringList dataHeaderLines(int kind, const TStringList& ownTypes, int32_t nestWidth) {
    const std::string w = toText(nestWidth);
    switch (kind) {
        case saveDemography: {
            std::string columns = "/TIME";
            for (const std::string& type : ownTypes) columns += ";" + type;
            return {"/Format of the File:", columns};
        }
        case savePositions:
            return {"/Format of the File:",
                    uniqueIndexLine,
                    "/Its position (X,Y) is saved as an integer I = (Y-1) * " + w + " + X, where " + w +
                        " is the width of the nest",
                    "/X and Y are retrieved by the formulaes: X = I mod " + w + "; Y = 1 + I div " + w,
                    "/The position is set to 0 when the agent is dead",
                    "/The format is then: TIME;POS AGENT 1;POS AGENT 2;POS AGENT 3;..."};
        case saveTasks:
            return {"/Format of the File:",
                    uniqueIndexLine,
                    "/This file provides its two last tasks during the interval between two savings",
                    "/The keyword \"dead\" is used when the agent is dead",
                    "/The format is then: TIME1;TASK AGENT 1;TASK AGENT 2;TASK AGENT 3;...",
                    "/" + twentyBlanks + "TIME2;TASK AGENT 1;TASK AGENT 2;TASK AGENT 3;...",
                    "/where TIME1 is equal to half the interval"};
        case saveTaskFreq:
            return {"/Format of the File:",
                    uniqueIndexLine,
                    "/This file provides the number of times it has triggered a given task.",
                    "/Each row identifies a particular task, each column an agent",
                    "/The format is then: PERIOD FROM XXX TO YYY (where YYY - XXX = frequency of save",
                    "/" + twentyBlanks + "TASKS;AGENT1;AGENT2;AGENT3;AGENT4;....",
                    "/" + twentyBlanks + "TASK1;  2000;   300;   100;    10;....",
                    "/This file is usually intended to be saved for short period of times (i.e. a week)"};
        case saveHistory:
            return {"/This FILE contains some qualitative information about the life OF the colony"};
        default:
            return {};
    }
}

std::size_t firstWritePast(int kind, const std::string& text, int32_t time) {
    // The cycle of the write a line closes, when it names one; the first line of a pair of task lines is
    // written half an interval back, so its pair is judged by both.
    bool firstOfPair = true;
    std::size_t pairStart = 0;
    std::size_t emptyLineAt = std::string::npos;  // the line before, when it was empty
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::size_t next = end == text.size() ? end : end + 1;
        std::string_view line(text.data() + at, end - at);
        // A carriage return left on the line would keep an empty line from being recognised as
        // empty.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Comment lines carry no cycle, and skipping them here also keeps them from upsetting the
        // pairing of task lines.
        if (!line.empty() && line.front() == '/') {
            at = next;
            continue;
        }
        switch (kind) {
            case saveDemography:
            case savePositions:
                if (textToInt(line) > time) return at;
                break;
            case saveTasks:
                // With an interval of 50, the write at cycle 100 gives lines dated 75 and 100. For
                // a `time` of 80 the first passes and the second does not, so the cut goes back to
                // the start of the pair and the two stay together.
                if (firstOfPair) pairStart = at;
                if (textToInt(line) > time) return pairStart;
                firstOfPair = !firstOfPair;
                break;
            case saveTaskFreq:
                if (line.starts_with("PERIOD FROM ") && textToInt(textAfter(line, " TO ")) > time) {
                    // The empty line opens the block and goes along with it; otherwise it would
                    // stay behind at the end of the kept text.
                    return emptyLineAt != std::string::npos ? emptyLineAt : at;
                }
                break;
            case saveHistory:
                if (line.starts_with("At ") && textToInt(line.substr(3)) > time) return at;
                break;
            default:
                break;
        }
        emptyLineAt = line.empty() ? at : std::string::npos;
        at = next;
    }
    return std::string::npos;
}

// Moves the lines written after the current cycleCount from the data file to `sidePath`, so that
// the continued run can write those cycles again without doubling them. Nothing is written when no
// line lies past the cycle.
void TExpManager::setAsideLinesPast(int kind, const std::string& sidePath) const {
    const std::string text = TTextReader::open(saves[kind].fileName).text();
    const std::size_t cut = firstWritePast(kind, text, cycleCount);
    if (cut == std::string::npos) return;
    // The lines go to the side file before they leave the data file: a failure in between leaves them in
    // both, never in neither.
    TTextWriter aside(sidePath, TTextWriter::Mode::append);
    aside.writeLine("/Set aside when the run went on from its snapshot at cycle " + toText(cycleCount) + ":");
    aside.write(std::string_view(text).substr(cut));
    // The text is not empty here because a cut was found. A last line broken off without a line
    // feed gets one, so that the next heading in the side file begins a line of its own.
    if (text.back() != '\n') aside.writeLine();
    aside.close();
    TTextWriter kept(saves[kind].fileName, TTextWriter::Mode::atomic);
    kept.write(std::string_view(text).substr(0, cut));
    kept.close();
}

// Serves snapshots and seeds as well: for saveSnapshot dataHeaderLines gives nothing, so only the
// three common lines are written.
void TExpManager::writeHeaderLines(TTextWriter& file, int kind) const {
    file.writeLine("/Experiment:" + name);
    file.writeLine("/Frequency: " + toText(saves[kind].interval) + " cycles");
    file.writeLine("/Date: " + headerDate());
    const TStringList ownTypes = kind == saveDemography ? species->userTypes() : TStringList{};
    for (const std::string& line : dataHeaderLines(kind, ownTypes, displayManager.nestWidth)) file.writeLine(line);
}

void TExpManager::writeHeader(int kind) const {
    TTextWriter file(saves[kind].fileName, TTextWriter::Mode::create);
    writeHeaderLines(file, kind);
    file.close();
}

void TExpManager::appendLines(int kind, const TStringList& lines) const {
    TTextWriter file(saves[kind].fileName, TTextWriter::Mode::append);
    for (const std::string& line : lines) file.writeLine(line);
    file.close();
}

void TExpManager::writeDemographyLine() const {
    const TStringList counts = scheduler->countByType();
    std::string line = toText(cycleCount);
    for (const std::string& type : species->userTypes()) {
        // A type that countByType does not list still gets its 0; leaving it out would shift the
        // later counts under the wrong heading.
        std::string count = "0";
        for (const std::string& entry : counts) {
            if (textBefore(entry, "=") == type) {
                count = textAfter(entry, "=");
                break;
            }
        }
        line += ";" + count;
    }
    appendLines(saveDemography, {line});
}

// Agent numbers given out later add columns at the right end, so lines can grow longer during a
// run while the column of an earlier agent stays the same.
void TExpManager::writePositionsLine() const {
    const int32_t width = displayManager.nestWidth;
    std::string line = toText(cycleCount);
    for (int32_t n = 1; n < scheduler->nextAgentIndex; ++n) {
        const TAgent* agent = scheduler->findByIndex(n);
        // An agent found without a place (carried, or taken off its place before its destruction) has no
        // position: it is written 0 like a dead one.
        if (agent != nullptr && agent->place != nullptr) {
            line += ';';
            // On a nest 50 wide the place x 3, y 2 gives (2 - 1) * 50 + 3 = 53. The product is
            // taken in 64 bits.
            line += toText(static_cast<int64_t>(agent->place->y - 1) * width + agent->place->x);
        } else {
            line += ";0";
        }
    }
    appendLines(savePositions, {line});
}

void TExpManager::writeTaskLines() const {
    std::string last = toText(cycleCount - saves[saveTasks].interval / 2);
    std::string previous = toText(cycleCount);
    for (int32_t n = 1; n < scheduler->nextAgentIndex; ++n) {
        TAgent* agent = scheduler->findByIndex(n);
        last += ';';
        last += agent != nullptr ? agent->takeLastTaskName() : std::string("dead");
        previous += ';';
        previous += agent != nullptr ? agent->takePreviousTaskName() : std::string("dead");
    }
    appendLines(saveTasks, {last, previous});
}

void TExpManager::writeTaskFrequencies() const {
    std::vector<TMovingAgent*> columns;
    std::string heading = "TASKS";
    for (int32_t n = 1; n < scheduler->nextAgentIndex; ++n) {
        TMovingAgent* agent = movingAgentNumbered(n);
        columns.push_back(agent);
        heading += ';';
        heading += agent != nullptr ? agent->typeName() : std::string("dead");
        heading += toText(n);
    }
    // The leading empty line marks where the block begins for firstWritePast, and
    // lastPeriodTaskCounts ends a block at an empty line. An interval of 5000 at cycle 10000 gives
    // "PERIOD FROM 5000 TO 10000".
    TStringList lines = {"", "PERIOD FROM " + toText(cycleCount - saves[saveTaskFreq].interval) + " TO " +
                                 toText(cycleCount), heading};
    // One row per task seen in the period, in name order, with a count in every agent column.
    TStringList tasks;
    for (const TMovingAgent* agent : columns) {
        if (agent == nullptr) continue;
        for (const std::string& entry : agent->taskCounts()) {
            const std::string task = textBefore(entry, "=");
            if (std::find(tasks.begin(), tasks.end(), task) == tasks.end()) tasks.push_back(task);
        }
    }
    // Names that compareText finds equal but that differ in their bytes are ordered by the bytes,
    // so the row order does not depend on which agent was looked at first.
    std::sort(tasks.begin(), tasks.end(), [](const std::string& a, const std::string& b) {
        const int c = compareText(a, b);
        return c != 0 ? c < 0 : a < b;
    });
    for (const std::string& task : tasks) {
        std::string row = task;
        for (const TMovingAgent* agent : columns) {
            row += ';';
            row += toText(agent != nullptr ? agent->taskCount(task) : 0);
        }
        lines.push_back(row);
    }
    appendLines(saveTaskFreq, lines);
    // The counts start again only after the block is written: if the append throws, they are still
    // there for the next block.
    for (TMovingAgent* agent : columns) {
        if (agent != nullptr) agent->resetTaskCounts();
    }
}

void TExpManager::logHistory(const std::string& text) const {
    // The hook that leads here is set before prepareFiles names the file, so events in between are
    // dropped instead of going to a file without a name.
    if (!saves[saveHistory].enabled || saves[saveHistory].fileName.empty()) return;
    appendLines(saveHistory, {"At " + toText(cycleCount) + " cycles: " + text});
}
