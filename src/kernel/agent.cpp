#include "kernel/agent.h"

#include <algorithm>
#include <array>
#include <new>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "display/displaymanager.h"
#include "display/images.h"
#include "kernel/environment.h"
#include "kernel/events.h"
#include "kernel/place.h"
#include "kernel/plainpath.h"
#include "kernel/scheduler.h"
#include "kernel/secondedition.h"
#include "kernel/simulation.h"
#include "kernel/species.h"
#include "kernel/stimdescriptor.h"
#include "kernel/task.h"
#include "kernel/variables.h"
#include "text/errors.h"
#include "text/system.h"
#include "text/textfile.h"

void TAgentDeleter::operator()(TAgent* agent) const {
    agent->beforeDestroy();
    delete agent;
}

// ------------------------------------------------------------------------------------------------- creation

namespace {

// The number of a sequence of variable keys, as spelled; numbers are given for the life of the program. An
// agent's keys are those of its class's variables at its creation, so the number is also kept by the
// contents stamp of the class's variables (no two contents ever share a stamp).
int32_t keySequenceNumber(const TDictionary<TVariable>& keys, uint64_t classStamp) {
    static std::unordered_map<uint64_t, int32_t> byClassStamp;
    static std::unordered_map<std::string, int32_t> bySpelling;
    auto known = byClassStamp.find(classStamp);
    if (known != byClassStamp.end()) return known->second;
    std::string spelled;  // each key after its length, so that no two sequences read alike
    for (const auto& [key, variable] : keys) {
        spelled += std::to_string(key.size());
        spelled += ':';
        spelled += key;
    }
    auto [entry, added] = bySpelling.try_emplace(std::move(spelled), static_cast<int32_t>(bySpelling.size()));
    byClassStamp.emplace(classStamp, entry->second);
    return entry->second;
}

}  // namespace

TAgent::TAgent(TClassDescriptor* classDescriptor) : classDescriptor(classDescriptor) {
    secondEdition = classDescriptor != nullptr && classDescriptor->secondEdition;
    // The layout the scheduler's prefetches rely on (agent.h).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    static_assert(alignof(TAgent) == cacheLine);
    static_assert(offsetof(TAgent, currentTask) + sizeof(currentTask) <= cycleBytes);
    static_assert(offsetof(TAgent, place) + sizeof(place) <= cycleBytes);
    static_assert(offsetof(TAgent, wait) + sizeof(wait) <= cycleBytes);
    static_assert(offsetof(TAgent, variableItems) + decltype(variableItems)::inlineEnd() <= cycleBytes);
    static_assert(offsetof(TAgent, internalStimuli) + decltype(internalStimuli)::inlineEnd() <= actBytes);
    static_assert(offsetof(TAgent, lastPerceived) + decltype(lastPerceived)::inlineEnd() <= actBytes);
    static_assert(offsetof(TAgent, variables) + sizeof(variables) <= actBytes);
    static_assert(offsetof(TAgent, tasks) + sizeof(tasks) <= actBytes);
    static_assert(offsetof(TAgent, carrier) + sizeof(carrier) <= actBytes);
    static_assert(offsetof(TAgent, numberedTasks) + decltype(numberedTasks)::inlineEnd() <= actBytes);
    static_assert(offsetof(TAgent, numberedMask) + sizeof(numberedMask) <= actBytes);
    static_assert(offsetof(TAgent, taskRoom) + sizeof(taskRoom) == sizeof(TAgent));
    static_assert(offsetof(TAgent, taskRoom) % cacheLine == 0 && sizeof(TTask) % cacheLine == 0);
#pragma GCC diagnostic pop
    if (classDescriptor == nullptr) {
        keysNumber = keySequenceNumber(variables, 0);
        keysStamp = variables.contentStamp();
        return;
    }
    variableItems.reserve(static_cast<std::size_t>(classDescriptor->variables.count()));
    for (const auto& [key, descriptor] : classDescriptor->variables) variables.atKeyPut(key, &variableItems.emplace_back(descriptor));
    keysNumber = keySequenceNumber(variables, classDescriptor->variables.contentStamp());
    keysStamp = variables.contentStamp();
    std::size_t internal = 0;
    for (const auto& [key, descriptor] : classDescriptor->stimuli) internal += descriptor->internal ? 1 : 0;
    internalStimuli.reserve(internal);
    for (const auto& [key, descriptor] : classDescriptor->stimuli) {
        if (descriptor->internal) {
            internalStimuli.emplace_back(descriptor, true, this);
            continue;
        }
        if (externalStimuli.empty()) emittedNameHint = descriptor->nameId();
        externalStimuli.push_back(std::make_unique<TStimulus>(descriptor, true, this));
    }
    activationLevel = 1.0;
}

