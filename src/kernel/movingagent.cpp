/*
 * Gives agents that have a facing the means to walk, follow stimuli, carry other agents and count
 * the work of their tasks, and adds a kind that reproduces. act starts the cycle, executePrimitive
 * hands a primitive to its handler, and the handler reports its outcome by moving mark on by the
 * success or the failure advance. Loads are owned by carried, and a load's carrier pointer is set
 * and cleared together with its entry there. The task counts are lines of text with one value that
 * may run ahead of its line, so writeCountAhead has to come before the lines are read or another
 * line is counted.
 */
#include "kernel/movingagent.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string_view>
#include <utility>

#include "kernel/environment.h"
#include "kernel/place.h"
#include "kernel/plainpath.h"
#include "kernel/scheduler.h"
#include "kernel/simulation.h"
#include "kernel/species.h"
#include "kernel/task.h"
#include "kernel/variables.h"
#include "text/system.h"
#include "text/textfile.h"

namespace {

int32_t signOf(int32_t value) { return value > 0 ? 1 : (value < 0 ? -1 : 0); }

// Turns relative to the agent's angle, taken modulo 8: at angle 6 the forward offsets 7, 0 and 1
// give the directions 5, 6 and 7.
constexpr int forwardOffsets[] = {7, 0, 1};
constexpr int otherOffsets[] = {2, 3, 4, 5, 6};
constexpr int allOffsets[] = {0, 1, 2, 3, 4, 5, 6, 7};

}  // namespace

// --------------------------------------------------------------------------------------------- TMovingAgent

TMovingAgent::TMovingAgent(int32_t lineage, TClassDescriptor* classDescriptor)
    : TBioAgent(lineage, classDescriptor),
      angle(static_cast<uint8_t>(randomInt(8))),
      carryingCapacity(variableNamed(variables, "carryingCapacity")) {
    // The first fields of the kinds share the line after TAgent's own fields, which every cycle reads.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    static_assert(offsetof(TBioAgent, dead) + sizeof(dead) <= sizeof(TAgent) + cacheLine);
    static_assert(offsetof(TMovingAgent, carried) + sizeof(carried) <= sizeof(TAgent) + cacheLine);
#pragma GCC diagnostic pop
    // Without a scheduler there is nobody to hand out numbers, and the agent keeps its default
    // index.
    if (!scheduler) return;
    // Once the last number is given the counter stands at maxAgentIndex + 1, and agents made from
    // then on take the branch below. The range test also guards the cast to eight bits.
    if (scheduler->nextAgentIndex >= 1 && scheduler->nextAgentIndex <= maxAgentIndex) {
        agentIndex = static_cast<uint8_t>(scheduler->nextAgentIndex);
        ++scheduler->nextAgentIndex;
    } else {
        debugLogOnce("moving agent without number",
                     "A moving agent of class " + className() + " gets no number: the numbers 1 to " +
                         std::to_string(maxAgentIndex) +
                         " are taken; it and the moving agents after it live with the number 0, in no data column");
    }
}

void TMovingAgent::chooseDrawOffset() {
    drawX = 0;
    drawY = 0;
}

// Only the first load shows in the name: a carrier of type A whose first load is of type B gives
// "A+B", whatever else it carries.
std::string TMovingAgent::imageName() const {
    if (carried.empty()) return typeName();
    return typeName() + "+" + carried.front()->typeName();
}

void TMovingAgent::act() {
    // A carried agent's stimulus named after the task that carries it fades; with no task there is no name.
    if (currentTask != nullptr && !carried.empty()) lowerCarriedStimuli();
    // The test comes after the fading, so the loads' stimuli fade in the cycles the agent waits as
    // well.
    if (waitsThisCycle()) return;
    // A step looks at the places ahead first: they are asked for while the agent perceives and selects.
    if (place != nullptr && !plainPath) {
        // A prefetch does not fault on a null pointer, so a direction without an accessible
        // neighbour needs no test.
        for (int offset : forwardOffsets) __builtin_prefetch(place->accessibleNeighbours[(angle + offset) % 8]);
        // And the agent's emission here, which a step withdraws.
        if (environment) environment->prefetchList(emittedName(), *place);
    }
    actNow();
}

