#pragma once
// The living agents: TBioAgent (lineage, death, and the primitives "cure", "eat", "kill" and "mature" on the
// class's variables "cureLevel", "foodLevel" and "lifeTime"), TBroodAgent (the immobile young: it sums its
// emission with its siblings', starves, and leaves food when it dies) and TFood (a passive heap of food, eaten
// unit by unit and slowly decaying).

#include <cstdint>
#include <string>

#include "kernel/agent.h"

class TVariable;

// The agent's variable of exactly that name (with case), or none.
TVariable* variableNamed(const TDictionary<TVariable>& variables, const char* name);

// The food supply's hooks, registered by every food agent.
constexpr int32_t foodDecreaseInterval = 1000;
inline constexpr const char* foodDecreaseHook = "Food Decrease";
inline constexpr const char* addingFoodHook = "Adding Food";
// The class of the food agents that brood leaves and the food supply adds.
inline constexpr const char* foodClassName = "Food";

// The kinds of primitives: their positions in primitiveNames.
enum TPrimitiveKind : uint8_t {
    primCarry = 0,
    primCarryOne = 1,
    primCure = 2,
    primEat = 3,
    primFeed = 4,
    primFollow = 5,
    primKill = 6,
    primMature = 7,
    primMove = 8,
    primPutDown = 9,
    primReproduce = 10,
};

class TBioAgent : public TAgent {
public:
    TBioAgent(int32_t lineage, TClassDescriptor* classDescriptor);

    int32_t lineage = 0;
    bool dead = false;
    TVariable* cureLevel = nullptr;
    TVariable* foodLevel = nullptr;
    TVariable* lifeTime = nullptr;

    // --- overrides of TAgent, in slot order ---
    void live() override;
    void executePrimitive(TPrimitive& primitive, int32_t& mark, int successAdvance, int failureAdvance) override;
    void writeAttributes(TTextWriter& file) override;
    void readAttributes(const TStringList& tokens, bool placeInWorld) override;

    // --- the operations of living agents, in slot order ---
    virtual void gainFood();
    virtual void loseFood();
    // An agent of the class's "next" class with this agent's lineage; none when there is none.
    virtual TAgentPtr makeNextStage();
    virtual void die(int32_t& mark, int successAdvance, int failureAdvance);
    virtual void mature(int32_t& mark, int successAdvance, int failureAdvance);
    virtual void eat(const std::string& stimulusName, int32_t& mark, int successAdvance, int failureAdvance);

    bool isDead() const override { return dead; }

    // The conditions on the variables' current values; hungry and starving compare the value with a share
    // of the range's width.
    bool needsCure();
    bool isHungry();
    bool isStarving();
    bool hasFood();

protected:
    // The primitives of living agents.
    void cureSelf(int32_t& mark, int successAdvance, int failureAdvance);
    void cureOthers(const std::string& stimulusName, int32_t& mark, int successAdvance, int failureAdvance);
    void kill(const std::string& type, int32_t& mark, int successAdvance, int failureAdvance);
    // A primitive this kind of agent does not carry out: the step fails, and debug.txt says so once per
    // class and primitive.
    void refusePrimitive(const TPrimitive& primitive, int32_t& mark, int failureAdvance);
};

class TBroodAgent : public TBioAgent {
public:
    TBroodAgent(int32_t lineage, TClassDescriptor* classDescriptor);

    // Set when a sibling has just included this agent's stimuli in its own sum.
    bool counted = true;

    bool isBrood() const override { return true; }
    // Its own stimuli once after it was counted in a sibling's sum, else copies holding the sum of every
    // sibling's stimuli on the place.
    TEmission emittedStimuli() override;
    const TStimulusList& stimuliToWithdraw() override { return externalStimuli; }
    // Lives; every 20 cycles refreshes its emission; a starving brood agent loses 10 units of lifeTime.
    void live() override;
    // Leaves food on its place first.
    void die(int32_t& mark, int successAdvance, int failureAdvance) override;
    void mature(int32_t& mark, int successAdvance, int failureAdvance) override;
    // Succeeds whether or not food was found, as long as the agent stands somewhere and is hungry.
    void eat(const std::string& stimulusName, int32_t& mark, int successAdvance, int failureAdvance) override;

    // The food a dead brood agent leaves: lifeTime x 20 / its maximum, rounded, plus 8.
    int32_t foodLeft() const;
};

class TFood : public TBioAgent {
public:
    // foodLevel starts at `amount` exactly (not clamped); registers the food hooks with the scheduler.
    TFood(TClassDescriptor* classDescriptor, float amount);

    bool isActive() const override { return false; }
    void lowerStimulus(const std::string& name) override;
    // Decays by one unit (through the "Food Decrease" hook, which makes every passive agent live).
    void live() override;
    // One unit less; food that has none left dies and leaves its place at once.
    void loseFood() override;
};

// The action of the "Food Decrease" hook: every passive agent of the scheduler lives once, in list order.
void decreaseFood();
