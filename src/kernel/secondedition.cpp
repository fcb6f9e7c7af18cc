/*
 * Gives agents the rules of the species language's second edition: tasks that respond by chance,
 * learned thresholds, a memory of what was met, marks on the nest's cells, and extra primitives.
 * In a cycle, liveSecondEdition updates the variables, stores what the agent meets, acts, and then
 * shifts the thresholds. Expression leaves find their agent through the global currentAgent, so it
 * must be set before a tree is evaluated. Chance decisions draw through randomUnit, so the number
 * and order of draws are part of a run's result. The last part writes and reads the state that
 * lets a saved run continue: exact values, marks, scheduler lists, pending hooks and the
 * generator.
 */
#include "kernel/secondedition.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include "kernel/agent.h"
#include "kernel/events.h"
#include "kernel/expressions.h"
#include "kernel/marks.h"
#include "kernel/movingagent.h"
#include "kernel/place.h"
#include "kernel/scheduler.h"
#include "kernel/simulation.h"
#include "kernel/species.h"
#include "kernel/stimdescriptor.h"
#include "kernel/task.h"
#include "kernel/variables.h"
#include "text/errors.h"
#include "text/system.h"
#include "text/textfile.h"

namespace {

// A float holds each whole number up to 2^24 exactly, and dividing by a power of two only changes
// the exponent. A larger count could round a draw near the top up to 1.0.
constexpr int32_t unitSteps = 1 << 24;

// The shortest texts that read back as the same value.
template <class Real>
std::string exactText(Real value) {
    // The shortest text of a float or double fits in 40 characters, so the error code is not
    // looked at. to_chars writes no terminating zero, which is why the string is built from the
    // end pointer.
    char buffer[40];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, result.ptr);
}

// The whole text must be the number: "12x" gives false, although value has then already become 12.
// Callers that must keep the old value on failure therefore read into a temporary.
template <class Number>
bool readExact(std::string_view text, Number& value) {
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// The task keys of the second edition, lower case.
const TStringList& secondEditionTaskKeys() {
    static const TStringList keys = {"steepness", "quit", "fall", "rise", "minthreshold", "maxthreshold", "spread"};
    return keys;
}

// "count[type]" and "count[type,steps]": the type, and the steps (0 without them).
std::pair<std::string_view, int32_t> countArgument(std::string_view argument) {
    // "worker,2" gives {"worker", 2}; "worker" and "worker,-3" both give 0 steps. Steps that do
    // not begin with a number also stay 0. The returned type is a view into the argument's
    // characters, so it is valid only as long as they are.
    size_t comma = argument.find(',');
    if (comma == std::string_view::npos) return {argument, 0};
    int32_t steps = 0;
    std::string_view digits = argument.substr(comma + 1);
    std::from_chars(digits.data(), digits.data() + digits.size(), steps);
    return {argument.substr(0, comma), std::max(steps, 0)};
}

// The agents of the type on the place, the agent `self` not counted.
int32_t countOn(const TAgentsPlace& place, std::string_view type, const TAgent* self) {
    // The agent is taken off only if it stands on this very place and has the type: with three of
    // its type there, itself included, the result is 2.
    const int32_t n = place.countOfType(type);
    return self->place == &place && sameSpelling(self->typeName(), type) ? n - 1 : n;
}

}  // namespace

// A draw of 2^23 gives 0.5; neighbouring results lie 2^-24 apart.
float randomUnit() { return static_cast<float>(randomInt(unitSteps)) / static_cast<float>(unitSteps); }

// The chance is 1 / (1 + (threshold / activation)^steepness). Activation 4, threshold 2 and
// steepness 2 give 1 / (1 + 0.25) = 0.8; activation equal to the threshold gives 0.5 at any
// steepness. A threshold of 0 or less, or one that is not a number, gives 1. The caller must pass
// an activation above 0, as respondsNow does.
double responseChance(float activation, float threshold, float steepness) {
    if (!(threshold > 0.0f)) return 1.0;
    const double ratio = static_cast<double>(threshold) / static_cast<double>(activation);
    return 1.0 / (1.0 + std::pow(ratio, static_cast<double>(steepness)));
}