// Expects a current task: its name is read without a test, which act has made before the call.
[[gnu::noinline]] void TMovingAgent::lowerCarriedStimuli() {
    for (const TAgentPtr& load : carried) load->lowerStimulus(currentTask->name);
}

// Counts 1 for the primitive itself before it runs. Handlers that take longer add their cycles
// through waitCycles, so a step counts 1 and then 3, together 4.
void TMovingAgent::executePrimitive(TPrimitive& primitive, int32_t& mark, int successAdvance, int failureAdvance) {
    if (currentTask != nullptr) countCurrentTask(1);
    switch (primitive.kind) {
        case primCarry:
            carry(primitive.args[0], mark, successAdvance, failureAdvance);
            break;
        case primCarryOne:
            carryOne(primitive.args[0], mark, successAdvance, failureAdvance);
            break;
        case primFollow:
            follow(primitive, mark, successAdvance, failureAdvance);
            break;
        case primMove:
            move(mark, successAdvance, failureAdvance);
            break;
        case primPutDown:
            putDown(mark, successAdvance, failureAdvance);
            break;
        default:
            TBioAgent::executePrimitive(primitive, mark, successAdvance, failureAdvance);
            break;
    }
}

// The loads follow their carrier's own record directly, in carrying order. readSubrecords relies
// on this, together with the number written after "carries", to tell which records belong to the
// carrier.
void TMovingAgent::writeRecord(TTextWriter& file) {
    TAgent::writeRecord(file);
    for (const TAgentPtr& load : carried) load->writeRecord(file);
}

void TMovingAgent::writeAttributes(TTextWriter& file) {
    TBioAgent::writeAttributes(file);
    file.write("index " + std::to_string(agentIndex) + " ");
    file.write("angle " + std::to_string(angle) + " ");
    file.write("carries " + std::to_string(carried.size()) + " ");
}

void TMovingAgent::readAttributes(const TStringList& tokens, bool placeInWorld) {
    // Without this a record that lacks "carries" would leave an older count standing, and
    // readSubrecords would take the records that follow for loads.
    readCarriedCount = 0;
    scanKeyValues(tokens, [this](const std::string& key, const std::string& value) {
        if (key == "index") {
            int32_t n = textToInt(value);
            // The range is tested on the full number, before the cast to eight bits, in which 256
            // would turn into 0.
            if (n < 0 || n > maxAgentIndex) refuseRecordValue("index", n, 0, maxAgentIndex);
            agentIndex = static_cast<uint8_t>(n);
        } else if (key == "angle") {
            int32_t n = textToInt(value);
            if (n < 0 || n > 7) refuseRecordValue("angle", n, 0, 7);
            angle = static_cast<uint8_t>(n);
        } else if (key == "carries") {
            readCarriedCount = textToInt(value);
        }
    });
    TBioAgent::readAttributes(tokens, placeInWorld);
}

// Reads as many loads as readAttributes found under "carries", so the attributes have to be read
// first. When the agents end before that number is reached, the loads read so far are kept.
void TMovingAgent::readSubrecords(TTextReader& file, bool placeInWorld) {
    TAgent::readSubrecords(file, placeInWorld);
    std::string line;
    for (int32_t i = 0; i < readCarriedCount; ++i) {
        bool found = false;
        for (;;) {
            // The position is taken before each line so that the end line can be given back: it
            // belongs to the reader of the whole list, which still has to see it.
            TTextReader::TMark before = file.mark();
            if (!file.readLine(line)) break;
            if (line == "//End agents") {
                file.restore(before);
                break;
            }
            // Lines that do not mention an agent are skipped on the way to the next load.
            if (lowerCase(line).find("agent") != std::string::npos) {
                found = true;
                break;
            }
        }
        if (!found) return;
        std::string loadClass = recordName(line);
        TAgentPtr load = species ? species->createAgent(loadClass, loadClass == foodClassName ? 20 : 0) : TAgentPtr{};
        if (!load) continue;
        TStringList tokens = recordBody(line, file);
        load = readAgentRecord(std::move(load), tokens, file, placeInWorld);
        // A record that gave the carried agent a place put it into the world instead.
        if (!load) continue;
        bool scheduled = load->readX != 0 && !placeInWorld;
        // The scheduler is given a plain pointer; the owning one goes into carried below.
        if (!scheduled && scheduler) scheduler->addNewAgent(load.get());
        load->carrier = this;
        carried.push_back(std::move(load));
    }
}