TAgent::~TAgent() {
    for (std::size_t i = 0; i < tasksInRoom; ++i) std::launder(reinterpret_cast<TTask*>(taskRoom + i * sizeof(TTask)))->~TTask();
}

void TAgent::initialize() {
    buildTasks();
    currentTask = nullptr;
    lastTaskName = "default";
    previousTaskName = "default";
    wait = 0;
    chooseDrawOffset();
}

void TAgent::buildTasks() {
    tasks.emplace();
    if (classDescriptor == nullptr) return;
    // Tasks built before (when tasks are built again) live on with the agent, as the current one may be among them.
    for (const auto& [key, task] : classDescriptor->tasks) {
        TTask* copy = nullptr;
        if (tasksInRoom < tasksInAgent) {
            copy = task->copyTaskInto(taskRoom + tasksInRoom * sizeof(TTask));
            ++tasksInRoom;
        } else {
            ownedTasks.push_back(task->copyTask());
            copy = ownedTasks.back().get();
        }
        tasks->atKeyPut(copy->name, copy);
    }
    if (secondEdition) [[unlikely]]
        drawStartingThresholds();
}

void TAgent::chooseDrawOffset() {
    drawX = 0;
    drawY = 0;
    if (!species || !species->images) return;
    auto [w, h] = TImagesDescriptor::visibleSize(species->images->pictureOf(imageName(), imageIndex()));
    int32_t cell = displayManager.cellSize;
    // A picture as large as the cell or larger has no room to move: it stands at the cell's corner.
    if (cell - w > 0) drawX = randomInt(cell - w);
    if (cell - h > 0) drawY = randomInt(cell - h);
}

// -------------------------------------------------------------------------------------------- destruction

void TAgent::beforeDestroy() {
    if (isActive() && !unborn) simulationEvents().agentDied(*this);
    if (scheduler) scheduler->forget(this);
}

void discardUnborn(TAgentPtr agent) {
    if (!agent) return;
    agent->unborn = true;
    agent.reset();
}

// ---------------------------------------------------------------------------------------- place and world

TAgentPtr TAgent::setPlace(TPlace* newPlace, TAgentPtr self) {
    // The plain path makes the step as removeAgent here and addAgent there, below.
    if (place != nullptr && newPlace != nullptr && !self && !plainPath) {
        TAgentsPlace* target = newPlace->agentsPlace();
        if (target != nullptr && !target->isObstacle()) {
            // A step from place to place: the ownership goes from one to the other.
            if (place->moveAgent(*this, *target)) {
                carrier = nullptr;
            } else {
                place = nullptr;
            }
            return {};
        }
    }
    TAgentPtr owned = std::move(self);
    if (place != nullptr) {
        TAgentPtr back = place->removeAgent(this);
        if (back) {
            // The place owned the agent: a second owner handed in would delete it twice.
            if (owned.get() == back.get()) static_cast<void>(owned.release());
            owned = std::move(back);
        }
    }
    place = nullptr;
    if (newPlace == nullptr || !owned) return owned;
    TAgentsPlace* target = newPlace->agentsPlace();
    if (target == nullptr || target->isObstacle()) return owned;
    carrier = nullptr;
    place = target;
    TAgentPtr refused = target->addAgent(std::move(owned));
    if (refused) place = nullptr;
    return refused;
}