// Without the chance rule the task keeps its plain trigger test and uses no draw. With it, an
// activation of 0 or less does not respond even at threshold 0, and returns before the draw; this
// test also keeps the division in responseChance away from zero.
bool respondsNow(const TTask& task) {
    if ((task.editionRules & taskRespondsByChance) == 0) return task.isTriggered();
    if (!(task.activationLevel > 0.0f)) return false;
    return static_cast<double>(randomUnit()) < responseChance(task.activationLevel, task.threshold, task.editionRates().steepness);
}

// The draw is made only for tasks with the quit rule, so tasks without it leave the random
// sequence as it was. A quit chance of 0 does not quit, since the comparison is strict.
bool quitsNow(const TTask& task) {
    if ((task.editionRules & taskQuits) == 0) return false;
    return randomUnit() < task.editionRates().quitChance;
}

// Returns the first token that is a second-edition key, as it was spelled in the source, or an
// empty string when there is none. Every token is compared, whatever its position.
std::string secondEditionTaskKey(const TStringList& tokens) {
    for (const std::string& token : tokens) {
        const TStringList& keys = secondEditionTaskKeys();
        if (std::find(keys.begin(), keys.end(), lowerCase(token)) != keys.end()) return token;
    }
    return {};
}

// The tokens are read as key and value pairs, so "memory" standing as a value is passed over, and
// so is a last key without a value. The comparison is case-sensitive, unlike that of the task
// keys.
std::string secondEditionClassKey(const TStringList& tokens) {
    for (size_t i = 0; i + 1 < tokens.size(); i += 2) {
        if (tokens[i] == "memory") return tokens[i];
    }
    return {};
}

// Collects the types named in memory[...] anywhere in the class: stimulus trees, task primitives
// and stop primitives. A type's position in rememberedTypes is also the index of its bits in each
// agent's memory, so the list must be complete before agents start remembering, and its order must
// not change while they hold memories. Clearing first lets the function be called again.
void prepareSecondEdition(TClassDescriptor& classDescriptor, bool secondEdition) {
    classDescriptor.secondEdition = secondEdition;
    classDescriptor.rememberedTypes.clear();
    if (!secondEdition) return;
    for (const auto& [key, stimulus] : classDescriptor.stimuli) {
        // The casts give the four pointers one type, as the braced list needs; trees that are
        // absent are skipped below.
        for (const TTree* tree : {static_cast<const TTree*>(stimulus->valueTree.get()),
                                  static_cast<const TTree*>(stimulus->ifTree.get()),
                                  static_cast<const TTree*>(stimulus->thenTree.get()),
                                  static_cast<const TTree*>(stimulus->elseTree.get())}) {
            if (tree != nullptr) collectArguments(*tree, "memory", classDescriptor.rememberedTypes);
        }
    }
    for (const auto& [key, task] : classDescriptor.tasks) {
        for (const auto& primitive : task->primitives) {
            if (primitive->expression) collectArguments(*primitive->expression, "memory", classDescriptor.rememberedTypes);
        }
        if (task->stopPrimitive && task->stopPrimitive->expression) {
            collectArguments(*task->stopPrimitive->expression, "memory", classDescriptor.rememberedTypes);
        }
    }
}

// Marks exist only for a second-edition species that declares some, and only once the simulation
// is there. In the other cases the old layers are cleared, so none remain from an earlier species.
// The open cells must be known before this call.
void prepareMarks() {
    if (!species || species->edition < secondEditionNumber || !simulation || species->markDeclarations.empty()) {
        marks.clear();
        return;
    }
    marks.reset(species->markDeclarations, TSimulation::nestWidth(), TSimulation::nestHeight(), simulation->openCells());
}

// ------------------------------------------------------------------------------------------ expression leaves

float TRandomNode::evaluate() const { return randomUnit(); }

