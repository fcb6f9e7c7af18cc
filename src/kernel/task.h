#pragma once
// Tasks and primitives: a task is a sequence of primitive actions triggered by the stimulus of the
// same name; a primitive is one action with up to ten arguments.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kernel/cachelines.h"
#include "kernel/stimulus.h"
#include "text/strutils.h"

class TAgent;
class TStimulus;
class TTextWriter;

constexpr int maxPrimitiveArguments = 10;
using TPrimArgs = std::array<std::string, maxPrimitiveArguments>;

// The eleven primitive names in ascending order without regard to case; a primitive's kind is its
// position here. Built by createPrimitiveNames() at start-up.
extern TStringList primitiveNames;
void createPrimitiveNames();
// The primitives of the language's second edition, in ascending order: their kinds follow the first edition's
// eleven ("add" is 11).
const TStringList& secondEditionPrimitiveNames();
constexpr uint8_t firstSecondEditionKind = 11;
// The kind of a primitive name (without regard to case): its position in primitiveNames, or the position of a
// second-edition name after them; -1 for neither.
int primitiveIndex(const std::string& name);
// The canonical name of a kind; "" for none.
std::string primitiveNameOf(uint8_t kind);

class TArithTree;

// A primitive starts a cache line, and what a step reads (the kind, the signs and the name numbers of the
// arguments) comes before the argument texts (checked by parsePrimitive's static_asserts).
class alignas(cacheLine) TPrimitive {
public:
    uint8_t kind = 0;
    bool isRepeat = false;
    uint8_t argCount = 0;
    std::array<int32_t, maxPrimitiveArguments> signs{};  // +1, or -1 for an argument written "-name"

private:
    mutable std::array<int32_t, maxPrimitiveArguments> argumentNumbers = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

public:
    TPrimArgs args;  // without their sign characters; set by parsePrimitive
    // "set" and "add": the expression of the second argument (args[1], its text without blanks); none otherwise.
    std::shared_ptr<const TArithTree> expression;

    // Reads "name(arg -arg ...)". An unknown name or an eleventh argument is an EInOutError (without
    // file and line: the reader that knows them adds them) naming the text.
    void parsePrimitive(const std::string& text);
    // "follow(a -b)": the canonical name, then the arguments.
    std::string primitiveText() const;
    // "a -b": the arguments alone.
    std::string argumentsText() const;
    // The stimulus name number (stimulusNameId) of argument i, taken at its first use after parsePrimitive.
    int32_t argumentNameId(std::size_t i) const {
        if (argumentNumbers[i] < 0) argumentNumbers[i] = stimulusNameId(args[i]);
        return argumentNumbers[i];
    }
};

// The primitives of a task, in order. A primitive is never changed once read, nor is a list (readPrimitives
// assigns a new one), so the copies of a task share one list: the agents of a class step through the same few
// objects, which stay in the cache, and a copy holds a single pointer to them.
class TPrimitiveList {
public:
    using TItems = std::vector<std::shared_ptr<TPrimitive>>;
    TPrimitiveList();
    std::size_t size() const { return items->size(); }
    bool empty() const { return items->empty(); }
    const std::shared_ptr<TPrimitive>& operator[](std::size_t i) const { return (*items)[i]; }
    TItems::const_iterator begin() const { return items->begin(); }
    TItems::const_iterator end() const { return items->end(); }
    // The same primitives in the same order.
    bool operator==(const TPrimitiveList& other) const { return *items == *other.items; }
    void assign(TItems list) { items = std::make_shared<const TItems>(std::move(list)); }

private:
    std::shared_ptr<const TItems> items;
};

// The second edition's rates of a task (secondedition.h says what each means): the steepness n of the response by
// chance, the chance of quitting in a cycle, the threshold's fall while the task runs and its rise while it does
// not, the bounds of a learning threshold, and the width of the range the starting threshold is drawn from.
struct TEditionRates {
    float steepness = 0.0f;
    float quitChance = 0.0f;
    float thresholdFall = 0.0f;
    float thresholdRise = 0.0f;
    float minThreshold = 0.0f;
    float maxThreshold = 1000.0f;
    float thresholdSpread = 0.0f;
    bool operator==(const TEditionRates&) const = default;
};

