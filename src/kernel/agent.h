#pragma once
// TAgent: the base of every individual of the colony. An agent is made from a class of the species, stands on
// one place, emits its external stimuli there, and each cycle perceives, lets the stimuli activate its tasks,
// chooses a task by threshold and runs one primitive of it. The kinds of agents derive from it and override
// its virtual operations.
//
// Ownership: the agent owns its stimuli, its perceived copies, its variables and its tasks. The agent itself is
// owned through a TAgentPtr by its place, its carrier, the scheduler (dead, until the purge) or the code that
// has just created it; setPlace and takeOutOfWorld are where that ownership moves.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "kernel/agentptr.h"
#include "kernel/cachelines.h"
#include "kernel/smallvector.h"
#include "kernel/stimulus.h"
#include "kernel/task.h"
#include "kernel/variables.h"
#include "text/dictionary.h"
#include "text/strutils.h"

class TAgentsPlace;
class TClassDescriptor;
class TPlace;
class TPrimitive;
class TTextReader;
class TTextWriter;
struct TEditionState;

using TStimulusRefs = std::vector<TStimulus*>;  // refers to stimuli owned elsewhere
using TAgentRefs = std::vector<TAgent*>;        // refers to agents owned elsewhere

// What an agent emits when it enters a place: its own stimuli, or copies that the answer owns and that the
// place destroys after emitting them.
struct TEmission {
    const TStimulusList* own = nullptr;  // the agent's own stimuli (not copies), or none
    TStimulusList copies;                // used when `own` is none
    const TStimulusList& stimuli() const { return own != nullptr ? *own : copies; }
};

// The longest task name kept in lastTaskName and previousTaskName.
constexpr std::size_t maxTaskNameLength = 30;

// An agent's object starts a cache line. What every cycle reads, also while the agent waits, lies in its first
// two lines (cycleBytes: the fields below and the variables) and in the line after TAgent's own fields, where
// the kinds put their first fields; what an acting agent reads besides, in the lines up to actBytes, and the
// fields of task switches, files and rarer operations after them. The agent's first tasks are built at the end
// of TAgent's fields, each starting a line. The constructor checks all this (static_assert).
class alignas(cacheLine) TAgent {
public:
    // Creation, in this order: no place; the class's variables and stimuli in key order; activation 1.0; then,
    // once the constructors of the kinds have run, initialize(): buildTasks, no current task, both task names
    // "default", no wait, chooseDrawOffset. Create agents with makeAgent<T>(...), which runs both.
    explicit TAgent(TClassDescriptor* classDescriptor);
    virtual ~TAgent();
    TAgent(const TAgent&) = delete;
    TAgent& operator=(const TAgent&) = delete;

    TTask* currentTask = nullptr;   // the task being run (out of `tasks`), or none
    TAgentsPlace* place = nullptr;  // none while carried, before placing and after leaving the world
    uint16_t wait = 0;              // cycles without perception and tasks
    bool secondEdition = false;     // made from a class of a species of the language's second edition

private:
    bool unborn = false;
    // variableKeysNumber's number, and (keysStamp) the contents stamp of `variables` it was taken for.
    int32_t keysNumber = -1;
    // The agent's variables side by side, for the update of every cycle: in the agent's own object when the
    // class has few (so that they arrive with it), else in a spill block. `variables` refers to them.
    static constexpr std::size_t variablesInAgent = 5;
    TSmallVector<TVariable, variablesInAgent> variableItems;
    // The name number of the agent's first external stimulus as created (-1 for none): where its emission lies
    // in the registry, asked for ahead of a step (a hint only).
    int32_t emittedNameHint = -1;
    uint64_t keysStamp = 0;

public:
    int32_t drawX = 0;
    int32_t drawY = 0;
    TStimulusList externalStimuli;            // emitted at the place, in the class's stimulus order
    // The stimuli perceived by the agent itself only: in the agent's own object when the class has few (every
    // class holds "default" besides its own), else in a spill block. Built once, with the agent.
    static constexpr std::size_t internalInAgent = 3;
    TSmallVector<TStimulus, internalInAgent> internalStimuli;
    TPerceivedCopies lastPerceived;           // the copies perceived at the place in the last perception
    TDictionary<TVariable> variables;         // one variable per variable descriptor of the class

    // The number of the agent's sequence of variable keys, as spelled: the agents whose keys are spelled
    // alike, in the same order, share it, so a name has one index among the variables of them all. -1 once
    // `variables` was changed after the agent's creation; while it is not, variables.objectAt(i) is
    // variableAt(i).
    int32_t variableKeysNumber() const { return variables.contentStamp() == keysStamp ? keysNumber : -1; }
    TVariable* variableAt(int index) { return variableItems.data() + index; }

    std::optional<TDictionary<TTask>> tasks;  // the tasks at rest (not the current one); none for passive agents
    TClassDescriptor* classDescriptor = nullptr;
    double activationLevel = 1.0;             // the activation the current task was started with

