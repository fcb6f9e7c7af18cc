/*
 * Compares values kept for speed with the data they were derived from, and stops the program when
 * they disagree. The check starts in checkDerivedState, which asks the agents on the scheduler's
 * three lists first and the environment's cache after them. Each check answers with an empty
 * string when all agrees, or with a text naming the first disagreement, which is handed up
 * unchanged and printed before the abort. The checks only read the state. A broken contract ends
 * the program in the same way, through its own function.
 */
#include "kernel/invariants.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "kernel/agent.h"
#include "kernel/contracts.h"
#include "kernel/environmentparts.h"
#include "kernel/movingagent.h"
#include "kernel/scheduler.h"
#include "kernel/simulation.h"
#include "kernel/task.h"

void contractBroken(const char* what, const char* file, int line) {
    std::fprintf(stderr, "orlix: %s:%d: broken: %s\n", file, line, what);
    std::abort();
}

// Stamps decide what is compared: a numbering or a rest place whose stamp differs from the tasks'
// content stamp is passed over, since it describes other contents.
std::string TAgent::derivedStateFault() const {
    if (!tasks) return {};
    const std::string who = typeName() + " " + std::to_string(index());
    // The sizes are compared first, so that the walk below can index numberedTasks in step with
    // the tasks.
    if (numberedStamp == tasks->contentStamp()) {
        // A renumbering: the tasks at rest in key order, each with its name's number, and the mask of those
        // numbers below 64.
        if (numberedTasks.size() != static_cast<std::size_t>(tasks->count())) {
            return who + ": " + std::to_string(numberedTasks.size()) + " numbered tasks for " + std::to_string(tasks->count()) +
                   " at rest";
        }
        uint64_t mask = 0;
        std::size_t at = 0;
        for (const auto& [key, task] : *tasks) {
            const TNumberedTask& numbered = numberedTasks[at++];
            if (numbered.second != task || numbered.first != task->nameId()) {
                return who + ": numbered task " + std::to_string(at - 1) + " is not the task at rest " + key;
            }
            // Numbers 3, 5 and 70 give 8 + 32 = 40: 70 leaves no bit, and shifting a 64-bit value
            // that far would be undefined.
            if (numbered.first < 64) mask |= uint64_t{1} << numbered.first;
        }
        if (mask != numberedMask) return who + ": the mask of the numbered tasks is not that of their numbers";
    }
    if (restTask != nullptr && restStamp == tasks->contentStamp()) {
        // The task taken out last goes back where it left the keys in order.
        const int keys = tasks->count();
        // An index equal to the count is valid: the task then belongs after the last key. This
        // test also keeps both keyAt calls below in range.
        if (restIndex < 0 || restIndex > keys) return who + ": the place left by " + restTask->name + " lies outside the tasks";
        // Both comparisons are strict, so a task at rest with the same name as the one taken out
        // is a fault too.
        if ((restIndex > 0 && compareText(tasks->keyAt(restIndex - 1), restTask->name) >= 0) ||
            (restIndex < keys && compareText(restTask->name, tasks->keyAt(restIndex)) >= 0)) {
            return who + ": the place left by " + restTask->name + " is not its place in key order";
        }
    }
    return {};
}