// The argument is parsed at each evaluation; n stays 0 when it does not begin with a number.
float TRandomIntNode::evaluate() const {
    int32_t n = 0;
    std::from_chars(argument.data(), argument.data() + argument.size(), n);
    return static_cast<float>(randomInt(n));
}

// The argument is split once here, so that evaluate, which can run many times in a cycle, does no
// parsing.
TCountNode::TCountNode(std::string text) : TEditionLeafOf(std::move(text)) {
    std::tie(type, steps) = countArgument(argument);
}

// With steps, counts over a square of places around the agent, cut off at the nest's edges, where
// coordinates begin at 1. At (1, 5) with 2 steps it covers columns 1 to 3 and rows 3 to 7. Without
// a current agent, or with one on no place, the count is 0.
float TCountNode::evaluate() const {
    const TAgent* agent = currentAgent;
    if (agent == nullptr || agent->place == nullptr) return 0.0f;
    const TAgentsPlace& centre = *agent->place;
    if (steps == 0) return static_cast<float>(countOn(centre, type, agent));
    int32_t n = 0;
    if (!simulation) return 0.0f;
    const int32_t lastX = std::min(TSimulation::nestWidth(), centre.x + steps);
    const int32_t lastY = std::min(TSimulation::nestHeight(), centre.y + steps);
    for (int32_t x = std::max(1, centre.x - steps); x <= lastX; ++x) {
        const auto& column = simulation->grid[static_cast<std::size_t>(x)];
        for (int32_t y = std::max(1, centre.y - steps); y <= lastY; ++y) {
            // Grid cells without a place are null and add nothing.
            const TAgentsPlace* place = column[static_cast<std::size_t>(y)].get();
            if (place != nullptr) n += place->countOfType(type);
        }
    }
    // The square includes the agent's own place, where countOfType counted the agent too, so it is
    // taken off once.
    if (sameSpelling(agent->typeName(), type)) --n;
    return static_cast<float>(n);
}

// The share of remembered cycles in which the type was met: bits 101 with a memory length of 8
// give 2 / 8 = 0.25. The divisor is the full length from the start, so a young agent's share grows
// only as its memory fills.
float TMemoryNode::evaluate() const {
    const TAgent* agent = currentAgent;
    if (agent == nullptr || agent->classDescriptor == nullptr || !agent->editionState) return 0.0f;
    const TClassDescriptor& owner = *agent->classDescriptor;
    if (owner.memoryLength < 1) return 0.0f;
    auto found = std::find(owner.rememberedTypes.begin(), owner.rememberedTypes.end(), argument);
    auto index = static_cast<std::size_t>(found - owner.rememberedTypes.begin());
    // The agent's memory can be shorter than the class's list, for example after reading a record
    // with fewer values; a type beyond its end counts as not met.
    if (found == owner.rememberedTypes.end() || index >= agent->editionState->memory.size()) return 0.0f;
    return static_cast<float>(std::popcount(agent->editionState->memory[index])) /
           static_cast<float>(owner.memoryLength);
}

// The layer is looked up by name at each evaluation, so the node holds no layer number that a
// later reset of the marks could make stale.
float TMarkNode::evaluate() const {
    const TAgent* agent = currentAgent;
    if (agent == nullptr || agent->place == nullptr) return 0.0f;
    return marks.amountAt(marks.layerOf(argument), agent->place->x, agent->place->y);
}

// ------------------------------------------------------------------------------------------------- the agent

bool TAgent::meetsType(const std::string& type) const {
    // The agent itself is left out, so one that is alone on its place does not meet its own type.
    return place != nullptr && countOn(*place, type, this) > 0;
}

// Needs tasks to be set. The draw is added to the present threshold, so a second call would shift
// it again.
void TAgent::drawStartingThresholds() {
    // In the key order of the tasks, one draw for each task with a spread.
    for (const auto& [key, task] : *tasks) {
        const float spread = task->editionRates().thresholdSpread;
        if (spread == 0.0f) continue;
        // Threshold 10 with spread 4 and a draw of 0.25 becomes 11. The initial threshold takes
        // the same value, so the two agree from the start.
        task->threshold = task->threshold + randomUnit() * spread;
        task->initialThreshold = task->threshold;
    }
}