// The target is taken as given: the callers choose it from the accessible neighbours. The success
// advance and the wait follow even when the target refuses the agent, which then stays where it
// was but faces the target.
void TMovingAgent::moveTo(TAgentsPlace* target, int32_t& mark, int successAdvance, int /*failureAdvance*/) {
    if (environment && place != nullptr && !plainPath) {
        environment->prefetchCopies(emittedName(), *place);
        environment->prefetchList(emittedName(), *target);
    }
    // Has to come before setPlace, because the direction is worked out from the place the agent
    // still stands on.
    faceTowards(*target);
    TAgentsPlace* from = place;
    // A pointer that comes back is the agent itself, not taken by the target. It is handed to the
    // former place, as dropping it here would end the agent in the middle of its own action.
    if (TAgentPtr refused = setPlace(target)) setPlace(from, std::move(refused));
    mark += successAdvance;
    waitCycles(3);
}

// Without a place the result is empty. freeOfOwnType leaves out neighbours where an agent like
// this one already is. Each place is stored with its absolute direction, not with the offset it
// came from.
TPlaceRefs TMovingAgent::placesAt(const int offsets[], int count, bool freeOfOwnType) const {
    TPlaceRefs result(place);
    if (place == nullptr) return result;
    for (int i = 0; i < count; ++i) {
        const auto direction = static_cast<uint8_t>((angle + offsets[i]) % 8);
        TAgentsPlace* neighbour = place->accessibleNeighbours[direction];
        if (neighbour == nullptr) continue;
        if (freeOfOwnType && neighbour->hasAgentLike(*this)) continue;
        result.pushNeighbour(neighbour, direction);
    }
    return result;
}

TPlaceRefs TMovingAgent::forwardPlaces() { return placesAt(forwardOffsets, 3, true); }

TPlaceRefs TMovingAgent::otherPlaces() { return placesAt(otherOffsets, 5, true); }

// Unlike the two above, this keeps places occupied by the agent's own type, so follow may choose
// one that a random step would pass over.
TPlaceRefs TMovingAgent::neighbourPlaces() { return placesAt(allOffsets, 8, false); }

void TMovingAgent::beforeDestroy() {
    // The loads are moved to a local list first, so that carried is already empty while they are
    // let go, and each loses its carrier pointer before its own end can look at it.
    std::vector<TAgentPtr> cargo = std::move(carried);
    carried.clear();
    for (TAgentPtr& load : cargo) {
        load->carrier = nullptr;
        load.reset();
    }
    resetTaskCounts();
    TBioAgent::beforeDestroy();
}

// The caller becomes the owner of the agent returned. An agent that is not among the loads gives
// an empty pointer and changes nothing.
TAgentPtr TMovingAgent::releaseCarried(TAgent& agent) {
    auto found = std::find_if(carried.begin(), carried.end(), [&agent](const TAgentPtr& a) { return a.get() == &agent; });
    if (found == carried.end()) return {};
    TAgentPtr released = std::move(*found);
    carried.erase(found);
    released->carrier = nullptr;
    return released;
}

namespace {

// The count of a "task=count" line from the '=' on: plain digits are read here, anything else as the text
// helpers read numbers.
int32_t countAfter(std::string_view text) {
    // Nine digits give at most 999999999, which fits in 32 bits; longer texts could overflow the
    // loop below.
    if (text.empty() || text.size() > 9) return textToInt(text);
    int32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return textToInt(text);
        value = value * 10 + (c - '0');
    }
    return value;
}