TAgentPtr TAgent::takeOutOfWorld() {
    if (place != nullptr) return setPlace(nullptr);
    if (carrier != nullptr) {
        TAgent* holder = carrier;
        carrier = nullptr;
        return holder->releaseCarried(*this);
    }
    return {};
}

TAgentPtr TAgent::releaseCarried(TAgent& /*agent*/) { return {}; }

// ---------------------------------------------------------------------------------------------- queries

const std::string& TAgent::className() const {
    static const std::string none;
    return classDescriptor != nullptr ? classDescriptor->name : none;
}

const std::string& TAgent::typeName() const {
    static const std::string none;
    return classDescriptor != nullptr ? classDescriptor->type : none;
}

float TAgent::perceivedValue(const std::string& name) const {
    for (const TStimulus& stimulus : lastPerceived) {
        // The copies are frozen; one made live by hand still gives its rule's value.
        if (sameSpelling(stimulus.name(), name)) return const_cast<TStimulus&>(stimulus).currentIntensity();
    }
    return 0.0F;
}

float TAgent::perceivedValue(const std::string& name, int32_t nameId) const {
    for (const TStimulus& stimulus : lastPerceived) {
        // Names of other numbers differ without regard to case, so they are not spelled alike.
        if (stimulus.descriptor->nameId() != nameId) continue;
        if (sameSpelling(stimulus.name(), name)) return const_cast<TStimulus&>(stimulus).currentIntensity();
    }
    return 0.0F;
}

float TAgent::currentActivity() const { return currentTask != nullptr ? currentTask->activityLevel : 0.0F; }

std::string TAgent::currentTaskName() const { return currentTask != nullptr ? currentTask->name : std::string("none"); }

std::string TAgent::takeLastTaskName() { return std::exchange(lastTaskName, "default"); }

std::string TAgent::takePreviousTaskName() { return std::exchange(previousTaskName, "default"); }

TTask* TAgent::taskNamed(const std::string& name) const {
    if (currentTask != nullptr && sameText(currentTask->name, name)) return currentTask;
    return tasks ? tasks->atKey(name) : nullptr;
}

// ----------------------------------------------------------------------------------------------- one cycle

void TAgent::updateVariables() {
    // The variables side by side, in the key order of `variables`, which refers to them and only to them.
    // The count and the block are read once: the updates' stores could otherwise change them.
    TVariable* const block = variableItems.data();
    const std::size_t count = variableItems.size();
    for (std::size_t i = 0; i < count; ++i) block[i].update();
}

void TAgent::live() {
    if (secondEdition) [[unlikely]] {
        liveSecondEdition();
        return;
    }
    updateVariables();
    act();
}

void TAgent::act() {
    if (waitsThisCycle()) return;
    actNow();
}

void TAgent::actNow() {
    if (secondEdition) [[unlikely]] {
        actSecondEdition();
        return;
    }
    // As perceive and applyStimuli do, without the list of references between them.
    perceiveCopies();
    if (tasks && plainPath) [[unlikely]] {
        for (TStimulus& stimulus : lastPerceived) applyToTaskByName(stimulus);
        for (TStimulus& stimulus : internalStimuli) applyToTaskByName(stimulus);
    } else if (tasks) {
        numberTasks();
        for (TStimulus& stimulus : lastPerceived) applyToTask(stimulus);
        for (TStimulus& stimulus : internalStimuli) applyToTask(stimulus);
    }
    selectAndRun();
}

TEmission TAgent::emittedStimuli() {
    TEmission emission;
    emission.own = &externalStimuli;
    return emission;
}

void TAgent::perceiveCopies() {
    // The copies of the last perception are used again for this one.
    if (place != nullptr) {
        place->perceiveInto(lastPerceived);
    } else {
        lastPerceived.clear();
    }
}

const TStimulusRefs& TAgent::perceive() {
    perceiveCopies();
    perceivedRefs.clear();
    for (TStimulus& stimulus : lastPerceived) perceivedRefs.push_back(&stimulus);
    for (TStimulus& stimulus : internalStimuli) perceivedRefs.push_back(&stimulus);
    return perceivedRefs;
}