// Each remembered type has one 64-bit word, with the newest cycle in bit 0. The state is created
// on first use, so agents of classes that remember nothing do not get one here.
void TAgent::rememberPlace() {
    if (classDescriptor == nullptr || classDescriptor->memoryLength < 1 || classDescriptor->rememberedTypes.empty()) {
        return;
    }
    if (!editionState) editionState = std::make_unique<TEditionState>();
    std::vector<uint64_t>& memory = editionState->memory;
    // Words already there, such as those read from a file, keep their bits; added words start at
    // 0.
    memory.resize(classDescriptor->rememberedTypes.size(), 0);
    const int32_t length = std::min(classDescriptor->memoryLength, maxMemoryLength);
    // Shifting a 64-bit value by 64 is undefined, so that length has its own case. Length 3 gives
    // the mask 111.
    const uint64_t kept = length >= 64 ? ~uint64_t{0} : (uint64_t{1} << length) - 1;
    for (std::size_t i = 0; i < memory.size(); ++i) {
        // With length 3, old bits 101 and the type met now, the shift gives 1011 and the mask
        // leaves 011: the oldest cycle drops out.
        memory[i] = ((memory[i] << 1) | (meetsType(classDescriptor->rememberedTypes[i]) ? 1 : 0)) & kept;
    }
}

// The current task's threshold falls, making it easier to respond to again, while each task in the
// list rises by its own rate. Tasks without the learning rule are left alone, but editionRates()
// is called before that rule is checked, so it must work for them too.
void TAgent::learnThresholds() {
    auto learn = [](TTask& task, float change) {
        if ((task.editionRules & taskLearns) == 0) return;
        const TEditionRates& rates = task.editionRates();
        // The result stays within the task's limits: threshold 3 with a fall of 5 and a minimum of
        // 1 becomes 1. If the minimum were above the maximum, the minimum would win.
        task.threshold = realMax(rates.minThreshold, realMin(rates.maxThreshold, task.threshold + change));
    };
    if (currentTask != nullptr) learn(*currentTask, -currentTask->editionRates().thresholdFall);
    if (!tasks) return;
    for (const auto& [key, task] : *tasks) learn(*task, task->editionRates().thresholdRise);
}

// The order matters. Memory is stored before acting, so memory[...] already includes the place
// where the agent decides. Learning comes last, so it applies to the task that is current after
// acting.
[[gnu::noinline]] void TAgent::liveSecondEdition() {
    updateVariables();
    rememberPlace();
    act();
    learnThresholds();
}

// For each layer, the first numbered task with the layer's name id gets the amount on the agent's
// cell times its weight: 2.5 with weight 4 gives 10. This replaces the activation level, so it
// must run after anything else that sets it and before the tasks are tested for a response.
void TAgent::applyMarks() {
    if (marks.empty() || place == nullptr) return;
    for (int32_t layer = 0; layer < marks.layerCount(); ++layer) {
        const int32_t id = marks.layerNameId(layer);
        for (const auto& [number, task] : numberedTasks) {
            if (number != id) continue;
            task->activationLevel = marks.amountAt(layer, place->x, place->y) * task->weight;
            break;
        }
    }
}