// Adds n (0 to 9) to the count written from `from` on, digit by digit, when the count is written as
// countTask writes it (plain digits, no leading zero, at most nine); false, changing nothing, otherwise.
bool addInPlace(std::string& line, std::size_t from, int32_t n) {
    // Needs from to be no greater than the line's length, or the subtraction wraps. A leading zero
    // is refused because adding in place would keep it: "007" plus 3 would become "010" where the
    // caller writes "10".
    std::size_t size = line.size() - from;
    if (n < 0 || n > 9 || size == 0 || size > 9 || (line[from] == '0' && size > 1)) return false;
    for (std::size_t i = from; i < line.size(); ++i) {
        if (line[i] < '0' || line[i] > '9') return false;
    }
    // n is at most 9, so the carry past the last digit is 0 or 1.
    int32_t carry = n;
    // "199" plus 3 runs from the right: 9 + 3 leaves 2 and carries 1, 9 + 1 leaves 0 and carries
    // 1, 1 + 1 gives 2, hence "202". The loop ends early once nothing is carried.
    for (std::size_t i = line.size(); i-- > from && carry != 0;) {
        int32_t digit = line[i] - '0' + carry;
        carry = digit >= 10 ? 1 : 0;
        line[i] = static_cast<char>('0' + digit - 10 * carry);
    }
    // A carry left over needs one more digit: "99" plus 1 has become "00" and now becomes "100".
    if (carry != 0) line.insert(line.begin() + static_cast<std::ptrdiff_t>(from), '1');
    return true;
}

}  // namespace

// The kept index and value belong to the old lines. Dropping them keeps a count made ahead from
// being written into a line of the new list.
void TMovingAgent::setTaskCounts(TStringList lines) {
    taskCountLines = std::move(lines);
    countedLine = noCountedLine;
    countAhead = false;
}

// Brings the text of the counted line up to the kept value. It is const because readers such as
// taskCount need it. Cutting at the first '=' is right since a line is kept only for a name
// without one.
void TMovingAgent::writeCountAhead() const {
    if (!countAhead) return;
    countAhead = false;
    std::string& line = taskCountLines[countedLine];
    line.replace(line.find('=') + 1, std::string::npos, std::to_string(countedValue));
}

// Keeps a line only when its count is plain digits, at most nine and without a leading zero, so
// that the number and its text stand for each other exactly. A count such as 1000000000 is not
// kept and goes through countTaskLine each time.
void TMovingAgent::keepCounted(std::size_t at, std::size_t length) {
    std::string_view count = std::string_view(taskCountLines[at]).substr(length + 1);
    bool plain = !count.empty() && count.size() <= 9 && (count[0] != '0' || count.size() == 1) &&
                 std::all_of(count.begin(), count.end(), [](char c) { return c >= '0' && c <= '9'; });
    countedLine = plain ? at : noCountedLine;
    countedNameId = -1;
    if (!plain) return;
    countedValue = countAfter(count);
    countedName.assign(taskCountLines[at], 0, length);
}

void TMovingAgent::countTaskLine(const std::string& taskName, int32_t n) {
    const std::size_t length = taskName.size();
    auto nameOf = [length](const std::string& line) { return std::string_view(line.data(), length); };
    // Has to come before countedLine is changed, or the counts made ahead for the former task
    // would be lost.
    writeCountAhead();
    // The line of the task: its first '=' right after a name equal to the task's without regard to case. A
    // name holding '=' has no such line (it is asked only once a line looks like one); a name without one is
    // equal only to names without one.
    countedLine = noCountedLine;
    for (std::size_t at = 0; at < taskCountLines.size(); ++at) {
        std::string& line = taskCountLines[at];
        // The length test makes the access to line[length] and the view in nameOf valid. For "dig"
        // the line "Dig=4" passes on, while "digger=4" fails because its fourth character is not
        // '='.
        if (line.size() <= length || line[length] != '=') continue;
        if (!sameSpelling(nameOf(line), taskName) && !sameText(nameOf(line), taskName)) continue;
        if (taskName.find('=') != std::string::npos) break;
        // The general way below serves counts that cannot be added to digit by digit, such as
        // those of ten digits or with a sign, and an n outside 0 to 9.
        if (!addInPlace(line, length + 1, n)) {
            std::string_view old = std::string_view(line).substr(length + 1);
            int32_t counted = countAfter(old) + n;
            char digits[16];
            auto written = std::to_chars(digits, digits + sizeof digits, counted);
            auto size = static_cast<std::size_t>(written.ptr - digits);
            if (size == old.size()) {
                std::copy(digits, written.ptr, line.begin() + static_cast<std::ptrdiff_t>(length + 1));
            } else {
                line.replace(length + 1, std::string::npos, digits, size);
            }
        }
        keepCounted(at, length);
        return;
    }
    // A first count opens a line at the end. A name that holds '=' is not kept afterwards, because
    // writeCountAhead would cut its line at the wrong place.
    taskCountLines.push_back(taskName + "=" + std::to_string(n));
    if (taskName.find('=') == std::string::npos) keepCounted(taskCountLines.size() - 1, length);
}