// The kept count is tied to one line of the form name=count. The tests build on each other: the
// index, then the name, then the digits, and only then the value.
std::string TMovingAgent::derivedStateFault() const {
    std::string fault = TAgent::derivedStateFault();
    if (!fault.empty() || countedLine == noCountedLine) return fault;
    const std::string who = typeName() + " " + std::to_string(index());
    if (countedLine >= taskCountLines.size()) return who + ": the task count kept lies past the lines";
    const std::string& line = taskCountLines[countedLine];
    const std::size_t length = countedName.size();
    // The length is tested before line[length] is read. A name holding '=' is refused because the
    // first '=' could then no longer mark where the count begins.
    if (countedName.find('=') != std::string::npos || line.size() <= length || line[length] != '=' ||
        std::string_view(line).substr(0, length) != countedName) {
        return who + ": the task count kept is not that of line \"" + line + "\"";
    }
    // The first line of the name, as the search of the lines finds it.
    for (std::size_t at = 0; at < countedLine; ++at) {
        const std::string& before = taskCountLines[at];
        if (before.size() > length && before[length] == '=' && sameText(std::string_view(before).substr(0, length), countedName)) {
            return who + ": the task count kept is not the first line of " + countedName;
        }
    }
    const std::string_view count = std::string_view(line).substr(length + 1);
    // "0" and "12" pass; "", "012" and "+3" do not. One spelling for each number lets the value be
    // compared as text below, and at most nine digits keep std::stoi within a 32-bit int.
    const bool plain = !count.empty() && count.size() <= 9 && (count[0] != '0' || count.size() == 1) &&
                       std::all_of(count.begin(), count.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!plain) return who + ": the task count kept is not written plainly in \"" + line + "\"";
    if (!countAhead && count != std::to_string(countedValue)) {
        return who + ": the task count kept, " + std::to_string(countedValue) + ", is not the line's \"" + line + "\"";
    }
    // With countAhead set the kept value may run ahead of the line: for a line saying 12, 12 and
    // 15 pass and 11 is a fault.
    if (countAhead && countedValue < std::stoi(std::string(count))) {
        return who + ": the task count kept, " + std::to_string(countedValue) + ", is below the line's \"" + line + "\"";
    }
    if (countedNameId >= 0 && knownStimulusNameId(countedName) != countedNameId) {
        return who + ": the name number kept for the task count is not that of " + countedName;
    }
    return {};
}

std::string TEnvironment::cacheFault() const {
    // Each list not changed since the cache was taken: its place holds a slot, and the entry there is its
    // strongest copy, the first of the strongest (a stable sort by decreasing intensity puts it first).
    for (const auto& owned : names) {
        if (!owned) continue;
        const TNameEmissions& emissions = *owned;
        if (emissions.sources.size() != emissions.strongest.size()) return emissions.name + ": the cache's places and entries differ in number";
        for (std::size_t slot = 0; slot < emissions.sources.size(); ++slot) {
            const auto cell = static_cast<std::size_t>(emissions.sources[slot]);
            // This also finds a cell listed twice, since its single sourceSlot value cannot match
            // two slots.
            if (emissions.sourceSlot[cell] != static_cast<int32_t>(slot)) return emissions.name + ": a place of the cache has lost its slot";
        }
        for (std::size_t cell = 0; cell < emissions.lists.size(); ++cell) {
            const TStimulusCopies& list = emissions.lists[cell];
            if (emissions.isChanged[cell] != 0 || list.empty()) continue;
            const int32_t slot = emissions.sourceSlot[cell];
            if (slot < 0) return emissions.name + ": an emitting place is not in the cache";
            // Comparisons with NaN are false, so the strongest copy would depend on where the NaN
            // stands in the list.
            if (std::any_of(list.begin(), list.end(), [](const TStimulus& s) { return std::isnan(s.intensity); })) continue;
            const TStimulus* first = &list.front();
            for (const TStimulus& copy : list) {
                // A strict comparison keeps the earlier copy on a tie: of intensities 2, 5, 5 the
                // second copy is chosen.
                if (copy.intensity > first->intensity) first = &copy;
            }
            const TStrongestEntry& entry = emissions.strongest[static_cast<std::size_t>(slot)];
            if (!(entry.intensity == first->intensity) || entry.emitter != first->emitter || entry.place != first->place ||
                entry.descriptor != first->descriptor || entry.stampCycle != first->stampCycle) {
                const std::string where = first->place != nullptr ? first->place->name : std::string("?");
                return emissions.name + ": the cache's entry at " + where + " is not the strongest copy there";
            }
        }
    }
    return {};
}

std::string derivedStateFault() {
    if (scheduler) {
        for (const TAgentRefs* list : {&scheduler->activeAgents, &scheduler->passiveAgents, &scheduler->newAgents}) {
            for (const TAgent* agent : *list) {
                if (agent == nullptr) continue;
                std::string fault = agent->derivedStateFault();
                if (!fault.empty()) return fault;
            }
        }
    }
    // Without an environment there is no cache to compare, which counts as agreement, as does a
    // missing scheduler above.
    return environment ? environment->cacheFault() : std::string();
}

void checkDerivedState() {
    const std::string fault = derivedStateFault();
    if (fault.empty()) return;
    std::fprintf(stderr, "orlix: cycle %d: the derived state disagrees with a fresh computation: %s\n", cycleCount, fault.c_str());
    std::abort();
}