namespace {

// (k + c)^n: by products for a whole n from 1 to 4, else by pow.
double choiceWeight(double base, double n) {
    // Products round the same way wherever IEEE arithmetic is used, while the last bit of pow can
    // differ between math libraries. Regrouping them could change a weight slightly, and with it a
    // choice.
    if (n == 1.0) return base;
    if (n == 2.0) return base * base;
    if (n == 3.0) return base * base * base;
    if (n == 4.0) return (base * base) * (base * base);
    return std::pow(base, n);
}

// The neighbour chosen by "choose": (k + c)^n for each candidate's amount c, one draw u, and the first candidate
// whose running sum exceeds u times the total.
TAgentsPlace* chooseByAmounts(const TPlaceRefs& candidates, int32_t layer, double k, double n) {
    // There must be one to eight candidates: the array has one slot for each direction, and the
    // last line needs an element to return.
    std::array<double, 8> weights{};
    double total = 0.0;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        weights[i] = choiceWeight(k + marks.amountAt(layer, candidates[i]->x, candidates[i]->y), n);
        total += weights[i];
    }
    // With k = 1, n = 2 and amounts 0, 1 and 2 the weights are 1, 4 and 9, total 14. A draw of 0.5
    // gives 7; the running sums are 1, 5 and 14, so the third candidate is taken.
    const double drawn = static_cast<double>(randomUnit()) * total;
    double sum = 0.0;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        sum += weights[i];
        // The strict comparison keeps a candidate of weight 0 from being chosen at a draw of 0.
        if (sum > drawn) return candidates[i];
    }
    // Reached when all weights are 0, as no sum then exceeds the draw: the last candidate is
    // taken.
    return candidates[candidates.size() - 1];
}

}  // namespace

// Runs one primitive and moves mark, the position in the task's primitives, by the success or the
// failure advance. Each path moves it once; only "choose" leaves that to moveTo. A missing
// argument, variable, layer or place counts as failure and changes nothing else.
void TAgent::executeSecondEdition(TPrimitive& primitive, int32_t& mark, int successAdvance, int failureAdvance) {
    switch (primitive.kind) {
        // The kinds are told apart by their offset from firstSecondEditionKind, so these numbers
        // must stay in step with the order in which the kinds are defined.
        case firstSecondEditionKind + 0:    // add
        case firstSecondEditionKind + 3: {  // set
            TVariable* variable = primitive.argCount >= 1 ? variables.atKey(primitive.args[0]) : nullptr;
            if (variable == nullptr || !primitive.expression) {
                mark += failureAdvance;
                return;
            }
            // The leaves of the expression read currentAgent, so it is set to this agent and put
            // back afterwards, in case another agent's evaluation is under way.
            TAgent* evaluating = currentAgent;
            currentAgent = this;
            const float value = primitive.expression->evaluate();
            currentAgent = evaluating;
            // The variable is updated before either change, so that "add" works on its updated
            // value.
            variable->update();
            if (primitive.kind == firstSecondEditionKind) {
                variable->addToValue(value);
            } else {
                // A value outside the variable's range is brought to the nearer limit: 12 in a
                // range of 0 to 10 stores 10.
                variable->value = realMax(variable->getMin(), realMin(variable->getMax(), value));
                variable->stamp = cycleCount;
            }
            mark += successAdvance;
            return;
        }
        case firstSecondEditionKind + 2: {  // deposit
            const int32_t layer = primitive.argCount >= 1 ? marks.layerOf(primitive.args[0]) : -1;
            if (place == nullptr || layer < 0) {
                mark += failureAdvance;
                return;
            }
            const float amount = primitive.argCount >= 2 ? textToReal(primitive.args[1]) : 1.0f;
            marks.deposit(layer, place->x, place->y, amount);
            mark += successAdvance;
            return;
        }
        case firstSecondEditionKind + 1: {  // choose
            const int32_t layer = primitive.argCount >= 1 ? marks.layerOf(primitive.args[0]) : -1;
            // The cast relies on isMoving() being true only for agents that are a TMovingAgent;
            // any other agent fails the primitive.
            auto* walker = isMoving() ? static_cast<TMovingAgent*>(this) : nullptr;
            if (walker == nullptr || place == nullptr || layer < 0) {
                mark += failureAdvance;
                return;
            }
            // By default k is 0 and n is 1, which makes a neighbour's chance proportional to its
            // amount.
            const double k = primitive.argCount >= 2 ? textToReal(primitive.args[1]) : 0.0;
            const double n = primitive.argCount >= 3 ? textToReal(primitive.args[2]) : 1.0;
            const bool ahead = primitive.argCount >= 4 && sameText(primitive.args[3], "ahead");
            TPlaceRefs candidates;
            if (ahead) {
                // The present direction and the one on either side of it. 7 stands for -1, because
                // % of a negative number would give a negative index: angle 6 gives 5, 6 and 7.
                for (int offset : {7, 0, 1}) {
                    TAgentsPlace* neighbour = place->accessibleNeighbours[(walker->angle + offset) % 8];
                    if (neighbour != nullptr) candidates.push_back(neighbour);
                }
            }
            // Also reached when "ahead" found no accessible neighbour, so the agent can still turn
            // round at a dead end. The candidates start from its own angle, and that order decides
            // which one a given draw selects.
            if (candidates.empty()) {
                for (int offset = 0; offset < 8; ++offset) {
                    TAgentsPlace* neighbour = place->accessibleNeighbours[(walker->angle + offset) % 8];
                    if (neighbour != nullptr) candidates.push_back(neighbour);
                }
            }
            if (candidates.empty()) {
                mark += failureAdvance;
                return;
            }
            walker->moveTo(chooseByAmounts(candidates, layer, k, n), mark, successAdvance, failureAdvance);
            return;
        }
        default:
            mark += failureAdvance;
            return;
    }
}

