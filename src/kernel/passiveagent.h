#pragma once
// TPassiveAgent: an agent that never acts. The nest's sources (humidity, light, food locations, outside) are
// passive agents: they stand on their place and emit their stimuli there, with no tasks at all.

#include <cstdint>

#include "kernel/agent.h"

class TPassiveAgent : public TAgent {
public:
    explicit TPassiveAgent(TClassDescriptor* classDescriptor);

    // No task dictionary at all.
    void buildTasks() override;
    // Both offsets 0.
    void chooseDrawOffset() override;
    bool isActive() const override { return false; }
    void live() override {}
    // Does nothing; the mark is not changed.
    void executePrimitive(TPrimitive& primitive, int32_t& mark, int successAdvance, int failureAdvance) override;
};
