#include "kernel/scheduler.h"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

#include "kernel/contracts.h"
#include "kernel/environment.h"
#include "kernel/events.h"
#include "kernel/invariants.h"
#include "kernel/movingagent.h"
#include "kernel/plainpath.h"
#include "text/errors.h"
#include "text/system.h"

std::unique_ptr<TScheduler> scheduler;

namespace {

// Removes the first occurrence; true when there was one.
bool removeFirst(TAgentRefs& list, TAgent* agent) {
    auto found = std::find(list.begin(), list.end(), agent);
    if (found == list.end()) return false;
    list.erase(found);
    return true;
}

void removeAll(TAgentRefs& list, TAgent* agent) { list.erase(std::remove(list.begin(), list.end(), agent), list.end()); }

// The live phase asks for what an agent reads in three stages, each one agent nearer, since each needs what the
// one before brought: the object's first lines (which hold its place and the list of its external stimuli),
// then its place (which holds the place's cell) and that list, then its acting lines, what its perception at
// that cell reads and its first external stimulus, which its step moves.

// Stage one: the lines of the agent's object that every cycle reads, also while the agent waits: its first two
// and the first after TAgent's own fields, where the kinds put their first fields (a prefetch past the end of a
// smaller agent is harmless); and the line holding the list of its external stimuli.
void prefetchAgent(const TAgent* agent) {
    prefetchBytes(agent, 0, TAgent::cycleBytes);
    prefetchBytes(agent, sizeof(TAgent), sizeof(TAgent) + 1);
    prefetchLine(&agent->externalStimuli);
}

// Stage two, for an agent that acts in this cycle: its place, which its perception and its step read, and
// the list of its external stimuli, which a step moves.
void prefetchPlace(const TAgent* agent) {
    if (agent->wait != 0) return;
    if (agent->place != nullptr) prefetchBytes(agent->place, 0, sizeof(TPlace));
    prefetchLine(agent->externalStimuli.data());
}

// Stage three, for an agent that acts in this cycle: the lines of its object that acting reads, the first line
// of each of its tasks, the ranked fields of its place's cell, which its perception reads first, and its first
// external stimulus.
void prefetchActing(const TAgent* agent) {
    if (agent->wait != 0) return;
    const std::byte* room = agent->taskRoomStart();
    prefetchBytes(agent, TAgent::cycleBytes, TAgent::actBytes);
    for (std::size_t i = 0; i < TAgent::tasksInAgent; ++i) prefetchLine(room + i * sizeof(TTask));
    prefetchBytes(agent, sizeof(TAgent) + cacheLine, sizeof(TMovingAgent));
    if (agent->place != nullptr && environment) environment->prefetchPerception(*agent->place);
    if (!agent->externalStimuli.empty()) prefetchLine(agent->externalStimuli.front().get());
}

}  // namespace

TScheduler::TScheduler() { cycleCount = 0; }

TScheduler::~TScheduler() {
    std::vector<TAgentPtr> dead = std::move(keptDead);
    keptDead.clear();
    dead.clear();
}

void TScheduler::reset() {
    std::vector<TAgentPtr> dead = std::move(keptDead);
    keptDead.clear();
    dead.clear();
    activeAgents.clear();
    deadAgents.clear();
    passiveAgents.clear();
    newAgents.clear();
    cycleCount = 0;
    nextLineage = 1;
    nextAgentIndex = 1;
}

void TScheduler::registerHook(int32_t interval, const std::string& name, std::function<void()> action) {
    std::string hookName = name.substr(0, maxHookNameLength);
    if (interval < 1) {
        debugLogOnce("hook interval " + hookName,
                     "Hook \"" + hookName + "\" has the interval " + std::to_string(interval) + ": it never runs");
    }
    bool matched = false;
    for (int32_t i = 0; i < hookCount; ++i) {
        if (hooks[i].name == hookName) {
            hooks[i].interval = interval;
            matched = true;
        }
    }
    if (matched) return;
    if (hookCount >= maxHooks) {
        debugLogOnce("hook refused " + hookName, "Hook \"" + hookName + "\" refused: the scheduler holds at most " +
                                                      std::to_string(maxHooks) + " hooks");
        return;
    }
    hooks[hookCount] = THookRec{interval, std::move(action), hookName};
    ++hookCount;
}

void TScheduler::purge() {
    // The purge takes the agents one at a time off the front of the list, so that an agent destroyed with
    // another (the cargo of a dead carrier) simply leaves the list through forget.
    while (!deadAgents.empty()) {
        TAgent* agent = deadAgents.front();
        deadAgents.erase(deadAgents.begin());
        if (!removeFirst(activeAgents, agent) && !removeFirst(passiveAgents, agent)) removeFirst(newAgents, agent);
        TAgentPtr owned;
        auto kept = std::find_if(keptDead.begin(), keptDead.end(), [agent](const TAgentPtr& p) { return p.get() == agent; });
        if (kept != keptDead.end()) {
            owned = std::move(*kept);
            keptDead.erase(kept);
        } else {
            owned = agent->takeOutOfWorld();
        }
        owned.reset();
    }
}

