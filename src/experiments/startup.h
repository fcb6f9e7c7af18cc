#pragma once
// The start-up of the core and the return of every global to its start state.

#include <cstdint>
#include <functional>
#include <string>

class TExpManager;

// The experiment manager of the experiment being run (the launcher's, or the headless runner's); not owned.
// The "Saving data" hook reaches the manager through the scheduler's table.
extern TExpManager* expManager;
// A procedure any part may call to log a qualitative event of the colony in the history file of the run;
// set by the experiment manager when it registers its saving hook, empty until then.
extern std::function<void(const std::string&)> historyHook;

// The start-up of the core, in this order: programDir set to `folder` and debug.txt emptied; the random
// generator seeded from the clock; the display manager with every field zero; the default stimulus; empty
// source lists (nestCodes all zero); the primitive names; the kinds of agents that createAgent makes.
// Returns the clock seed, so that a run can be repeated.
uint64_t startUp(const std::string& folder);

// Brings every global back to its start state: the simulation (with its places, agents, scheduler and
// environment), the species, the cycle count, the display manager, the nest codes and source lists, the
// default stimulus, the compiling class and current agent, expManager and historyHook. A test can then build
// another world in the same process with nothing left over from the first. programDir, the random generator
// and the installed sinks stay.
void resetWorld();

// One cycle of a headless run: an input/output error or memory running out ends the run (it propagates); any
// other error cuts the cycle short, as the run loop does, and is noted in debug.txt.
void headlessStep();
