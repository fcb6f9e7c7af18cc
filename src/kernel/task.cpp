/*
 * Turns the text of tasks and primitives into objects, runs a task step by step through its agent,
 * and writes it back as text. A primitive's name becomes a numeric kind looked up in two name
 * tables, so createPrimitiveNames has to run before primitives are read. A running task goes
 * through startTask, stepTask and finishTask, with execMark as the position in the sequence and
 * activityLevel as the strength left. Copies of a task share their primitives and rates through
 * shared pointers, so the readers build new objects and swap them in.
 */
#include "kernel/task.h"

#include <algorithm>
#include <new>

#include "kernel/agent.h"
#include "kernel/expressions.h"
#include "kernel/species.h"
#include "kernel/stimulus.h"
#include "text/errors.h"
#include "text/textfile.h"

TStringList primitiveNames;

void createPrimitiveNames() { primitiveNames = TSpecies::primitivesFor("TReproductiveAgent"); }

// The order fixes the kinds: add is 11, choose 12, deposit 13 and set 14. A name inserted before
// the end would shift the kinds after it.
const TStringList& secondEditionPrimitiveNames() {
    static const TStringList names = {"add", "choose", "deposit", "set"};
    return names;
}

// The first table is searched before the second. The offset is the constant 11, not the size of
// primitiveNames, so the two ranges stay apart only while that table holds no more than eleven
// names.
int primitiveIndex(const std::string& name) {
    for (size_t i = 0; i < primitiveNames.size(); ++i) {
        if (sameText(primitiveNames[i], name)) return static_cast<int>(i);
    }
    const TStringList& later = secondEditionPrimitiveNames();
    for (size_t i = 0; i < later.size(); ++i) {
        if (sameText(later[i], name)) return firstSecondEditionKind + static_cast<int>(i);
    }
    return -1;
}

// The inverse of primitiveIndex: kind 13 is past the first table and gives later[2], "deposit". A
// kind beyond both tables gives an empty string.
std::string primitiveNameOf(uint8_t kind) {
    if (kind < primitiveNames.size()) return primitiveNames[kind];
    const TStringList& later = secondEditionPrimitiveNames();
    if (kind >= firstSecondEditionKind && kind - firstSecondEditionKind < static_cast<int>(later.size())) {
        return later[kind - firstSecondEditionKind];
    }
    return {};
}

namespace {

// "set(NAME EXPRESSION)" and "add(NAME EXPRESSION)": the expression may hold parentheses of its own, so the
// arguments run to the last ")"; the first word names the variable, the rest (blanks removed) is the expression.
void parseAssignment(TPrimitive& primitive, const std::string& normalized) {
    size_t open = normalized.find('(');
    size_t close = normalized.rfind(')');
    // Without a pair of parentheses in the right order the primitive keeps the argCount of 0 and
    // the empty expression that parsePrimitive has just set.
    if (open == std::string::npos || close == std::string::npos || close <= open) return;
    std::string inner = trimSeparators(normalized.substr(open + 1, close - open - 1));
    if (inner.empty()) return;
    size_t blank = inner.find(' ');
    // "add(n a + 1)" gives args "n" and "a+1" and an argCount of 2. With no blank inside, substr
    // takes the whole text as the variable and no expression is made.
    primitive.args[0] = inner.substr(0, blank);
    primitive.signs[0] = 1;
    primitive.argCount = 1;
    if (blank == std::string::npos) return;
    primitive.args[1] = stripBlanks(inner.substr(blank + 1));
    primitive.signs[1] = 1;
    primitive.argCount = 2;
    primitive.expression = parseArithExpression(primitive.args[1]);
}

}  // namespace

void TPrimitive::parsePrimitive(const std::string& text) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    // The layout checks stand in a member function because argumentNumbers is private. The warning
    // is switched off around them because offsetof is used on a class that is not standard layout.
    static_assert(alignof(TPrimitive) == cacheLine);
    static_assert(offsetof(TPrimitive, signs) + sizeof(signs) <= cacheLine);
    static_assert(offsetof(TPrimitive, args) >= offsetof(TPrimitive, argumentNumbers) + sizeof(argumentNumbers));
