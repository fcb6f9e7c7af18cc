#pragma once
// TScheduler: which agents live in a cycle and in which order (order of admission), the admission of agents
// that entered the world, the destruction of agents that died, and the periodic hooks. It advances cycleCount.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kernel/agent.h"
#include "kernel/agentptr.h"
#include "text/strutils.h"

struct THookRec {
    int32_t interval = 0;           // period in cycles; below 1 the hook is never due
    std::function<void()> action;
    std::string name;               // at most 80 characters
};

constexpr int32_t maxHooks = 5;
constexpr std::size_t maxHookNameLength = 80;

class TScheduler {
public:
    // Empty lists, no hook, both counters 1, cycleCount 0.
    TScheduler();
    // Frees the lists (not the agents they refer to) and destroys the dead agents it keeps.
    ~TScheduler();
    TScheduler(const TScheduler&) = delete;
    TScheduler& operator=(const TScheduler&) = delete;

    TAgentRefs activeAgents;   // live every cycle, in order of admission
    TAgentRefs deadAgents;     // marked dead since the last purge
    TAgentRefs passiveAgents;  // admitted, living only through the "Food Decrease" hook
    TAgentRefs newAgents;      // entered since the last admission
    int32_t hookCount = 0;
    THookRec hooks[maxHooks];  // hooks[0 .. hookCount - 1], in registration order
    int32_t nextLineage = 1;
    int32_t nextAgentIndex = 1;
    // The hook whose action runs now, or -1 (a snapshot written by a hook notes the hooks still due after it).
    int32_t runningHook = -1;

    // Empty lists (the agents were destroyed through their places), cycleCount 0, both counters 1; the hooks
    // stay. Dead agents kept for the purge are destroyed.
    void reset();
    // Every hook of that name (exact) takes the interval and keeps its action; else a new hook is appended.
    // A sixth distinct name is refused and noted in debug.txt.
    void registerHook(int32_t interval, const std::string& name, std::function<void()> action);
    // One cycle: cycleCount + 1, purge, live, admit, hooks.
    void step();
    void addNewAgent(TAgent* agent);
    // The agents entered since the last admission join the active or the passive agents, in the order they entered.
    void admitNewAgents();
    void markDead(TAgent* agent);
    // Keeps a dead agent taken out of the world until the purge destroys it.
    void keepDead(TAgentPtr agent);
    // "type=count" for the active agents of activeAgents and newAgents, sorted without regard to case.
    TStringList countByType() const;
    int32_t countMovingAgents() const;
    bool hasReproductive() const;
    TAgent* findByIndex(int32_t n) const;
    // Takes the agent off every list (it is being destroyed).
    void forget(TAgent* agent);
    // Empties the four lists without touching anything else (the world is about to destroy every agent).
    void forgetAllAgents();

private:
    void purge();
    std::vector<TAgentPtr> keptDead;
    bool living = false;  // inside the live phase of a step
};

extern std::unique_ptr<TScheduler> scheduler;