// The second edition's rules of a task (TTask::editionRules).
constexpr uint8_t taskRespondsByChance = 1;  // starts with the chance s^n / (s^n + threshold^n)
constexpr uint8_t taskQuits = 2;             // ends by chance in a cycle it runs
constexpr uint8_t taskLearns = 4;            // its threshold falls while it runs and rises while it does not

// A task starts a cache line, and the fields of the cycle (selection, activation, the running task and its
// primitives) come first: each task at rest costs the cycle one line (checked by the constructor's
// static_asserts).
class alignas(cacheLine) TTask {
public:
    TTask(std::string name, float weight, float threshold);
    TTask(const TTask&) = delete;
    TTask& operator=(const TTask&) = delete;

    float activationLevel = 0.0f;
    float threshold;
    float weight;
    float activityLevel = 0.0f;
    int32_t execMark = 0;
    float activityLevelDecrement;  // 1.0, but 0.0 for a task named exactly "default"
    float initialThreshold;
    float weightIncrement = 0.1f;
    float thresholdIncrement = 1.0f;
    float thresholdDecrement = 0.5f;

private:
    mutable int32_t nameNumber = -1;

public:
    // The rules of the second edition the task follows (taskRespondsByChance, taskQuits, taskLearns); 0 for every
    // task of a first-edition species.
    uint8_t editionRules = 0;
    TPrimitiveList primitives;  // shared by the copies of the task
    const std::string name;     // given at creation, never changed
    std::shared_ptr<TPrimitive> stopPrimitive;

    // The second edition's rates, shared by the copies of the task as its primitives are (none: the defaults), so
    // that a task of the first edition is no larger than it was.
    std::shared_ptr<const TEditionRates> rates;
    const TEditionRates& editionRates() const;

    // A new task for an agent or a derived class: the rates and primitives of this one, its current
    // threshold as the initial threshold, at rest.
    std::unique_ptr<TTask> copyTask() const;
    // The same copy, built in `room`: storage aligned and large enough for a task, which the caller destroys.
    TTask* copyTaskInto(void* room) const;
    // activationLevel := the stimulus's current intensity x weight.
    void applyStimulus(TStimulus& stimulus) { activationLevel = stimulus.currentIntensity() * weight; }
    // The stimulus name number (stimulusNameId) of the task's name.
    int32_t nameId() const {
        if (nameNumber < 0) nameNumber = stimulusNameId(name);
        return nameNumber;
    }
    // The name number once nameId has taken it, else -1.
    int32_t nameIdTaken() const { return nameNumber; }
    bool isTriggered() const { return activationLevel > threshold; }
    bool canContinue() const;
    void decayActivity();
    void startTask(TAgent& agent);
    void stepTask(TAgent& agent);
    void finishTask(TAgent& agent);

    // Learning when another task starts: threshold lowered by a tenth of thresholdDecrement (the agent does not ask
    // it of a task that learns continuously).
    void lowerThreshold();
    // Learning when the task ends, started with the agent's activation A: with r = (A - activityLevel) / A,
    // weight += weightIncrement x r and threshold += thresholdIncrement x r. Nothing when A is 0.
    void learnFrom(double activation);

    // The task record: a header line of attributes and a group of primitives ("{}" without them).
    void writeTask(TTextWriter& file, bool withPrimitives) const;
    // The header body; keys without regard to case.
    void readTaskAttributes(const TStringList& tokens);
    // The second group: "do P", "repeat P", "stop P".
    void readPrimitives(const TStringList& tokens);
    // editionRules from the second edition's rates.
    void takeEditionRules();

private:
    // What a copy takes from the original besides its name, weight and threshold.
    void takeRatesAndPrimitives(const TTask& original);
};
