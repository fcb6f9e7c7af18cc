#pragma once
// Owning reference to an agent. Whoever holds one owns the agent: a place (the agents standing on it),
// a carrier (the agents it carries), the scheduler (dead agents until the purge) or the code that has
// just created it. Destroying an agent through it first announces the death of an active agent and
// takes the agent out of every scheduler list.

#include <memory>

class TAgent;

struct TAgentDeleter {
    void operator()(TAgent* agent) const;
};

using TAgentPtr = std::unique_ptr<TAgent, TAgentDeleter>;