#pragma GCC diagnostic pop
    std::string normalized = normalizeBlanks(text);
    std::string primitiveName = trimSeparators(textBefore(normalized, "("));
    int index = primitiveIndex(primitiveName);
    // Thrown before any member is changed, so an unknown name leaves the primitive as it was.
    if (index < 0) throw EInOutError("", "unknown primitive \"" + normalized + "\"");
    kind = static_cast<uint8_t>(index);

    argCount = 0;
    // The cached name numbers belong to the old argument texts; without this, argumentNameId would
    // go on returning them after a second parse.
    argumentNumbers.fill(-1);
    expression.reset();
    // These two leave early because the general path below stops at the first ")" and splits at
    // every blank, which would cut an expression apart.
    if (sameText(primitiveName, "set") || sameText(primitiveName, "add")) {
        parseAssignment(*this, normalized);
        return;
    }
    // 1-based positions: a just after the first "(", b at the first ")"; arguments only when at least
    // two characters lie between them.
    size_t open = normalized.find('(');
    size_t close = normalized.find(')');
    long a = (open == std::string::npos ? 0 : static_cast<long>(open) + 1) + 1;
    long b = close == std::string::npos ? 0 : static_cast<long>(close) + 1;
    // In "follow(ab)" a is 8 and b is 10, so the difference is 2 and substr(7, 2) gives "ab".
    // Empty parentheses, or a missing ")" with b at 0, return here with no arguments.
    if (b - a < 2) return;
    std::string inner = normalizeBlanks(normalized.substr(static_cast<size_t>(a - 1), static_cast<size_t>(b - a)));
    size_t start = 0;
    while (start < inner.size()) {
        size_t end = inner.find(' ', start);
        if (end == std::string::npos) end = inner.size();
        // Checked before storing, since args and signs have room for ten entries only.
        if (argCount == maxPrimitiveArguments) {
            throw EInOutError("", "more than " + std::to_string(maxPrimitiveArguments) + " arguments in primitive \"" +
                                      normalized + "\"");
        }
        std::string word = inner.substr(start, end - start);
        start = end + 1;
        // The sign is split off so that args holds the bare name: "-b" is stored as "b" with sign
        // -1, and argumentsText puts the minus back.
        bool negative = word[0] == '-';
        signs[argCount] = negative ? -1 : 1;
        args[argCount] = negative ? word.substr(1) : word;
        ++argCount;
    }
}

std::string TPrimitive::argumentsText() const {
    std::string text;
    for (int i = 0; i < argCount; ++i) {
        if (i > 0) text += ' ';
        if (signs[i] < 0) text += '-';
        text += args[i];
    }
    return text;
}

std::string TPrimitive::primitiveText() const {
    return primitiveNameOf(kind) + "(" + argumentsText() + ")";
}

// items is never null, so size() and the iterators can dereference it without a test, even for a
// task that has read no primitives.
TPrimitiveList::TPrimitiveList() {
    // Every task starts with none; the empty list is shared too.
    static const std::shared_ptr<const TItems> none = std::make_shared<const TItems>();
    items = none;
}

// Members are initialised in the order of their declaration, not of this list.
// activityLevelDecrement comes before name in the class, so the parameter is still intact when it
// is compared with "default"; declaring name earlier would make the test read a moved-from string.
TTask::TTask(std::string name, float weight, float threshold)
    : threshold(threshold),
      weight(weight),
      activityLevelDecrement(name == "default" ? 0.0f : 1.0f),
      initialThreshold(threshold),
      name(std::move(name)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    static_assert(alignof(TTask) == cacheLine);
    static_assert(offsetof(TTask, nameNumber) + sizeof(nameNumber) <= cacheLine);
    static_assert(offsetof(TTask, editionRules) + sizeof(editionRules) <= cacheLine);
    static_assert(offsetof(TTask, primitives) + sizeof(primitives) <= cacheLine);
#pragma GCC diagnostic pop
}

// Only pointers are copied for the primitives, the stop primitive and the rates. Activity,
// activation and execMark are left out, so the copy keeps the constructor's zeros and starts at
// rest.
void TTask::takeRatesAndPrimitives(const TTask& original) {
    weightIncrement = original.weightIncrement;
    thresholdIncrement = original.thresholdIncrement;
    thresholdDecrement = original.thresholdDecrement;
    activityLevelDecrement = original.activityLevelDecrement;
    primitives = original.primitives;
    stopPrimitive = original.stopPrimitive;
    rates = original.rates;
    editionRules = original.editionRules;
}

const TEditionRates& TTask::editionRates() const {
    static const TEditionRates defaults;
    return rates ? *rates : defaults;
}