// Compares the names without regard to case and gives the first match, or 0 for a task that was
// never counted.
int32_t TMovingAgent::taskCount(const std::string& taskName) const {
    writeCountAhead();
    for (const std::string& line : taskCountLines) {
        std::size_t equals = line.find('=');
        if (equals != std::string::npos && sameText(std::string_view(line).substr(0, equals), taskName)) {
            return textToInt(std::string_view(line).substr(equals + 1));
        }
    }
    return 0;
}

// The cycles of the wait are credited to the current task at once, when the wait begins, not as
// they pass.
void TMovingAgent::waitCycles(int32_t n) {
    if (currentTask != nullptr) countCurrentTask(n);
    setWait(n);
}

void TMovingAgent::faceTowards(const TPlace& target) {
    if (place == nullptr) return;
    // The signs reduce any distance to one of the eight directions: from (5, 5) to (9, 5) gives dx
    // 1 and dy 0. When no direction fits, as for the agent's own place, the angle is 0.
    int32_t dx = signOf(target.x - place->x);
    int32_t dy = signOf(target.y - place->y);
    angle = 0;
    for (uint8_t k = 0; k < 8; ++k) {
        if (directions[k].dx == dx && directions[k].dy == dy) angle = k;
    }
}

// Prefers the three places ahead and looks at the other five only when none of those is free. An
// agent closed in on all sides succeeds without moving, drawing a random number or waiting.
void TMovingAgent::randomStep(int32_t& mark, int successAdvance, int failureAdvance) {
    TPlaceRefs places = forwardPlaces();
    if (places.empty()) places = otherPlaces();
    if (places.empty()) {
        mark += successAdvance;
        return;
    }
    TAgentsPlace* target = places[static_cast<std::size_t>(randomInt(static_cast<int32_t>(places.size())))];
    moveTo(target, mark, successAdvance, failureAdvance);
}

void TMovingAgent::move(int32_t& mark, int successAdvance, int failureAdvance) {
    if (place == nullptr) {
        mark += failureAdvance;
        return;
    }
    randomStep(mark, successAdvance, failureAdvance);
}

// Sums sign times strength: strengths 5 and 2 with signs 1 and -1 give 3. On the agent's own place
// the strength comes from perceivedValue, elsewhere from the place's intensity.
float TMovingAgent::followScore(const TPrimitive& primitive, TAgentsPlace* at) const {
    float score = 0.0F;
    for (int i = 0; i < primitive.argCount; ++i) {
        auto argument = static_cast<std::size_t>(i);
        const int32_t nameId = primitive.argumentNameId(argument);
        float strength = at == place ? perceivedValue(primitive.args[argument], nameId) : at->perceivedIntensity(nameId);
        score += static_cast<float>(primitive.signs[static_cast<std::size_t>(i)]) * strength;
    }
    return score;
}

// Tells whether the agent may step at random when no place around is better. A living emitter of a
// name with a positive sign on its own place holds it there; the three source names and names with
// a sign of 0 or less do not. The agent must have a place.
bool TMovingAgent::mayWander(const TPrimitive& primitive) const {
    // Only a name of the same number as a source's may be spelled as one.
    static const std::array<int32_t, 3> sourceNumbers = {stimulusNameId("light"), stimulusNameId("humidity"), stimulusNameId("loc_food")};
    for (int i = 0; i < primitive.argCount; ++i) {
        const auto argument = static_cast<std::size_t>(i);
        const std::string& name = primitive.args[argument];
        const int32_t nameId = primitive.argumentNameId(argument);
        if (std::find(sourceNumbers.begin(), sourceNumbers.end(), nameId) != sourceNumbers.end() &&
            (name == "light" || name == "humidity" || name == "loc_food")) {
            continue;
        }
        if (primitive.signs[argument] <= 0) continue;
        if (place->hasLivingEmitterHere(nameId)) return false;
    }
    return true;
}

