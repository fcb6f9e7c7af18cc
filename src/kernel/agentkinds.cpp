/*
 * Binds kind names to factory lambdas, so that an agent can be built from a class descriptor and
 * one number without the caller knowing its C++ type. The number's meaning depends on the kind:
 * TBroodAgent takes it as its lineage.
 */
#include "kernel/agentkinds.h"

#include "kernel/bioagent.h"
#include "kernel/movingagent.h"
#include "kernel/passiveagent.h"
#include "kernel/species.h"

void registerAgentKinds() {
    registerAgentKind("TMovingAgent", [](TClassDescriptor& classDescriptor, int32_t n) {
        return makeAgent<TMovingAgent>(n, &classDescriptor);
    });
    registerAgentKind("TReproductiveAgent", [](TClassDescriptor& classDescriptor, int32_t n) {
        return makeAgent<TReproductiveAgent>(n, &classDescriptor);
    });
    registerAgentKind("TBroodAgent", [](TClassDescriptor& classDescriptor, int32_t n) {
        return makeAgent<TBroodAgent>(n, &classDescriptor);
    });
    // This kind has no use for the number, so it is dropped.
    registerAgentKind("TPassiveAgent", [](TClassDescriptor& classDescriptor, int32_t /*n*/) {
        return makeAgent<TPassiveAgent>(&classDescriptor);
    });
    registerAgentKind("TFood", [](TClassDescriptor& classDescriptor, int32_t n) {
        return makeAgent<TFood>(&classDescriptor, static_cast<float>(n));
    });
}