// Writes values by position, without names or counts, so readExactState must go through the same
// members in the same order. Memory comes last because its length is not written.
void TAgent::writeExactState(TTextWriter& file) {
    std::string line = "exact {activation " + exactText(activationLevel) + " variables";
    for (const auto& [key, variable] : variables) line += " " + exactText(variable->value);
    line += " tasks";
    auto writeTask = [&line](const TTask& task) {
        for (float value : {task.weight, task.threshold, task.initialThreshold, task.activityLevel, task.activationLevel}) {
            line += " " + exactText(value);
        }
    };
    if (currentTask != nullptr) writeTask(*currentTask);
    if (tasks) {
        for (const auto& [key, task] : *tasks) writeTask(*task);
    }
    line += " stimuli";
    for (const auto& stimulus : externalStimuli) line += " " + exactText(stimulus->intensity) + " " + std::to_string(stimulus->stampCycle);
    for (const TStimulus& stimulus : internalStimuli) line += " " + exactText(stimulus.intensity) + " " + std::to_string(stimulus.stampCycle);
    line += " memory";
    if (editionState) {
        for (uint64_t bits : editionState->memory) line += " " + std::to_string(bits);
    }
    file.writeLine(line + "}");
}

// The agent must already have the variables, tasks and stimuli it had when the record was written,
// since the values are matched to them by order alone.
void TAgent::readExactState(const TStringList& tokens) {
    // The values in the order written; a value that cannot be read leaves what the record's other lines gave.
    std::size_t at = 0;
    // The name is consumed only when it is the next token; otherwise the section is skipped and
    // the position stays.
    auto section = [&](const char* name) {
        if (at < tokens.size() && tokens[at] == name) {
            ++at;
            return true;
        }
        return false;
    };
    // An unreadable token is still passed over, so the values after it keep their places. The
    // temporary is needed because readExact can change its target and yet fail.
    auto next = [&]<class Number>(Number& value) {
        if (at >= tokens.size()) return;
        Number read{};
        if (readExact(tokens[at], read)) value = read;
        ++at;
    };
    if (section("activation")) next(activationLevel);
    if (section("variables")) {
        for (const auto& [key, variable] : variables) next(variable->value);
    }
    if (section("tasks")) {
        auto readTask = [&](TTask& task) {
            for (float* value : {&task.weight, &task.threshold, &task.initialThreshold, &task.activityLevel,
                                 &task.activationLevel}) {
                next(*value);
            }
        };
        if (currentTask != nullptr) readTask(*currentTask);
        if (tasks) {
            for (const auto& [key, task] : *tasks) readTask(*task);
        }
    }
    if (section("stimuli")) {
        for (const auto& stimulus : externalStimuli) {
            next(stimulus->intensity);
            next(stimulus->stampCycle);
        }
        for (TStimulus& stimulus : internalStimuli) {
            next(stimulus.intensity);
            next(stimulus.stampCycle);
        }
    }
    if (section("memory")) {
        // All remaining tokens belong to the memory. An unreadable one becomes 0 instead of being
        // dropped, so later words keep their type's index.
        std::vector<uint64_t> memory;
        while (at < tokens.size()) {
            uint64_t bits = 0;
            next(bits);
            memory.push_back(bits);
        }
        if (!memory.empty()) {
            if (!editionState) editionState = std::make_unique<TEditionState>();
            editionState->memory = std::move(memory);
        }
    }
}