// Moves to the neighbour with the highest score, provided it is higher than the score here. Scores
// are worked out for the places around first, and the choice is made in a second pass.
void TMovingAgent::follow(const TPrimitive& primitive, int32_t& mark, int successAdvance, int failureAdvance) {
    if (place == nullptr) {
        mark += failureAdvance;
        return;
    }
    float here = followScore(primitive, place);
    float best = here;
    TPlaceRefs bestPlaces;
    TAgentsPlace* ahead = nullptr;
    TPlaceRefs candidates = neighbourPlaces();
    if (candidates.empty()) {
        if (mayWander(primitive)) {
            randomStep(mark, successAdvance, failureAdvance);
            mark += successAdvance;
        } else {
            mark += failureAdvance;
        }
        return;
    }
    // Taken from neighbours, not accessibleNeighbours: if the way ahead is blocked, this matches
    // none of the candidates and gives no preference.
    TPlace* straightAhead = place->neighbours[angle];
    // The scores of the places around, each the sum over the arguments in order, as followScore makes it; the
    // environment gives each argument's intensity at every place around at once (the plain path asks
    // followScore place by place).
    std::array<float, 8> totals{};
    // The intensities of each argument's name: a name given twice is asked once.
    std::array<std::array<float, 8>, maxPrimitiveArguments> strengths;
    if (plainPath) [[unlikely]] {
        for (std::size_t k = 0; k < candidates.size(); ++k) totals[k] = followScore(primitive, candidates[k]);
    }
    for (int i = 0; i < primitive.argCount && !plainPath; ++i) {
        auto argument = static_cast<std::size_t>(i);
        const int32_t nameId = primitive.argumentNameId(argument);
        std::size_t asked = argument;
        for (std::size_t before = 0; before < argument; ++before) {
            if (primitive.argumentNameId(before) == nameId) {
                asked = before;
                break;
            }
        }
        if (asked == argument) {
            if (environment) {
                environment->perceivedIntensitiesAt(candidates, nameId, strengths[argument].data());
            } else {
                strengths[argument].fill(0.0F);
            }
        }
        auto sign = static_cast<float>(primitive.signs[argument]);
        for (std::size_t k = 0; k < candidates.size(); ++k) totals[k] += sign * strengths[asked][k];
    }
    // With 2 here and the candidates 2, 5, 3, 5, the first is noted as equal, the 5 clears the
    // list and becomes best, the 3 is skipped and the last 5 joins. Two places remain.
    for (std::size_t k = 0; k < candidates.size(); ++k) {
        TAgentsPlace* candidate = candidates[k];
        float total = totals[k];
        if (total < best) continue;
        if (total > best) {
            bestPlaces.clear();
            ahead = nullptr;
            best = total;
        }
        if (candidate == straightAhead) ahead = candidate;
        bestPlaces.push_back(candidate);
    }
    // Candidates that only equal the score here were collected too, but they do not count as an
    // improvement.
    if (best > here) {
        // Among equals the place straight ahead wins without a draw, so a random number is used
        // only when the choice is open.
        TAgentsPlace* target =
            ahead != nullptr ? ahead : bestPlaces[static_cast<std::size_t>(randomInt(static_cast<int32_t>(bestPlaces.size())))];
        moveTo(target, mark, successAdvance, failureAdvance);
        return;
    }
    if (mayWander(primitive)) randomStep(mark, successAdvance, failureAdvance);
    mark += failureAdvance;
}

// setPlace(nullptr) takes the agent off its place and hands over the owning pointer. If none comes
// back there is nothing to own, and carried stays unchanged.
void TMovingAgent::pickUp(TAgent& agent) {
    TAgentPtr load = agent.setPlace(nullptr);
    if (!load) return;
    load->carrier = this;
    carried.push_back(std::move(load));
}

void TMovingAgent::carry(const std::string& stimulusName, int32_t& mark, int successAdvance, int failureAdvance) {
    if (place == nullptr) {
        mark += failureAdvance;
        return;
    }
    // The capacity is read and rounded at each call, so a change of the variable takes effect with
    // the next carry. Without that variable the limit is 0.
    int32_t limit = carryingCapacity != nullptr ? roundToInt(carryingCapacity->getValue()) : 0;
    TAgentRefs found = place->emittersHere(stimulusName, limit);
    // A carrier that emits the name itself never picks itself up.
    found.erase(std::remove(found.begin(), found.end(), this), found.end());
    if (found.empty()) {
        mark += failureAdvance;
        return;
    }
    // Works on the list gathered beforehand, since each pick-up changes who is at the place.
    for (TAgent* load : found) pickUp(*load);
    mark += successAdvance;
}

