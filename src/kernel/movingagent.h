#pragma once
// TMovingAgent: the adult that walks the nest. It has a heading among the eight directions, steps from place
// to place, climbs and descends stimulus gradients, picks other agents up and puts them down, and counts the
// cycles it gives to each task. TReproductiveAgent: a moving agent that lays offspring and founds a lineage.
//
// Ownership: a moving agent owns the agents it carries (`carried`); a carried agent has no place and refers
// back to its carrier. Destroying the carrier destroys its cargo first.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/bioagent.h"
#include "kernel/place.h"
#include "kernel/plainpath.h"

// The agent numbers are one byte: 1 to 255. Agents beyond them live with the number 0.
constexpr int32_t maxAgentIndex = 255;

class TMovingAgent : public TBioAgent {
public:
    TMovingAgent(int32_t lineage, TClassDescriptor* classDescriptor);

    // Read every cycle, also while the agent waits: it shares the line after TAgent's own fields with `dead`.
    std::vector<TAgentPtr> carried;    // in the order they were picked up; owned
    uint8_t angle = 0;                 // the heading: a direction, 0 up, then clockwise
    uint8_t agentIndex = 0;            // the agent's number (its `index`)
    TVariable* carryingCapacity = nullptr;

    // --- overrides, in slot order ---
    void chooseDrawOffset() override;
    // The type, and "+" and the first carried agent's type while it carries.
    std::string imageName() const override;
    // One picture per heading: angle + 1.
    int32_t imageIndex() const override { return angle + 1; }
    int32_t index() const override { return agentIndex; }
    // The carried agents lower their stimulus named after the current task, then the agent acts.
    void act() override;
    void executePrimitive(TPrimitive& primitive, int32_t& mark, int successAdvance, int failureAdvance) override;
    // The agent's record, then the complete record of each carried agent.
    void writeRecord(TTextWriter& file) override;
    void writeAttributes(TTextWriter& file) override;
    void readAttributes(const TStringList& tokens, bool placeInWorld) override;
    // The variables and tasks, then the records of the carried agents, which come back into `carried`,
    // placed nowhere and scheduled.
    void readSubrecords(TTextReader& file, bool placeInWorld) override;

    // --- the operations of moving agents, in slot order ---
    // Turns to the neighbouring place, steps onto it, and waits three cycles.
    virtual void moveTo(TAgentsPlace* target, int32_t& mark, int successAdvance, int failureAdvance);
    // The accessible neighbours at angle - 1, angle, angle + 1 that hold no agent of the agent's type.
    virtual TPlaceRefs forwardPlaces();
    // The same for angle + 2 to angle + 6.
    virtual TPlaceRefs otherPlaces();
    // Every accessible neighbour, from angle clockwise.
    virtual TPlaceRefs neighbourPlaces();

    bool isMoving() const override { return true; }
    void beforeDestroy() override;
    TAgentPtr releaseCarried(TAgent& agent) override;
    std::string derivedStateFault() const override;

    // "task=cycles" for each task name.
    const TStringList& taskCounts() const {
        writeCountAhead();
        return taskCountLines;
    }
    void setTaskCounts(TStringList lines);
    void resetTaskCounts() { setTaskCounts({}); }
    // taskCounts[name] + n. The line counted into last, asked again under the same spelling (the usual case of
    // an agent that goes on with its task), takes the sum at once: its count is written plainly, so the sum
    // is too, and is written when the lines are read.
    void countTask(const std::string& taskName, int32_t n) {
        if (mayAddToCounted(n) && sameSpelling(countedName, taskName)) {
            addToCounted(n);
            return;
        }
        countTaskLine(taskName, n);
    }
    // countTask of the current task's name. Its name number, in the task's first line, tells whether it is the
    // name counted into last without reading the name: the numbers are the same for the spellings that differ
    // in case only, which the search of the lines takes for the same name, so the sum goes into the same line.
    void countCurrentTask(int32_t n) {
        if (plainPath) [[unlikely]] {
            countTask(currentTask->name, n);
            return;
        }
        const int32_t nameId = currentTask->nameIdTaken();
        if (nameId >= 0 && nameId == countedNameId && mayAddToCounted(n)) {
            addToCounted(n);
            return;
        }
        countTask(currentTask->name, n);
        if (countedLine != noCountedLine) countedNameId = nameId;
    }
    // The value counted for the task (0 when absent).
    int32_t taskCount(const std::string& taskName) const;
    void waitCycles(int32_t n);
    // The heading towards a neighbouring place (0 for the agent's own place).
    void faceTowards(const TPlace& target);

