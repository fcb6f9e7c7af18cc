#pragma once
// What every fuzz target shares: a program folder of the process's own (a copy of data/), the core's
// start-up with silent message boxes, and the return to a clean world after each input.

#include <cstddef>
#include <cstdint>
#include <string>

// Once per process: the program folder, the core's start-up, silent warnings and confirmations.
void fuzzStartUp();
// The program folder of this process, with its trailing "/".
const std::string& fuzzHome();
// The input as text.
std::string inputText(const uint8_t* data, size_t size);
// Writes the bytes to `relative` in the program folder (its folders are made) and gives the full path.
std::string writeHomeFile(const std::string& relative, const std::string& bytes);
// After each input: every global back to its start state, the same random sequence for the next input,
// and the debug log emptied now and then so that it cannot fill the disk.
void fuzzEndInput();

// Loads `bytes` as the experiment file EXP/fuzz/input.exp (and as its seed.exp) the way the runner does,
// with every file saved at every cycle and runs of two cycles, then runs `cycles` cycles. An input/output
// error ends the input; any other exception escapes as a finding.
void loadAndRunExperiment(const std::string& bytes, int cycles);