// ------------------------------------------------------------------------------------------ experiment files

namespace {

// The agents of an experiment file in the order of their records: those of the scheduler's lists that stand on a
// place, each followed by what it carries (as TMovingAgent::writeRecord writes them).
void numberInFileOrder(TAgent* agent, std::unordered_map<const TAgent*, std::size_t>& numbers) {
    // The first agent gets 0, and a carrier comes before its loads: a carrier with two loads takes
    // 0, 1 and 2, and the next agent 3. An agent already numbered keeps its number.
    numbers.emplace(agent, numbers.size());
    if (!agent->isMoving()) return;
    for (const TAgentPtr& load : static_cast<TMovingAgent*>(agent)->carried) numberInFileOrder(load.get(), numbers);
}

// The scheduler's lists by the numbers of the agents' records: "schedule {active ... new ... passive ...}".
std::string scheduleRecord() {
    // Numbers are given in one pass over all lists before any list is written, since a carried
    // agent can be in another list than its carrier. With A and C active, D new and a passive B
    // carried by A, the line is "schedule {active 0 2 new 3 passive 1 }". Agents without a number
    // are left out.
    std::unordered_map<const TAgent*, std::size_t> numbers;
    for (const TAgentRefs* list : {&scheduler->activeAgents, &scheduler->newAgents, &scheduler->passiveAgents}) {
        for (TAgent* agent : *list) {
            if (agent->place != nullptr) numberInFileOrder(agent, numbers);
        }
    }
    std::string line = "schedule {";
    const std::pair<const char*, const TAgentRefs*> lists[] = {
        {"active", &scheduler->activeAgents}, {"new", &scheduler->newAgents}, {"passive", &scheduler->passiveAgents}};
    for (const auto& [name, list] : lists) {
        line += name;
        for (const TAgent* agent : *list) {
            auto found = numbers.find(agent);
            if (found != numbers.end()) line += " " + std::to_string(found->second);
        }
        line += " ";
    }
    return line + "}";
}

// The scheduler's lists as the record says, from the agents read (in the order of their records, all entered and
// waiting for admission); false when the record does not name each of them once.
bool readSchedule(const TStringList& tokens) {
    // A copy is needed, because newAgents is emptied and refilled below while the numbers still
    // index the original order.
    const TAgentRefs read = scheduler->newAgents;
    std::vector<TAgentRefs> lists(3);
    std::vector<bool> named(read.size(), false);
    std::size_t list = 0;
    bool begun = false;
    for (const std::string& token : tokens) {
        if (token == "active" || token == "new" || token == "passive") {
            list = token == "active" ? 0 : (token == "new" ? 1 : 2);
            begun = true;
            continue;
        }
        std::size_t number = 0;
        // Refuses a number before the first list name, an unreadable one, one out of range and a
        // repeated one. The scheduler's lists change only after all checks, so a refused record
        // leaves them as they were.
        if (!begun || !readExact(token, number) || number >= read.size() || named[number]) return false;
        named[number] = true;
        lists[list].push_back(read[number]);
    }
    if (std::find(named.begin(), named.end(), false) != named.end()) return false;
    scheduler->newAgents.clear();
    for (TAgent* agent : lists[0]) scheduler->activeAgents.push_back(agent);
    for (TAgent* agent : lists[1]) scheduler->newAgents.push_back(agent);
    for (TAgent* agent : lists[2]) scheduler->passiveAgents.push_back(agent);
    return true;
}

}  // namespace