    // The moving agent that carries this one, or none. The carrier owns it in its carried list.
    TAgent* carrier = nullptr;

private:
    // The tasks at rest in key order with the numbers of their names: in the agent's own object for a few.
    using TNumberedTask = std::pair<int32_t, TTask*>;
    TSmallVector<TNumberedTask, 4> numberedTasks;
    uint64_t numberedStamp = 0;                             // the contents of `tasks` they were taken from
    uint64_t numberedMask = 0;                              // bit n: a task of name number n below 64

    // The fields above are what an acting agent reads (actBytes); those below, what a task switch, the files
    // and the rarer operations read.
public:
    std::string lastTaskName = "default";
    std::string previousTaskName = "default";

private:
    // The task last taken from `tasks` by takeFromRest, the place it left and the contents it left behind.
    TTask* restTask = nullptr;
    int32_t restIndex = 0;
    uint64_t restStamp = 0;

public:
    // What the language's second edition keeps for an agent beyond the first edition's fields; none for an agent of a
    // first-edition species.
    std::unique_ptr<TEditionState> editionState;

    // The record counts and position read by readAttributes, used by readSubrecords and by readAgentRecord.
    int32_t readX = 0;
    int32_t readY = 0;
    int32_t readVarCount = 0;
    int32_t readTaskCount = 0;
    bool readPlaceInWorld = false;

    // --- virtual operations, in slot order ---
    virtual void buildTasks();
    virtual void chooseDrawOffset();
    virtual bool isReproductive() const { return false; }
    virtual std::string imageName() const { return typeName(); }
    virtual int32_t imageIndex() const { return 1; }
    virtual bool isActive() const { return true; }
    virtual int32_t index() const { return 0; }
    virtual TEmission emittedStimuli();
    virtual bool isBrood() const { return false; }
    virtual const TStimulusList& stimuliToWithdraw() { return externalStimuli; }
    virtual void lowerStimulus(const std::string& name);
    virtual void live();
    virtual void act();
    virtual void executePrimitive(TPrimitive& primitive, int32_t& mark, int successAdvance, int failureAdvance) = 0;
    // Leaves the old place (taking the ownership back from it) and enters the new one (handing the ownership to
    // it). An agent that stands on no place must be given its ownership in `self`. Returns the ownership when the
    // agent ends up on no place (none given, or a place that refuses agents).
    virtual TAgentPtr setPlace(TPlace* newPlace, TAgentPtr self = {});
    virtual void draw();
    virtual void writeRecord(TTextWriter& file);
    virtual void writeTasks(TTextWriter& file);
    virtual void writeVariables(TTextWriter& file);
    virtual void writeAttributes(TTextWriter& file);
    virtual void readAttributes(const TStringList& tokens, bool placeInWorld);
    virtual void readSubrecords(TTextReader& file, bool placeInWorld);

    // --- operations the kinds of agents add for the core ---
    // Called by the deleter just before the agent is deleted: an active agent announces its death, and the agent
    // leaves every list of the scheduler. Kinds that own other agents destroy them first.
    virtual void beforeDestroy();
    // True for a living agent that has died.
    virtual bool isDead() const { return false; }
    // True for moving agents and the kinds derived from them.
    virtual bool isMoving() const { return false; }
    // A carrier hands back the ownership of an agent it carries (and forgets it); others carry nothing.
    virtual TAgentPtr releaseCarried(TAgent& agent);
    // What the agent derived to go faster and no longer agrees with what it was derived from; nothing when
    // all agrees (invariants.h).
    virtual std::string derivedStateFault() const;

    // --- non-virtual operations ---
    // The one path out of the world: the agent leaves its place or its carrier, and the caller gets the
    // ownership (none when the agent stood nowhere; its owner then is the caller already). A dead agent
    // taken out of the world is handed to the scheduler's keepDead until the purge.
    TAgentPtr takeOutOfWorld();
    const std::string& className() const;
    const std::string& typeName() const;
    // The intensity of the first perceived copy of that name (exact, with case); 0 when none.
    float perceivedValue(const std::string& name) const;
    // The same for a name whose number (stimulusNameId) is given: only the copies of that number are compared.
    float perceivedValue(const std::string& name, int32_t nameId) const;
    float currentActivity() const;
    std::string currentTaskName() const;
    void setWait(int32_t n) { wait = static_cast<uint16_t>(n); }
    std::string takeLastTaskName();
    std::string takePreviousTaskName();
    void updateVariables();
    // A perception and the stimuli applied to the tasks, as the cycle's act (actNow) does them in one pass;
    // not virtual, since the act does not call them. perceive returns the stimuli of this perception (the
    // agent keeps the list until its next perception).
    const TStimulusRefs& perceive();
    void applyStimuli(const TStimulusRefs& stimuli);
    TTask* selectTask();
    TTask* continueTask();
    void runTask(TTask* task);
    void endTask();
    void selectAndRun();
    void runPrimitive(TPrimitive& primitive, int32_t& mark);
    void makeCurrent(const std::string& name);
    // The task of that name, resting or current; none when the agent has none.
    TTask* taskNamed(const std::string& name) const;

