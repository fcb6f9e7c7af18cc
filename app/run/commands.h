#pragma once
// The commands of orlix-run. Each command is one entry of the table: its name, its operands, a line of
// help and the function that runs it. A command returns the exit status (0 on success); an EInOutError
// that escapes it is printed by main and gives the status 1.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "arguments.h"

struct TCommand {
    std::string name;
    std::string operands;  // "FILE", as shown in the usage text
    std::string summary;
    int minOperands;
    int maxOperands;
    std::function<int(const TArguments&)> run;
};

const std::vector<TCommand>& commandTable();
const TCommand* findCommand(const std::string& name);
std::string usageText();

// The program folder of the run (--home DIR, else the folder of orlix-run or the user's own, filled first;
// see openProgramFolder) and the core's start-up:
// the emptied debug log, the random generator and the species language's globals. Returns the clock seed.
uint64_t startCore(const TArguments& arguments);

// --- stopping and failing (stopping.cpp) ---
// SIGINT and SIGTERM stop an experiment command after the cycle under way: the handler only notes the signal,
// which the run loop reads. When the cycle (or the loading) under way has not ended a second later, or a second
// signal comes, the process stops at once, removing the temporary file of a write under way: the run then fails
// with the status 1 (128 + the signal for a second signal). Every data line is written whole at once, so the
// files stay whole either way.
void deferStopSignals();
// The signal noted (SIGINT or SIGTERM); 0 when none has come.
int stopSignal();
// The run has left its loop: a signal no longer starts the second's wait (a second signal still stops at once).
void settleStop();
// What the runner is doing, for the message of memory running out: "out of memory while " + activity.
void setActivity(std::string activity);
const std::string& activity();
// Standard input, output or error closed when the runner starts: a file opened later would take its number and
// receive what is meant for the terminal, so each gets a descriptor that no write goes through.
void guardStandardDescriptors();

// orlix-run species FILE: reads FILE into a species made from the kernel and writes it to standard output.
int speciesCommand(const TArguments& arguments);
// orlix-run nest FILE: reads the nest file FILE and writes its nest section to standard output.
int nestCommand(const TArguments& arguments);
// orlix-run create NAME --species FILE --nest FILE --agent CLASS@X,Y ...: creates the experiment and runs it.
int createCommand(const TArguments& arguments);
// orlix-run load NAME [--file FILE]: loads an experiment file of the experiment and runs it.
int loadCommand(const TArguments& arguments);
// orlix-run demo: the bundled experiment "demo", started afresh.
int demoCommand(const TArguments& arguments);