void TTask::takeEditionRules() {
    // Rates equal to the defaults are dropped, so writeTask leaves the second-edition keys out for
    // such a task. This comes before the reference is taken, because the reset may destroy the
    // object it would refer to.
    if (rates && *rates == TEditionRates{}) rates.reset();
    const TEditionRates& r = editionRates();
    // A steepness of 2 and a quit chance of 0.1 with no fall or rise give 1 | 2 = 3. Fall and rise
    // count when they differ from 0, whatever their sign.
    editionRules = static_cast<uint8_t>((r.steepness > 0.0f ? taskRespondsByChance : 0) |
                                        (r.quitChance > 0.0f ? taskQuits : 0) |
                                        (r.thresholdFall != 0.0f || r.thresholdRise != 0.0f ? taskLearns : 0));
}

std::unique_ptr<TTask> TTask::copyTask() const {
    auto task = std::make_unique<TTask>(name, weight, threshold);
    task->takeRatesAndPrimitives(*this);
    return task;
}

TTask* TTask::copyTaskInto(void* room) const {
    auto* task = new (room) TTask(name, weight, threshold);
    task->takeRatesAndPrimitives(*this);
    return task;
}

bool TTask::canContinue() const {
    // The size is made signed before 1 is subtracted, so an empty list gives -1 and the test
    // fails; unsigned arithmetic would wrap to a huge number. With three primitives the valid
    // marks are 0 to 2.
    return activityLevel > 0.0f && execMark <= static_cast<int64_t>(primitives.size()) - 1;
}

void TTask::decayActivity() {
    // Clamped at 0: a level of 0.5 with a decrement of 1 ends at 0. A decrement of 0, as the
    // constructor gives the task "default", leaves the level unchanged.
    float rest = activityLevel - activityLevelDecrement;
    activityLevel = rest >= 0.0f ? rest : 0.0f;
}

void TTask::startTask(TAgent& agent) {
    // The activation that triggered the task becomes its activity, and must be moved before it is
    // cleared. It then stays 0 until applyStimulus sets it again.
    activityLevel = activationLevel;
    activationLevel = 0.0f;
    // A learning threshold keeps what it learned.
    if ((editionRules & taskLearns) == 0) threshold = initialThreshold;
    execMark = 0;
    stepTask(agent);
}

void TTask::stepTask(TAgent& agent) {
    // A mark outside the sequence ends the task, which also covers an empty list and a mark read
    // from a file. This method does not advance execMark itself.
    if (execMark < 0 || execMark > static_cast<int64_t>(primitives.size()) - 1) {
        agent.endTask();
    } else {
        agent.runPrimitive(*primitives[static_cast<size_t>(execMark)], execMark);
    }
}

void TTask::finishTask(TAgent& agent) {
    // The stop primitive runs first, while execMark and activityLevel still hold the values the
    // task ended with.
    if (stopPrimitive) agent.runPrimitive(*stopPrimitive, execMark);
    execMark = 0;
    activityLevel = 0.0f;
    activationLevel = 0.0f;
}

// With the default decrement of 0.5 the threshold falls by 0.05. initialThreshold is untouched, so
// unless the task has taskLearns, its next startTask undoes the change.
void TTask::lowerThreshold() { threshold = static_cast<float>(threshold - thresholdDecrement * 0.1); }

void TTask::learnFrom(double activation) {
    if (activation == 0.0) return;
    // With an activation of 10 and an activity of 4 left, the share is 0.6; the default increments
    // then add 0.06 to the weight and 0.6 to the threshold. It has to run before finishTask, which
    // clears activityLevel and would make the share 1.
    float share = static_cast<float>((activation - activityLevel) / activation);
    weight = weight + weightIncrement * share;
    if ((editionRules & taskLearns) == 0) threshold = threshold + thresholdIncrement * share;
}

