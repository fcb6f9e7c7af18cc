/*
 * Sets the flag that `plainPath` readers test and installs or removes the matching perception
 * engine; a start-up initialiser makes the first call with the build's choice.
 */
#include "kernel/plainpath.h"

#include <limits>

#include "kernel/plainperception.h"
#include "kernel/simulation.h"

#ifndef ORLIX_PLAIN_PATH
#define ORLIX_PLAIN_PATH 0
#endif

bool plainPath = false;

namespace {

TPlainPerception perception;

// The build's choice, made before main.
const bool chosenAtStart = (setPlainPath(ORLIX_PLAIN_PATH != 0), true);

}  // namespace

void setPlainPath(bool on) {
    static_cast<void>(chosenAtStart);
    plainPath = on;
    TEnvironment::setPerceptionEngine(on ? &perception : nullptr);
    if (environment) environment->strongestCycle = std::numeric_limits<int32_t>::min();
}