    // The last steps of creation, which reach the overrides of the kind: run once, by makeAgent.
    void initialize();

    // --- the second edition (secondedition.cpp) ---
    // A cycle of the agent's life: its variables, what its place holds for its memory, its act, then the learning
    // of its thresholds.
    void liveSecondEdition();
    // The act without a wait: perception, stimuli and marks applied to the tasks, then selection (tasks that
    // respond by chance draw) or continuation (a task that quits by chance draws), and the task run.
    void actSecondEdition();
    // The second edition's primitives ("add", "choose", "deposit", "set").
    void executeSecondEdition(TPrimitive& primitive, int32_t& mark, int successAdvance, int failureAdvance);
    // The line "exact {...}" that holds the agent's reals exactly, and its reading.
    void writeExactState(TTextWriter& file);
    void readExactState(const TStringList& tokens);
    // Whether the agent's place holds an agent of the type other than this one.
    bool meetsType(const std::string& type) const;

private:
    std::vector<std::unique_ptr<TTask>> ownedTasks;  // the agent's tasks, resting or current, beyond taskRoom's
    std::vector<TTask*> candidateBuffer;             // selectTask's candidates when there are many tasks
    TStimulusRefs perceivedRefs;                     // what perceive returns, kept for the same reason
    // Perception into lastPerceived, and the application of one stimulus to the task named after it.
    void perceiveCopies();
    void numberTasks() {
        if (numberedStamp != tasks->contentStamp()) renumberTasks();
    }
    void renumberTasks();
    void takeNumberedMask();
    // removeKey and atKeyPut of a task switch on `tasks` (the key being the task's name), without their
    // searches when the place is known: the task's entry in the numbered tasks when they were taken from the
    // contents as they stand, and the place a task left when it goes back into the contents it left. The
    // numbered tasks follow the change.
    void takeFromRest(TTask* task);
    void putToRest(TTask* task);
    void applyToTask(TStimulus& stimulus);
    // The selection of selectTask; with `byChance`, a task that responds by chance draws whether it is triggered.
    template <bool byChance>
    TTask* selectTaskWith();
    TTask* continueSecondEdition();
    void applyMarks();
    void learnThresholds();
    void rememberPlace();
    void drawStartingThresholds();
    // The plain path's: the task of the stimulus's name looked up in `tasks`, and the selection over them.
    void applyToTaskByName(TStimulus& stimulus);
    template <bool byChance>
    TTask* selectTaskPlainly();
    // endTask once the current task is back in `tasks`: it learns and finishes, and none is current.
    void finishCurrent();
    friend void discardUnborn(TAgentPtr agent);

protected:
    // A cycle of the agent's wait, when it waits: true then, and there is nothing more to its act.
    bool waitsThisCycle() {
        if (wait == 0) return false;
        --wait;
        return true;
    }
    // The act of an agent that does not wait: it perceives, applies the stimuli to its tasks, and selects and
    // runs a task.
    void actNow();

public:
    // The bytes at the start of the object that every cycle reads.
    static constexpr std::size_t cycleBytes = 2 * cacheLine;
    // The bytes at the start of the object that an acting agent reads (its perception, its stimuli, the
    // numbering and the selection of its tasks).
    static constexpr std::size_t actBytes = 13 * cacheLine;
    // The room of the agent's first tasks (the last of TAgent's fields), where they come with the agent's object.
    static constexpr std::size_t tasksInAgent = 4;
    const std::byte* taskRoomStart() const { return taskRoom; }
    int32_t emittedName() const { return emittedNameHint; }

private:
    std::size_t tasksInRoom = 0;  // the tasks built in the room, destroyed with the agent
    alignas(TTask) std::byte taskRoom[tasksInAgent * sizeof(TTask)];
};

// Creates an agent of kind T and completes its creation.
template <class T, class... Args>
TAgentPtr makeAgent(Args&&... args) {
    TAgentPtr agent(new T(std::forward<Args>(args)...));
    agent->initialize();
    return agent;
}

// Destroys an agent that never entered the world (refused by its place, or read without a position) without
// announcing a death that no birth preceded.
void discardUnborn(TAgentPtr agent);

// Reads one agent record whose header line (with its token list) has just been read from `file`: the agent's
// readAttributes, then the agent enters the world as the record says (placeAgent when placeInWorld and x is not
// 0, only the scheduler's addNewAgent when x is not 0 and placeInWorld is false), then its readSubrecords.
// Returns the ownership when no place took the agent (x 0, placeInWorld false, or a position the world refuses):
// the caller then keeps it (a carrier its cargo) or discards it. A value out of range in the record is an
// EInOutError naming the file, the line and the value.
TAgentPtr readAgentRecord(TAgentPtr agent, const TStringList& tokens, TTextReader& file, bool placeInWorld);

// Thrown by readAttributes for a value out of its range; readAgentRecord turns it into an EInOutError.
class ERecordValue : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// "wait 70000 is outside 0..65535"
[[noreturn]] void refuseRecordValue(const std::string& key, int64_t value, int64_t low, int64_t high);
