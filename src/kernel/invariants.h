#pragma once
// The state the kernel derives and keeps to go faster, checked against a fresh computation from what it is
// derived from: an agent's numbered tasks against a renumbering of its tasks at rest, a moving agent's count
// kept for its last task against the text of its task counts, and the environment's cache of the strongest
// emissions against the lists of the registry. Each check gives what disagrees, or nothing when all agrees.
// In a build with ORLIX_CHECK_INVARIANTS (the sanitizer preset) the scheduler makes them after every cycle.

#include <string>

// Every agent of the scheduler's lists and the environment.
std::string derivedStateFault();
// derivedStateFault, aborting with its text when it finds something.
void checkDerivedState();