void TAgent::renumberTasks() {
    // The tasks at rest in key order, each with the number of its name. A stimulus applies to the task under
    // its name: the names compare without regard to case, as the keys do, so their numbers are compared.
    // The numbers are taken again (numberTasks) whenever the contents of `tasks` changed, with a mask of the
    // numbers below 64 that skips at once the stimuli no task is named after.
    // The list lies in the agent's own object when the agent has few tasks.
    numberedTasks.resizeForOverwrite(static_cast<std::size_t>(tasks->count()));
    TNumberedTask* list = numberedTasks.data();
    for (const auto& [key, task] : *tasks) *list++ = {task->nameId(), task};
    takeNumberedMask();
    numberedStamp = tasks->contentStamp();
}

void TAgent::takeNumberedMask() {
    numberedMask = 0;
    for (const auto& [id, task] : numberedTasks) {
        if (id < 64) numberedMask |= uint64_t{1} << id;
    }
}

void TAgent::takeFromRest(TTask* task) {
    restTask = nullptr;
    // The plain path: the search, and the numbered tasks taken again at their next use.
    if (plainPath) [[unlikely]] {
        tasks->removeKey(task->name);
        return;
    }
    const int count = static_cast<int>(numberedTasks.size());
    int at = 0;
    if (numberedStamp == tasks->contentStamp()) {
        // The entries of `tasks` in order: the task's own, its name's number telling that its key is the name.
        const TNumberedTask* list = numberedTasks.data();
        while (at < count && (list[at].second != task || list[at].first != task->nameId())) ++at;
    } else {
        at = count;
    }
    if (at == count) {
        tasks->removeKey(task->name);
        return;
    }
    tasks->removeAt(at);
    TNumberedTask* list = numberedTasks.data();
    std::copy(list + at + 1, list + count, list + at);
    numberedTasks.resizeForOverwrite(static_cast<std::size_t>(count - 1));
    takeNumberedMask();
    numberedStamp = tasks->contentStamp();
    restTask = task;
    restIndex = at;
    restStamp = numberedStamp;
}

void TAgent::putToRest(TTask* task) {
    // The contents the task left, without its name (keys are unique): its place is the one it left.
    if (task != restTask || tasks->contentStamp() != restStamp) {
        tasks->atKeyPut(task->name, task);
        return;
    }
    restTask = nullptr;
    tasks->insertAt(restIndex, task->name, task);
    // The numbered tasks were taken from the contents left (takeFromRest), and their room held one more.
    const std::size_t count = numberedTasks.size();
    if (numberedStamp != restStamp || count + 1 > numberedTasks.capacity()) return;
    numberedTasks.resizeForOverwrite(count + 1);
    TNumberedTask* list = numberedTasks.data();
    std::copy_backward(list + restIndex, list + count, list + count + 1);
    list[restIndex] = {task->nameId(), task};
    takeNumberedMask();
    numberedStamp = tasks->contentStamp();
}

inline void TAgent::applyToTask(TStimulus& stimulus) {
    int32_t id = stimulus.descriptor->nameId();
    if (id < 64 && (numberedMask >> id & 1U) == 0) return;
    for (const auto& [number, task] : numberedTasks) {
        if (number == id) {
            task->applyStimulus(stimulus);
            return;
        }
    }
}

void TAgent::applyToTaskByName(TStimulus& stimulus) {
    if (TTask* task = tasks->atKey(stimulus.name())) task->applyStimulus(stimulus);
}

void TAgent::applyStimuli(const TStimulusRefs& stimuli) {
    if (!tasks) return;
    if (plainPath) [[unlikely]] {
        for (TStimulus* stimulus : stimuli) applyToTaskByName(*stimulus);
        return;
    }
    numberTasks();
    for (TStimulus* stimulus : stimuli) applyToTask(*stimulus);
}

void TAgent::lowerStimulus(const std::string& name) {
    for (const auto& stimulus : externalStimuli) {
        if (stimulus->name() == name) {
            stimulus->setIntensity(stimulus->intensity - 1.0F);
            return;
        }
    }
}

