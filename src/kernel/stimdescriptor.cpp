/*
 * Turns a stimulus rule read from a record into a number for each cycle. Reading goes in steps:
 * readFrom sets the kind, readValuesFrom fills the fields and source trees that kind uses, and
 * compileTrees derives the trees that nextValue evaluates. printOn writes the source trees back,
 * so a record does not depend on compilation. The intensity itself lives in the TStimulus passed
 * in, so one descriptor can serve many stimuli.
 */
#include "kernel/stimdescriptor.h"

#include "kernel/stimulus.h"
#include "text/textfile.h"

// Borrowed from the holder below; null until createDefaultStimulus has run.
TStimDescriptor* defaultStimulus = nullptr;

namespace {

std::unique_ptr<TStimDescriptor>& defaultStimulusHolder() {
    static std::unique_ptr<TStimDescriptor> holder;
    return holder;
}

// The tree of a value text; the empty tree when the text holds nothing.
std::unique_ptr<TArithTree> arithFrom(const std::string& text) {
    std::unique_ptr<TArithTree> tree = parseArithExpression(text);
    // An empty tree stands in for null, which lets printOn, compileTrees and nextValue use the
    // trees without a null check.
    if (!tree) tree = std::make_unique<TemptyArithTree>();
    return tree;
}

std::unique_ptr<TBoolTree> boolFrom(const std::string& text) {
    std::unique_ptr<TBoolTree> tree = parseBoolExpression(text);
    if (!tree) tree = std::make_unique<TemptyBoolTree>();
    return tree;
}

}  // namespace

const char* stimKindName(TStimKind kind) {
    switch (kind) {
        case TStimKind::fixed: return "fixed";
        case TStimKind::normal: return "normal";
        case TStimKind::increment: return "increment";
        case TStimKind::threshold: return "threshold";
        case TStimKind::none: break;
    }
    return "";
}

TStimDescriptor::TStimDescriptor(std::string name) : name(std::move(name)) { resetRule(); }

// Also serves the constructor, since the tree pointers have no initializers of their own and would
// otherwise start null. The name and its cached number stay.
void TStimDescriptor::resetRule() {
    internal = false;
    kind = TStimKind::none;
    fixedValue = 0.0f;
    valueTree = std::make_unique<TemptyArithTree>();
    valueCompiled = std::make_unique<TemptyArithTree>();
    ifTree = std::make_unique<TemptyBoolTree>();
    ifCompiled = std::make_unique<TemptyBoolTree>();
    thenTree = std::make_unique<TemptyArithTree>();
    thenCompiled = std::make_unique<TemptyArithTree>();
    elseTree = std::make_unique<TemptyArithTree>();
    elseCompiled = std::make_unique<TemptyArithTree>();
    stepMin = 0.0f;
    stepMax = 0.0f;
}

void TStimDescriptor::readFrom(const TStringList& tokens) {
    scanKeyValues(tokens, [this](const std::string& key, const std::string& value) {
        if (key == "range") {
            internal = value == "internal";
        } else if (key == "type") {
            // A type that matches none of the four names leaves kind as it was.
            for (TStimKind k : {TStimKind::fixed, TStimKind::normal, TStimKind::increment, TStimKind::threshold}) {
                if (value == stimKindName(k)) kind = k;
            }
        }
    });
}

// Needs the kind from readFrom, because the same key is stored differently: "value" is a number
// for fixed and an expression for normal. Keys foreign to the kind are skipped. A tree read here
// affects nextValue only after compileTrees.
void TStimDescriptor::readValuesFrom(const TStringList& tokens) {
    scanKeyValues(tokens, [this](const std::string& key, const std::string& rawValue) {
        std::string value = stripBlanks(rawValue);
        switch (kind) {
            case TStimKind::fixed:
                if (key == "value") fixedValue = textToReal(value);
                break;
            case TStimKind::normal:
                if (key == "value") valueTree = arithFrom(value);
                break;
            case TStimKind::increment:
                if (key == "step") {
                    valueTree = arithFrom(value);
                } else if (key == "min") {
                    stepMin = textToReal(value);
                } else if (key == "max") {
                    stepMax = textToReal(value);
                }
                break;
            case TStimKind::threshold:
                if (key == "if") {
                    ifTree = boolFrom(value);
                } else if (key == "then") {
                    thenTree = arithFrom(value);
                } else if (key == "else") {
                    elseTree = arithFrom(value);
                }
                break;
            case TStimKind::none:
                break;
        }
    });
}

void TStimDescriptor::printOn(TTextWriter& file) const {
    file.writeLine("stim " + name + " {range " + (internal ? "internal" : "external") + " type " +
                   stimKindName(kind) + "}");
    switch (kind) {
        case TStimKind::fixed:
            file.writeLine("\t{value " + realToFixed3(fixedValue) + "}");
            break;
        case TStimKind::normal:
            file.writeLine("\t{value " + valueTree->fileText() + "}");
            break;
        case TStimKind::increment:
            file.writeLine("\t{step " + valueTree->fileText());
            file.writeLine("\tmin " + realToFixed3(stepMin) + " max " + realToFixed3(stepMax) + "}");
            break;
        case TStimKind::threshold:
            file.writeLine("\t{if " + ifTree->fileText());
            file.writeLine("\tthen " + thenTree->fileText());
            file.writeLine("\telse " + elseTree->fileText() + "}");
            break;
        case TStimKind::none:
            // An empty group, so that the reader's second group is this one and not the next record's.
            file.writeLine("\t{}");
            break;
    }
}

void TStimDescriptor::compileTrees() {
    valueCompiled = valueTree->compile();
    ifCompiled = ifTree->compile();
    thenCompiled = thenTree->compile();
    elseCompiled = elseTree->compile();
}

// Zeroing first makes an increment rule start from its first limited step instead of adding to an
// older intensity.
float TStimDescriptor::startValue(TStimulus& stimulus) {
    stimulus.intensity = 0.0f;
    return nextValue(stimulus);
}

float TStimDescriptor::nextValue(TStimulus& stimulus) {
    // evaluate() takes no argument, so the emitter is set before any tree is evaluated.
    currentAgent = stimulus.emitter;
    float v = 0.0f;
    switch (kind) {
        case TStimKind::fixed:
            v = fixedValue;
            break;
        case TStimKind::normal:
            v = valueCompiled->evaluate();
            break;
        case TStimKind::increment: {
            float step = valueCompiled->evaluate();
            // The step is limited, not the resulting intensity. With step 5, min 1, max 3 and
            // intensity 4, the step becomes 3 and the result 7. The upper limit is applied last,
            // so it wins if min exceeds max; with both left at 0 the intensity stays put.
            step = realMax(step, stepMin);
            step = realMin(step, stepMax);
            v = step + stimulus.intensity;
            break;
        }
        case TStimKind::threshold:
            v = ifCompiled->evaluate() ? thenCompiled->evaluate() : elseCompiled->evaluate();
            break;
        case TStimKind::none:
            break;
    }
    // A negative step can carry the sum below zero: intensity 2 with a limited step of -5 gives
    // -3, returned as 0.
    return realMax(v, 0.0f);
}

void createDefaultStimulus() {
    std::unique_ptr<TStimDescriptor>& holder = defaultStimulusHolder();
    if (holder) {
        holder->resetRule();
    } else {
        holder = std::make_unique<TStimDescriptor>("default");
    }
    // These follow resetRule, which would set the rule back to external and none. A fixed rule
    // uses no tree, so compileTrees is not needed.
    holder->internal = true;
    holder->kind = TStimKind::fixed;
    holder->fixedValue = 1.0f;
    defaultStimulus = holder.get();
}