    // The number of carried agent records announced by "carries" in the record just read.
    int32_t readCarriedCount = 0;

private:
    mutable TStringList taskCountLines;
    // The line countTask counted into last, when its name holds no '=' and its count is written plainly: it
    // stays the first line of that name while only countTask changes the lines (which changes counts after the
    // first '=' and appends lines). Its count is kept here, and written into the line when the lines are read.
    static constexpr std::size_t noCountedLine = SIZE_MAX;
    std::size_t countedLine = noCountedLine;
    std::string countedName;  // the name of that line, as spelled there (read without reaching the line)
    int32_t countedValue = 0;
    int32_t countedNameId = -1;  // the name number of that name, when a current task's count kept the line
    mutable bool countAhead = false;  // countedValue is not yet written into its line
    void writeCountAhead() const;
    // Whether n may be added to the count kept: there is one, and the sum stays plain digits.
    bool mayAddToCounted(int32_t n) const {
        constexpr int32_t largestKept = 999'999'999;
        return countedLine < taskCountLines.size() && n >= 0 && countedValue <= largestKept - n;
    }
    void addToCounted(int32_t n) {
        countedValue += n;
        countAhead = true;
    }
    // countTask in any other case: the task's line is sought.
    void countTaskLine(const std::string& taskName, int32_t n);
    // The fading of the carried agents' stimuli named after the current task, in each act.
    void lowerCarriedStimuli();
    // Keeps the line at `at` as the one counted into last, when its count is plain digits (its first '=' at
    // `length`).
    void keepCounted(std::size_t at, std::size_t length);

protected:
    // The primitives of moving agents.
    void move(int32_t& mark, int successAdvance, int failureAdvance);
    void follow(const TPrimitive& primitive, int32_t& mark, int successAdvance, int failureAdvance);
    void carry(const std::string& stimulusName, int32_t& mark, int successAdvance, int failureAdvance);
    void carryOne(const std::string& stimulusName, int32_t& mark, int successAdvance, int failureAdvance);
    void putDown(int32_t& mark, int successAdvance, int failureAdvance);

    // The random step of "move" (no failure).
    void randomStep(int32_t& mark, int successAdvance, int failureAdvance);
    // Whether "follow" of these names may wander when no neighbour is better.
    bool mayWander(const TPrimitive& primitive) const;
    // The score of "follow" at a place: the signed sum of the strengths of its names.
    float followScore(const TPrimitive& primitive, TAgentsPlace* at) const;
    // Picks the agent up: it leaves its place and joins `carried`.
    void pickUp(TAgent& agent);

private:
    TPlaceRefs placesAt(const int offsets[], int count, bool freeOfOwnType) const;
};

class TReproductiveAgent : public TMovingAgent {
public:
    // Starts a new lineage; `number` is the lineage it came from.
    TReproductiveAgent(int32_t number, TClassDescriptor* classDescriptor);

    int32_t mother = 0;
    TVariable* reproducingInterval = nullptr;

    bool isReproductive() const override { return true; }
    void executePrimitive(TPrimitive& primitive, int32_t& mark, int successAdvance, int failureAdvance) override;
    void writeAttributes(TTextWriter& file) override;
    void readAttributes(const TStringList& tokens, bool placeInWorld) override;

    // An offspring of the class's "gives" class on the agent's place; reproducingInterval to its maximum.
    virtual void reproduce(int32_t& mark, int successAdvance, int failureAdvance);
};