// Takes the first living emitter only, and the carrying capacity plays no part.
void TMovingAgent::carryOne(const std::string& stimulusName, int32_t& mark, int successAdvance, int failureAdvance) {
    if (place == nullptr) {
        mark += failureAdvance;
        return;
    }
    TAgentRefs found = place->livingEmittersHere(stimulusName);
    // The agent may emit the name itself and must not become its own load.
    found.erase(std::remove(found.begin(), found.end(), this), found.end());
    if (found.empty()) {
        mark += failureAdvance;
        return;
    }
    pickUp(*found.front());
    mark += successAdvance;
}

void TMovingAgent::putDown(int32_t& mark, int successAdvance, int failureAdvance) {
    // A carrier that is carried itself has no place to put its load on: it keeps it.
    if (carried.empty() || place == nullptr) {
        mark += failureAdvance;
        return;
    }
    // Moving the loads out first leaves carried free to take back the refused ones during the
    // loop: of three loads with one refused, carried ends with that one. The primitive succeeds
    // even then.
    std::vector<TAgentPtr> load = std::move(carried);
    carried.clear();
    for (TAgentPtr& agent : load) {
        // The plain pointer is needed because the owning one is moved away as an argument of the
        // very call made on the agent.
        TAgent* putting = agent.get();
        putting->carrier = nullptr;
        if (TAgentPtr refused = putting->setPlace(place, std::move(agent))) {
            refused->carrier = this;
            carried.push_back(std::move(refused));
        }
    }
    mark += successAdvance;
}

// --------------------------------------------------------------------------------------- TReproductiveAgent

TReproductiveAgent::TReproductiveAgent(int32_t number, TClassDescriptor* classDescriptor)
    : TMovingAgent(number, classDescriptor),
      mother(number),
      reproducingInterval(variableNamed(variables, "reproducingInterval")) {
    if (scheduler) {
        lineage = scheduler->nextLineage;
        // The counter is a signed 32-bit number: at its largest value every later lineage shares that value.
        if (scheduler->nextLineage < std::numeric_limits<int32_t>::max()) ++scheduler->nextLineage;
    }
}

// Reproduction is handled here and does not pass through the base, so the 1 that the base counts
// for each primitive is not added.
void TReproductiveAgent::executePrimitive(TPrimitive& primitive, int32_t& mark, int successAdvance, int failureAdvance) {
    if (primitive.kind == primReproduce) {
        reproduce(mark, successAdvance, failureAdvance);
    } else {
        TMovingAgent::executePrimitive(primitive, mark, successAdvance, failureAdvance);
    }
}

void TReproductiveAgent::writeAttributes(TTextWriter& file) {
    TMovingAgent::writeAttributes(file);
    file.write("mother " + std::to_string(mother) + " ");
}

// Picks out "mother" alone; the base scans the same tokens again for the other keys.
void TReproductiveAgent::readAttributes(const TStringList& tokens, bool placeInWorld) {
    scanKeyValues(tokens, [this](const std::string& key, const std::string& value) {
        if (key == "mother") mother = textToInt(value);
    });
    TMovingAgent::readAttributes(tokens, placeInWorld);
}

void TReproductiveAgent::reproduce(int32_t& mark, int successAdvance, int failureAdvance) {
    if (place == nullptr) {
        mark += failureAdvance;
        return;
    }
    // A class that gives nothing, or a missing species or simulation, means no child, but the
    // interval is still raised and the primitive succeeds.
    if (classDescriptor != nullptr && !classDescriptor->gives.empty() && species && simulation) {
        int32_t x = place->x;
        int32_t y = place->y;
        // The child is created with this agent's lineage as its number, which the constructor
        // above keeps as mother when the child is of a reproductive kind.
        simulation->placeAgent(species->createAgent(classDescriptor->gives, lineage), x, y);
    }
    if (reproducingInterval != nullptr) reproducingInterval->addToValue(reproducingInterval->getMax());
    mark += successAdvance;
}