void writeEditionRecords(TTextWriter& file) {
    if (!species || species->edition < secondEditionNumber) return;
    marks.writeOn(file);
    if (scheduler) {
        file.writeLine(scheduleRecord());
        // Written by a hook, the file comes before the hooks due after it in this cycle: they run when it is read.
        std::string pending = "pending {";
        // Uses the same test for a due hook as TScheduler::step. If hook 1 writes the file in
        // cycle 100, hook 2 has interval 30 and hook 3 interval 50, the record is "pending {3 }".
        // With no hook running it is empty.
        for (int32_t i = scheduler->runningHook + 1; scheduler->runningHook >= 0 && i < scheduler->hookCount; ++i) {
            const THookRec& hook = scheduler->hooks[i];
            if (hook.interval >= 1 && cycleCount % hook.interval == 0) pending += std::to_string(i) + " ";
        }
        file.writeLine(pending + "}");
    }
    file.writeLine("random {" + randomState() + "}");
}

// Expects the agents to have been read and to be waiting in newAgents, as readSchedule needs them.
// Lines up to "//End agents" are skipped, and later lines with other keywords are ignored. A
// record that cannot be read ends the reading with an error that names its line.
void readEditionRecords(TTextReader& file) {
    const bool secondEdition = species && species->edition >= secondEditionNumber;
    std::vector<int32_t> pendingHooks;
    std::string line;
    bool pastAgents = false;
    while (file.readLine(line)) {
        if (!pastAgents) {
            pastAgents = line == "//End agents";
            continue;
        }
        const std::string keyword = keywordOf(line);
        if (keyword != "marks" && keyword != "random" && keyword != "schedule" && keyword != "pending") continue;
        // Reading on without these records would silently lose part of the saved state, so a
        // species of an earlier edition is refused with an error.
        if (!secondEdition) {
            throw EInOutError(file.name(), file.lineNumber(),
                              "the record \"" + keyword +
                                  "\" holds the state of a run of the species language's second edition, but the "
                                  "species of this file does not ask for it (\"edition 2\" in its species record)");
        }
        const std::string name = recordName(line);
        const TStringList tokens = recordBody(line, file);
        bool read = true;
        if (keyword == "marks") {
            read = marks.readLayer(name, tokens);
        } else if (keyword == "schedule") {
            read = scheduler && readSchedule(tokens);
        } else if (keyword == "pending") {
            read = scheduler != nullptr;
            for (const std::string& token : tokens) {
                int32_t hook = -1;
                // Checked against the capacity, not against the hooks registered now; a number
                // without a registered hook is skipped when the hooks run. After one bad token
                // read stays false, so the whole record is refused.
                read = read && readExact(token, hook) && hook >= 0 && hook < maxHooks;
                if (read) pendingHooks.push_back(hook);
            }
        } else {
            std::string state;
            for (const std::string& token : tokens) state += (state.empty() ? "" : " ") + token;
            read = setRandomState(state);
        }
        if (!read) {
            throw EInOutError(file.name(), file.lineNumber(),
                              "the record \"" + keyword + (name.empty() ? "" : " " + name) + "\" cannot be read");
        }
    }
    // The rest of the saved cycle, once the generator is as it was.
    for (int32_t hook : pendingHooks) {
        // The hooks run only after the last record, because their actions may use the marks, the
        // scheduler's lists or the generator, whatever the order of the records. Whether they are
        // due was settled when the file was written and is not tested again.
        if (hook >= scheduler->hookCount) continue;
        simulationEvents().logEvent(scheduler->hooks[hook].name);
        if (scheduler->hooks[hook].action) scheduler->hooks[hook].action();
    }
}