namespace {

int compareActivation(const TTask* p, const TTask* q) {
    if (p->activationLevel > q->activationLevel) return -1;
    if (p->activationLevel == q->activationLevel) return 0;
    return 1;
}

// The quicksort of task selection, by decreasing activation. Its handling of ties is part of the behaviour:
// of two equal candidates the later in key order comes first, of three the last, of four the third.
void sortByActivation(TTask** list, int left, int right) {
    int i = 0;
    do {
        i = left;
        int j = right;
        const TTask* pivot = list[(left + right) / 2];
        do {
            while (compareActivation(list[i], pivot) < 0) ++i;
            while (compareActivation(list[j], pivot) > 0) --j;
            if (i <= j) {
                std::swap(list[i], list[j]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (left < j) sortByActivation(list, left, j);
        left = i;
    } while (i < right);
}

}  // namespace

template <bool byChance>
TTask* TAgent::selectTaskPlainly() {
    // Every triggered task at rest above the current activity, in key order, sorted by activation.
    float activity = currentActivity();
    std::vector<TTask*> candidates;
    for (const auto& [key, task] : *tasks) {
        if constexpr (byChance) {
            if (task->activationLevel > activity && respondsNow(*task)) candidates.push_back(task);
        } else {
            if (task->isTriggered() && task->activationLevel > activity) candidates.push_back(task);
        }
    }
    TTask* chosen = nullptr;
    if (!candidates.empty()) {
        sortByActivation(candidates.data(), 0, static_cast<int>(candidates.size()) - 1);
        chosen = candidates[0];
    }
    for (const auto& [key, task] : *tasks) {
        if (task != chosen) task->activationLevel = 0.0F;
    }
    return chosen;
}

TTask* TAgent::selectTask() { return selectTaskWith<false>(); }

template <bool byChance>
TTask* TAgent::selectTaskWith() {
    if (!tasks) return nullptr;
    if (plainPath) [[unlikely]] {
        return selectTaskPlainly<byChance>();
    }
    // The tasks at rest in key order, as numberTasks lists them.
    numberTasks();
    float activity = currentActivity();
    // The candidates lie on the stack when the agent has few tasks, else in a buffer the agent keeps.
    constexpr std::size_t onStack = 16;
    std::array<TTask*, onStack> few;
    TTask** candidates = few.data();
    if (numberedTasks.size() > onStack) {
        candidateBuffer.resize(numberedTasks.size());
        candidates = candidateBuffer.data();
    }
    int count = 0;
    for (const auto& [number, task] : numberedTasks) {
        if constexpr (byChance) {
            if (task->activationLevel > activity && respondsNow(*task)) candidates[count++] = task;
        } else {
            if (task->isTriggered() && task->activationLevel > activity) candidates[count++] = task;
        }
    }
    TTask* chosen = nullptr;
    if (count > 0) {
        // One candidate is sorted as it stands.
        if (count > 1) sortByActivation(candidates, 0, count - 1);
        chosen = candidates[0];
    }
    for (const auto& [number, task] : numberedTasks) {
        if (task != chosen) task->activationLevel = 0.0F;
    }
    return chosen;
}

[[gnu::noinline]] void TAgent::actSecondEdition() {
    perceiveCopies();
    if (tasks) {
        numberTasks();
        for (TStimulus& stimulus : lastPerceived) applyToTask(stimulus);
        for (TStimulus& stimulus : internalStimuli) applyToTask(stimulus);
        applyMarks();
    }
    TTask* task = selectTaskWith<true>();
    if (task == nullptr) task = continueSecondEdition();
    if (task != nullptr) runTask(task);
}

TTask* TAgent::continueSecondEdition() {
    if (currentTask == nullptr) return nullptr;
    currentTask->decayActivity();
    if (currentTask->canContinue() && !quitsNow(*currentTask)) return currentTask;
    endTask();
    return selectTaskWith<true>();
}

TTask* TAgent::continueTask() {
    if (currentTask == nullptr) return nullptr;
    currentTask->decayActivity();
    if (currentTask->canContinue()) return currentTask;
    endTask();
    return selectTask();
}

void TAgent::selectAndRun() {
    TTask* task = selectTask();
    if (task == nullptr) task = continueTask();
    if (task != nullptr) runTask(task);
}

void TAgent::runTask(TTask* task) {
    if (task != currentTask && task->name != lastTaskName && task->name != "default") {
        previousTaskName.swap(lastTaskName);
        lastTaskName.assign(task->name, 0, maxTaskNameLength);
    }
    if (task == currentTask) {
        task->stepTask(*this);
        return;
    }
    if (currentTask != nullptr) endTask();
    if (tasks) takeFromRest(task);
    activationLevel = task->activationLevel;
    currentTask = task;
    if (tasks) {
        // Only a second-edition species has tasks that learn continuously, which keep their thresholds here.
        if (secondEdition) [[unlikely]] {
            for (const auto& [key, resting] : *tasks) {
                if ((resting->editionRules & taskLearns) == 0) resting->lowerThreshold();
            }
        } else {
            for (const auto& [key, resting] : *tasks) resting->lowerThreshold();
        }
    }
    task->startTask(*this);
}

void TAgent::endTask() {
    if (currentTask == nullptr) return;
    if (tasks) putToRest(currentTask);
    finishCurrent();
}

void TAgent::finishCurrent() {
    TTask* task = currentTask;
    // Learning needs the activation the task was started with; with none (0, from an edited file) it is skipped.
    task->learnFrom(activationLevel);
    task->finishTask(*this);
    currentTask = nullptr;
    activationLevel = 0.0;
}

void TAgent::runPrimitive(TPrimitive& primitive, int32_t& mark) {
    if (primitive.isRepeat) {
        executePrimitive(primitive, mark, 0, 1);
    } else {
        executePrimitive(primitive, mark, 1, 100);
    }
}

void TAgent::makeCurrent(const std::string& name) {
    if (currentTask != nullptr && currentTask->name == name) return;
    if (currentTask != nullptr && tasks) tasks->atKeyPut(currentTask->name, currentTask);
    currentTask = tasks ? tasks->atKey(name) : nullptr;
    if (currentTask != nullptr) tasks->removeKey(name);
}

// ------------------------------------------------------------------------------------------------ drawing

void TAgent::draw() {
    if (place == nullptr || !displayManager.displayOn || displayManager.canvas == nullptr) return;
    drawShiftedAt(imageName(), imageIndex(), place->x, place->y, drawX, drawY);
}

// ------------------------------------------------------------------------------------------- agent record

void TAgent::writeRecord(TTextWriter& file) {
    file.write("agent " + className() + " {");
    writeAttributes(file);
    file.writeLine("}");
    writeVariables(file);
    writeTasks(file);
}

void TAgent::writeAttributes(TTextWriter& file) {
    int32_t x = place != nullptr ? place->x : 0;
    int32_t y = place != nullptr ? place->y : 0;
    int32_t taskCount = (tasks ? tasks->count() : 0) + (currentTask != nullptr ? 1 : 0);
    file.write("x " + std::to_string(x) + " y " + std::to_string(y) + " ");
    file.write("activationLevel " + realToFixed3(activationLevel) + " ");
    file.write("wait " + std::to_string(wait) + " ");
    file.write("vars " + std::to_string(variables.count()) + " ");
    file.write("tasks " + std::to_string(taskCount) + " ");
}

void TAgent::writeVariables(TTextWriter& file) {
    for (const auto& [key, variable] : variables) variable->printOn(file);
}

void TAgent::writeTasks(TTextWriter& file) {
    if (currentTask != nullptr) {
        file.write("current");
        currentTask->writeTask(file, false);
        file.writeLine();
    }
    if (tasks) {
        for (const auto& [key, task] : *tasks) task->writeTask(file, false);
    }
    file.writeLine();
    if (secondEdition) writeExactState(file);
}

void TAgent::readAttributes(const TStringList& tokens, bool placeInWorld) {
    readX = 0;
    readY = 0;
    readVarCount = 0;
    readTaskCount = 0;
    readPlaceInWorld = placeInWorld;
    scanKeyValues(tokens, [this](const std::string& key, const std::string& value) {
        if (key == "x") {
            readX = textToInt(value);
        } else if (key == "y") {
            readY = textToInt(value);
        } else if (key == "activationLevel") {
            activationLevel = textToReal(value);
        } else if (key == "wait") {
            int32_t n = textToInt(value);
            if (n < 0 || n > 65535) refuseRecordValue("wait", n, 0, 65535);
            wait = static_cast<uint16_t>(n);
        } else if (key == "vars") {
            readVarCount = textToInt(value);
        } else if (key == "tasks") {
            readTaskCount = textToInt(value);
        }
    });
}

namespace {

// Reads ahead to the next line that `wanted` accepts. The search ends, with the cursor left where it was, at
// the end of the file or at a line that begins another agent's record or ends the agents, so that a record
// announcing more lines than it holds never takes those of the next agent.
bool readUpTo(TTextReader& file, std::string& line, bool (*wanted)(const std::string&)) {
    for (;;) {
        TTextReader::TMark before = file.mark();
        if (!file.readLine(line)) return false;
        if (keywordOf(line) == "agent" || line == "//End agents") {
            file.restore(before);
            return false;
        }
        if (wanted(line)) return true;
    }
}

bool isVariableRecord(const std::string& line) { return keywordOf(line) == "var"; }

bool isTaskRecord(const std::string& line) { return lowerCase(line).find("task ") != std::string::npos; }

}  // namespace

void TAgent::readSubrecords(TTextReader& file, bool /*placeInWorld*/) {
    std::string line;
    for (int32_t i = 0; i < readVarCount; ++i) {
        if (!readUpTo(file, line, isVariableRecord)) return;
        std::string name = recordName(line);
        TStringList tokens = recordBody(line, file);
        if (TVariable* variable = variables.atKey(name)) variable->readFrom(tokens);
    }
    for (int32_t i = 0; i < readTaskCount; ++i) {
        if (!readUpTo(file, line, isTaskRecord)) return;
        std::string name = recordName(line);
        TStringList tokens = recordBody(line, file);
        if (keywordOf(line) == "currenttask") {
            makeCurrent(name);
            if (currentTask != nullptr) currentTask->readTaskAttributes(tokens);
        } else if (TTask* task = tasks ? tasks->atKey(name) : nullptr) {
            task->readTaskAttributes(tokens);
        }
    }
    if (!secondEdition) return;
    // The line of exact values follows the last task's empty group and the tasks' closing blank line.
    TTextReader::TMark before = file.mark();
    while (file.readLine(line)) {
        const std::string text = trimSeparators(line);
        if (!text.empty() && text != "{}") break;
    }
    if (keywordOf(line) == "exact") {
        readExactState(recordBody(line, file));
    } else {
        file.restore(before);
    }
}

void refuseRecordValue(const std::string& key, int64_t value, int64_t low, int64_t high) {
    throw ERecordValue(key + " " + std::to_string(value) + " is outside " + std::to_string(low) + ".." +
                       std::to_string(high));
}

TAgentPtr readAgentRecord(TAgentPtr agent, const TStringList& tokens, TTextReader& file, bool placeInWorld) {
    TAgent* read = agent.get();
    try {
        read->readAttributes(tokens, placeInWorld);
    } catch (const ERecordValue& error) {
        discardUnborn(std::move(agent));
        throw EInOutError(file.name(), file.lineNumber(), error.what());
    }
    if (read->readX != 0) {
        if (!read->readPlaceInWorld) {
            if (scheduler) scheduler->addNewAgent(read);
        } else if (simulation && simulation->refusalAt(read->readX, read->readY).empty()) {
            simulation->placeAgent(std::move(agent), read->readX, read->readY);
        } else {
            debugLog("Agent " + read->className() + " not placed at " + std::to_string(read->readX) + "@" +
                     std::to_string(read->readY) + ": " +
                     (simulation ? simulation->refusalAt(read->readX, read->readY) : std::string("no simulation")));
        }
    }
    read->readSubrecords(file, placeInWorld);
    return agent;
}