void TScheduler::step() {
    // The cycle count is a signed 32-bit number: past its largest value a run cannot go on.
    if (cycleCount == std::numeric_limits<int32_t>::max()) {
        throw EInOutError("", "the cycle count has reached " + std::to_string(cycleCount) +
                                  ", the largest it can hold: the run cannot go on");
    }
    ++cycleCount;
    purge();

    {
        // Agents destroyed while the others live leave an empty slot, so that no agent is skipped or lives twice;
        // the slots are closed when the live phase ends, also when an agent's error cuts it short.
        struct TLivePhase {
            TScheduler& owner;
            explicit TLivePhase(TScheduler& s) : owner(s) { owner.living = true; }
            ~TLivePhase() {
                owner.living = false;
                removeAll(owner.activeAgents, nullptr);
            }
        } phase(*this);
        std::size_t n = activeAgents.size();
        const bool fetchAhead = !plainPath;
        for (std::size_t i = 0; i < n; ++i) {
            // The next three agents are fetched while this one lives: agents are far apart in a large colony.
            if (fetchAhead) {
                if (i + 3 < n && activeAgents[i + 3] != nullptr) prefetchAgent(activeAgents[i + 3]);
                if (i + 2 < n && activeAgents[i + 2] != nullptr) prefetchPlace(activeAgents[i + 2]);
                if (i + 1 < n && activeAgents[i + 1] != nullptr) prefetchActing(activeAgents[i + 1]);
            }
            if (activeAgents[i] != nullptr) activeAgents[i]->live();
        }
    }

    admitNewAgents();

    int32_t count = hookCount;
    for (int32_t i = 0; i < count; ++i) {
        if (hooks[i].interval >= 1 && cycleCount % hooks[i].interval == 0) {
            simulationEvents().logEvent(hooks[i].name);
            runningHook = i;
            if (hooks[i].action) hooks[i].action();
            runningHook = -1;
        }
    }
    if constexpr (checkingInvariants) checkDerivedState();
}

void TScheduler::admitNewAgents() {
    for (TAgent* agent : newAgents) {
        if (agent->isActive()) {
            activeAgents.push_back(agent);
        } else {
            passiveAgents.push_back(agent);
        }
    }
    newAgents.clear();
}

void TScheduler::addNewAgent(TAgent* agent) { newAgents.push_back(agent); }

void TScheduler::markDead(TAgent* agent) { deadAgents.push_back(agent); }

void TScheduler::keepDead(TAgentPtr agent) {
    if (agent) keptDead.push_back(std::move(agent));
}

TStringList TScheduler::countByType() const {
    std::vector<std::pair<std::string, int32_t>> counts;
    auto count = [&counts](const TAgentRefs& list) {
        for (TAgent* agent : list) {
            if (agent == nullptr || !agent->isActive()) continue;
            const std::string& type = agent->typeName();
            auto found = std::find_if(counts.begin(), counts.end(), [&type](const auto& c) { return c.first == type; });
            if (found == counts.end()) {
                counts.emplace_back(type, 1);
            } else {
                ++found->second;
            }
        }
    };
    count(activeAgents);
    count(newAgents);
    TStringList lines;
    lines.reserve(counts.size());
    for (const auto& [type, number] : counts) lines.push_back(type + "=" + std::to_string(number));
    std::stable_sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) { return compareText(a, b) < 0; });
    return lines;
}

int32_t TScheduler::countMovingAgents() const {
    int32_t n = 0;
    for (const TAgentRefs* list : {&activeAgents, &newAgents}) {
        for (TAgent* agent : *list) {
            if (agent != nullptr && agent->isMoving()) ++n;
        }
    }
    return n;
}

bool TScheduler::hasReproductive() const {
    return std::any_of(activeAgents.begin(), activeAgents.end(), [](TAgent* a) { return a != nullptr && a->isReproductive(); });
}

TAgent* TScheduler::findByIndex(int32_t n) const {
    for (const TAgentRefs* list : {&activeAgents, &newAgents}) {
        for (TAgent* agent : *list) {
            if (agent != nullptr && agent->index() == n) return agent;
        }
    }
    return nullptr;
}

void TScheduler::forget(TAgent* agent) {
    if (living) {
        for (std::size_t i = 0; i < activeAgents.size(); ++i) {
            if (activeAgents[i] == agent) activeAgents[i] = nullptr;
        }
    } else {
        removeAll(activeAgents, agent);
    }
    removeAll(deadAgents, agent);
    removeAll(passiveAgents, agent);
    removeAll(newAgents, agent);
}

void TScheduler::forgetAllAgents() {
    if (living) {
        std::fill(activeAgents.begin(), activeAgents.end(), nullptr);
    } else {
        activeAgents.clear();
    }
    deadAgents.clear();
    passiveAgents.clear();
    newAgents.clear();
}
