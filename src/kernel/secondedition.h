#pragma once
// The species language's second edition: what a species that asks for it ("edition 2" in its species record)
// may say beyond the first edition, and the rules an agent of such a species follows. docs/language.md states
// each of them, with the order in which a cycle draws from the shared generator.
//
// - chance in expressions: "random[]" and "randomint[n]" (expressions.h);
// - a task's response by chance (steepness n: it starts with the chance s^n / (s^n + threshold^n)) and its
//   quitting by chance (quit p), checked by respondsNow and quitsNow;
// - thresholds that fall by "fall" per cycle while the task runs and rise by "rise" while it does not, within
//   "minthreshold" and "maxthreshold", and starting thresholds drawn per agent within "spread" above the class's;
// - marks on the nest (marks.h), deposited by "deposit(NAME AMOUNT)", read by "mark[NAME]" and by the task named
//   after the mark, followed by "choose(NAME K N)";
// - "count[type]", "count[type,steps]" and "memory[type]" (with the class key "memory M");
// - "set(NAME EXPRESSION)" and "add(NAME EXPRESSION)".

#include <cstdint>
#include <string>
#include <vector>

#include "text/strutils.h"

class TClassDescriptor;
class TSpecies;
class TTask;
class TTextReader;
class TTextWriter;

// The edition a species asks for; a species without the key is of the first.
constexpr int32_t firstEdition = 1;
constexpr int32_t secondEditionNumber = 2;

// What an agent of a second-edition species keeps besides the first edition's fields.
struct TEditionState {
    // Per remembered type of the class (TClassDescriptor::rememberedTypes): bit i set when the agent met the type
    // on its place i cycles ago (bit 0: this cycle).
    std::vector<uint64_t> memory;
};

// The longest memory a class may keep, in cycles.
constexpr int32_t maxMemoryLength = 64;

// A uniform real in [0, 1) from the shared generator: one draw of randomInt(2^24), divided by 2^24.
float randomUnit();

// Whether a task at rest starts in this cycle: by chance (one draw) for a task that responds by chance, else when
// its activation exceeds its threshold.
bool respondsNow(const TTask& task);
// Whether the current task quits in this cycle: one draw for a task that quits by chance.
bool quitsNow(const TTask& task);
// The chance with which a task of activation s > 0 responds: 1 / (1 + (threshold / s)^n), that is
// s^n / (s^n + threshold^n); 1 when the threshold is not above 0.
double responseChance(float activation, float threshold, float steepness);

// The keys, terms and primitives that belong to the second edition, as a reader of a first-edition species meets
// them: the first one in a record's tokens, or "" when there is none.
std::string secondEditionTaskKey(const TStringList& tokens);
std::string secondEditionClassKey(const TStringList& tokens);
// The remembered types of the class and the flag of its agents, after the species was compiled.
void prepareSecondEdition(TClassDescriptor& classDescriptor, bool secondEdition);
// The marks of the run: a layer for each mark the species declares, on the simulation's nest; none for a species
// of the first edition or without a simulation.
void prepareMarks();

// The records that follow the agents in an experiment file of a second-edition species: the marks, then the state
// of the generator ("random {...}"); and their reading, which refuses them for a first-edition species.
void writeEditionRecords(TTextWriter& file);
void readEditionRecords(TTextReader& file);
