/*
 * Gives passive agents their empty behaviour: the task dictionary is dropped, drawing offsets are
 * zeroed, and primitives have no effect.
 */
#include "kernel/passiveagent.h"

TPassiveAgent::TPassiveAgent(TClassDescriptor* classDescriptor) : TAgent(classDescriptor) {}

void TPassiveAgent::buildTasks() { tasks.reset(); }

void TPassiveAgent::chooseDrawOffset() {
    drawX = 0;
    drawY = 0;
}

void TPassiveAgent::executePrimitive(TPrimitive& /*primitive*/, int32_t& /*mark*/, int /*successAdvance*/,
                                     int /*failureAdvance*/) {}