void TTask::writeTask(TTextWriter& file, bool withPrimitives) const {
    // One line, built in one string.
    std::string line;
    line.reserve(256);
    line.append("task ").append(name);
    // Weight and threshold go through realToText, unlike the other real values, which are written
    // by realToFixed3.
    line.append(" {weight ").append(realToText(8, weight));
    line.append(" threshold ").append(realToText(8, threshold));
    line.append(" initialthreshold ").append(realToFixed3(initialThreshold));
    line.append(" activitylevel ").append(realToFixed3(activityLevel));
    line.append(" weightincrement ").append(realToFixed3(weightIncrement));
    line.append(" thresholdincrement ").append(realToFixed3(thresholdIncrement));
    line.append(" thresholddecrement ").append(realToFixed3(thresholdDecrement));
    line.append(" activityleveldecrement ").append(realToFixed3(activityLevelDecrement));
    line.append(" activationlevel ").append(realToFixed3(activationLevel));
    line.append(" execmark ").append(std::to_string(execMark));
    if (rates) {
        line.append(" steepness ").append(realToFixed3(rates->steepness));
        line.append(" quit ").append(realToFixed3(rates->quitChance));
        line.append(" fall ").append(realToFixed3(rates->thresholdFall));
        line.append(" rise ").append(realToFixed3(rates->thresholdRise));
        line.append(" minthreshold ").append(realToFixed3(rates->minThreshold));
        line.append(" maxthreshold ").append(realToFixed3(rates->maxThreshold));
        line.append(" spread ").append(realToFixed3(rates->thresholdSpread));
    }
    line.append("}");
    file.writeLine(line);
    // Written without a line end, so the group closes as "{}" when nothing follows, and otherwise
    // the first primitive stands on the same line as the brace.
    file.write("{");
    if (withPrimitives) {
        for (const auto& primitive : primitives) {
            file.writeLine((primitive->isRepeat ? "repeat " : "do ") + primitive->primitiveText());
        }
        if (stopPrimitive) file.writeLine("stop " + stopPrimitive->primitiveText());
    }
    file.writeLine("}");
}

void TTask::readTaskAttributes(const TStringList& tokens) {
    // The rates are shared with the copies: new ones are made, never changed in place.
    TEditionRates read = editionRates();
    scanKeyValues(tokens, [this, &read](const std::string& rawKey, const std::string& text) {
        std::string key = lowerCase(rawKey);
        if (key == "weight") {
            weight = textToReal(text);
        } else if (key == "threshold") {
            threshold = textToReal(text);
            // A record that gives only a threshold starts with both values equal; an
            // initialthreshold key handled afterwards replaces this one.
            initialThreshold = threshold;
        } else if (key == "initialthreshold") {
            initialThreshold = textToReal(text);
        } else if (key == "activitylevel") {
            activityLevel = textToReal(text);
        } else if (key == "weightincrement") {
            weightIncrement = textToReal(text);
        } else if (key == "thresholdincrement") {
            thresholdIncrement = textToReal(text);
        } else if (key == "thresholddecrement") {
            thresholdDecrement = textToReal(text);
        } else if (key == "activityleveldecrement") {
            activityLevelDecrement = textToReal(text);
        } else if (key == "activationlevel") {
            activationLevel = textToReal(text);
        } else if (key == "execmark") {
            // A position in the sequence is never negative.
            execMark = std::max(0, roundToInt(textToReal(text)));
        } else if (key == "steepness") {
            read.steepness = textToReal(text);
        } else if (key == "quit") {
            read.quitChance = textToReal(text);
        } else if (key == "fall") {
            read.thresholdFall = textToReal(text);
        } else if (key == "rise") {
            read.thresholdRise = textToReal(text);
        } else if (key == "minthreshold") {
            read.minThreshold = textToReal(text);
        } else if (key == "maxthreshold") {
            read.maxThreshold = textToReal(text);
        } else if (key == "spread") {
            read.thresholdSpread = textToReal(text);
        }
    });
    // The new object is made only if a rate changed, so a task that reads the same values keeps
    // sharing the old one. The rules are derived after this, as they depend on the rates now held.
    if (!(read == editionRates())) rates = std::make_shared<const TEditionRates>(read);
    takeEditionRules();
}

void TTask::readPrimitives(const TStringList& tokens) {
    TPrimitiveList::TItems read;
    try {
        // The bound i + 1 keeps the text after a keyword within the list, so a keyword in last
        // place is ignored and an empty list reads nothing.
        for (size_t i = 0; i + 1 < tokens.size(); ++i) {
            const std::string& word = tokens[i];
            if (word == "do" || word == "repeat") {
                auto primitive = std::make_unique<TPrimitive>();
                primitive->parsePrimitive(tokens[i + 1]);
                primitive->isRepeat = word == "repeat";
                read.push_back(std::move(primitive));
            } else if (word == "stop") {
                // The old stop primitive is dropped before parsing, so a refused text leaves the
                // task with none. Of several stop entries the last one holds, and without any the
                // earlier stop primitive stays.
                stopPrimitive.reset();
                auto primitive = std::make_unique<TPrimitive>();
                primitive->parsePrimitive(tokens[i + 1]);
                stopPrimitive = std::move(primitive);
            }
        }
    } catch (...) {
        // A refused primitive leaves the task with those read before it.
        primitives.assign(std::move(read));
        throw;
    }
    // The list is replaced as a whole, even by an empty one; copies that share the old list keep
    // it unchanged.
    primitives.assign(std::move(read));
}
