#pragma once
// Stimulus descriptors: how a class's stimulus is emitted (internal or external) and how its intensity
// is computed each cycle (fixed, normal, increment, threshold).

#include <cstdint>
#include <memory>
#include <string>

#include "kernel/expressions.h"
#include "kernel/stimulus.h"
#include "text/strutils.h"

class TTextWriter;
class TStimulus;

enum class TStimKind : uint16_t { none, fixed, normal, increment, threshold };

// "fixed", "normal", "increment", "threshold"; "" for none.
const char* stimKindName(TStimKind kind);

class TStimDescriptor {
public:
    explicit TStimDescriptor(std::string name);

    bool internal = false;
    TStimKind kind = TStimKind::none;
    const std::string name;  // given at creation, never changed
    float fixedValue = 0.0f;
    // The trees as read (written back and shown) and their compiled forms (evaluated); never null.
    std::unique_ptr<TArithTree> valueTree;
    std::unique_ptr<TArithTree> valueCompiled;
    std::unique_ptr<TBoolTree> ifTree;
    std::unique_ptr<TBoolTree> ifCompiled;
    std::unique_ptr<TArithTree> thenTree;
    std::unique_ptr<TArithTree> thenCompiled;
    std::unique_ptr<TArithTree> elseTree;
    std::unique_ptr<TArithTree> elseCompiled;
    float stepMin = 0.0f;
    float stepMax = 0.0f;

    // The header body: "range internal|external type fixed|normal|increment|threshold".
    void readFrom(const TStringList& tokens);
    // The second group, by kind: "value X", "step X min A max B", "if C then X else Y".
    void readValuesFrom(const TStringList& tokens);
    // The header line and the second group. A descriptor of kind none is written with an empty second
    // group "{}", so that reading the file back does not take the next record's group for its own.
    void printOn(TTextWriter& file) const;
    // Compiles the four trees for compilingClass.
    void compileTrees();
    // Sets the stimulus's intensity to 0 and gives nextValue.
    float startValue(TStimulus& stimulus);
    // This cycle's intensity of the stimulus (never negative); sets currentAgent to its emitter.
    float nextValue(TStimulus& stimulus);
    // Back to the rule of a new descriptor: external, of kind none, every tree empty, every value 0.
    void resetRule();
    // The number of the name (stimulusNameId).
    int32_t nameId() const {
        if (nameNumber < 0) nameNumber = stimulusNameId(name);
        return nameNumber;
    }

private:
    mutable int32_t nameNumber = -1;
};

// The stimulus "default" (internal, fixed at 1) that every class without a parent holds; owned by no
// class.
extern TStimDescriptor* defaultStimulus;
// Makes defaultStimulus, or brings the existing one back to its start state (the same object, so
// that classes holding it keep a valid reference).
void createDefaultStimulus();
