/*
 * Brings the globals of the core to their start state, and runs single cycles without a display.
 * startUp prepares a fresh process, and resetWorld clears a used one so that another world can be
 * built; both empty the nest through the same helper.
 */
#include "experiments/startup.h"

#include <exception>
#include <new>

#include "display/displaymanager.h"
#include "experiments/expmanager.h"
#include "experiments/nestfile.h"
#include "kernel/agentkinds.h"
#include "kernel/environment.h"
#include "kernel/expressions.h"
#include "kernel/nestcodes.h"
#include "kernel/scheduler.h"
#include "kernel/simulation.h"
#include "kernel/species.h"
#include "kernel/stimdescriptor.h"
#include "kernel/task.h"
#include "text/errors.h"
#include "text/strutils.h"
#include "text/system.h"

TExpManager* expManager = nullptr;
std::function<void(const std::string&)> historyHook;

namespace {

// Every place free, and so no source.
void emptyNest() {
    for (auto& column : nestCodes) {
        for (int32_t& code : column) code = codeFree;
    }
    // The source lists are derived from the codes, so they are collected again after the codes are
    // cleared.
    collectSources();
}

}  // namespace

uint64_t startUp(const std::string& folder) {
    setProgramDir(folder);
    const uint64_t seed = seedRandomFromClock();
    displayManager = TDisplayManager{};
    createDefaultStimulus();
    emptyNest();
    createPrimitiveNames();
    registerAgentKinds();
    return seed;
}

void resetWorld() {
    // The world goes first: its agents refer to the species' classes.
    simulation.reset();
    // Dying agents ask the scheduler to forget them (TAgent::beforeDestroy), so it goes after the
    // simulation.
    scheduler.reset();
    environment.reset();
    species.reset();
    cycleCount = 0;
    displayManager = TDisplayManager{};
    emptyNest();
    createDefaultStimulus();
    compilingClass = nullptr;
    currentAgent = nullptr;
    expManager = nullptr;
    historyHook = nullptr;
}

void headlessStep() {
    try {
        simulation->step();
    } catch (const EInOutError&) {
        throw;
    } catch (const std::bad_alloc&) {
        // bad_alloc is itself a std::exception, so it must be caught before the general handler,
        // which would swallow it.
        throw;
    } catch (const std::exception& error) {
        debugLog(std::string("Run: the cycle was cut short: ") + error.what());
    }
}
