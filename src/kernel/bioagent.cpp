/*
 * Carries out the primitives of living agents as changes to their food, cure and lifetime
 * variables, and as deaths and successors. executePrimitive picks the operation, and the operation
 * reports its outcome by adding the success or the failure advance to the caller's mark. Death
 * takes two steps: die flags the agent and tells the scheduler, then leaveWorld hands its
 * ownership to the scheduler, so the object outlives the call that ended it. Brood and food alter
 * this path by overriding die, eat, loseFood and live. A variable the class lacks is a null
 * pointer, which the operations test before use.
 */
#include "kernel/bioagent.h"

#include <algorithm>

#include "kernel/place.h"
#include "kernel/scheduler.h"
#include "kernel/simulation.h"
#include "kernel/species.h"
#include "kernel/task.h"
#include "kernel/variables.h"
#include "text/system.h"
#include "text/textfile.h"

namespace {

// A dead agent leaves its place (or its carrier) and waits with the scheduler until the purge destroys it.
// Without a scheduler there is no purge: the agent then stays where it is, dead, and goes with its place.
void leaveWorld(TAgent& agent) {
    if (!scheduler) return;
    scheduler->keepDead(agent.takeOutOfWorld());
}

// Gives null for an agent of another kind and for a null pointer alike, so callers test the result
// once.
TBioAgent* livingAgent(TAgent* agent) { return dynamic_cast<TBioAgent*>(agent); }

}  // namespace

TVariable* variableNamed(const TDictionary<TVariable>& variables, const char* name) {
    TVariable* variable = variables.atKey(name);
    // The descriptor's own spelling is compared as well, so a key that the dictionary matches more
    // loosely does not count.
    return variable != nullptr && variable->descriptor->name == name ? variable : nullptr;
}

// ------------------------------------------------------------------------------------------------ TBioAgent

TBioAgent::TBioAgent(int32_t lineage, TClassDescriptor* classDescriptor)
    : TAgent(classDescriptor),
      lineage(lineage),
      cureLevel(variableNamed(variables, "cureLevel")),
      foodLevel(variableNamed(variables, "foodLevel")),
      lifeTime(variableNamed(variables, "lifeTime")) {}

// A dead agent can still be reached until the purge; it then does nothing.
void TBioAgent::live() {
    if (!dead) TAgent::live();
}

// The mark belongs to the caller, and the operations here move it by one of the two advances,
// including when the primitive is refused.
void TBioAgent::executePrimitive(TPrimitive& primitive, int32_t& mark, int successAdvance, int failureAdvance) {
    switch (primitive.kind) {
        case primCure:
            // Without an argument the agent cures itself; otherwise the first argument names the
            // stimulus whose emitters are cured.
            if (primitive.argCount == 0) {
                cureSelf(mark, successAdvance, failureAdvance);
            } else {
                cureOthers(primitive.args[0], mark, successAdvance, failureAdvance);
            }
            break;
        case primEat:
            eat(primitive.args[0], mark, successAdvance, failureAdvance);
            break;
        case primKill:
            kill(primitive.args[0], mark, successAdvance, failureAdvance);
            break;
        case primMature:
            mature(mark, successAdvance, failureAdvance);
            break;
        default:
            if (primitive.kind >= firstSecondEditionKind && secondEdition) {
                executeSecondEdition(primitive, mark, successAdvance, failureAdvance);
            } else {
                refusePrimitive(primitive, mark, failureAdvance);
            }
            break;
    }
}

void TBioAgent::refusePrimitive(const TPrimitive& primitive, int32_t& mark, int failureAdvance) {
    std::string primitiveName = primitiveNameOf(primitive.kind);
    debugLogOnce("primitive " + className() + " " + primitiveName,
                 "Class " + className() + " does not carry out the primitive " + primitiveName + ": the step fails");
    mark += failureAdvance;
}

void TBioAgent::writeAttributes(TTextWriter& file) {
    TAgent::writeAttributes(file);
    file.write("lineage " + std::to_string(lineage) + " ");
}

void TBioAgent::readAttributes(const TStringList& tokens, bool placeInWorld) {
    scanKeyValues(tokens, [this](const std::string& key, const std::string& value) {
        if (key == "lineage") lineage = textToInt(value);
    });
    // Comes after the lineage is read, because the base class is the one told whether to place the
    // agent in the world.
    TAgent::readAttributes(tokens, placeInWorld);
}

void TBioAgent::gainFood() {
    if (foodLevel != nullptr) foodLevel->addToValue(1.0F);
}

void TBioAgent::loseFood() {
    if (foodLevel != nullptr) foodLevel->addToValue(-1.0F);
}

// The result is empty when the class has no next stage or no species is loaded, so callers must
// test it before placing it.
TAgentPtr TBioAgent::makeNextStage() {
    if (classDescriptor == nullptr || classDescriptor->next.empty() || !species) return {};
    return species->createAgent(classDescriptor->next, lineage);
}

// Only the first call flags the agent and tells the scheduler; a later one just advances the mark.
// The agent keeps its place here, and the caller takes it out afterwards with leaveWorld.
void TBioAgent::die(int32_t& mark, int successAdvance, int /*failureAdvance*/) {
    if (!dead) {
        dead = true;
        if (scheduler) scheduler->markDead(this);
    }
    mark += successAdvance;
}

void TBioAgent::mature(int32_t& mark, int successAdvance, int failureAdvance) {
    // Without a place there is nowhere to put the next stage: the stage waits until the agent stands somewhere.
    if (place == nullptr || cureLevel == nullptr || lifeTime == nullptr) {
        mark += failureAdvance;
        return;
    }
    bool starved = foodLevel != nullptr && foodLevel->getMin() == foodLevel->getValue();
    bool ill = cureLevel->getMin() == cureLevel->getValue();
    bool grown = lifeTime->getMax() == lifeTime->getValue();
    // Any one of the three ends the stage, and the step then succeeds even if no successor
    // follows.
    if (!starved && !ill && !grown) {
        mark += failureAdvance;
        return;
    }
    die(mark, successAdvance, failureAdvance);
    // Hunger and illness outweigh age: with lifeTime at its maximum but foodLevel at its minimum,
    // the agent dies without a next stage.
    bool matured = (foodLevel == nullptr || foodLevel->getMin() < foodLevel->getValue()) &&
                   cureLevel->getMin() < cureLevel->getValue() && lifeTime->getMax() == lifeTime->getValue();
    if (matured && simulation) {
        int32_t x = place->x;
        int32_t y = place->y;
        if (TAgentPtr child = makeNextStage()) simulation->placeAgent(std::move(child), x, y);
    }
    // Comes last because the position for the next stage is read from the place, which the agent
    // leaves here.
    leaveWorld(*this);
}

void TBioAgent::eat(const std::string& stimulusName, int32_t& mark, int successAdvance, int failureAdvance) {
    if (!isHungry() || place == nullptr) {
        mark += failureAdvance;
        return;
    }
    // One of the living emitters standing here, at random: counted, then the one drawn is found again, so
    // that no list is made.
    const TStimulusCopies* emitted = place->stimuliHere(stimulusName);
    // A copy counts only while its emitter is alive and still stands on this place.
    auto living = [this](const TStimulus& stimulus) {
        TAgent* emitter = stimulus.emitter;
        return emitter != nullptr && !emitter->isDead() && emitter->place == place;
    };
    int32_t count = emitted != nullptr ? static_cast<int32_t>(std::count_if(emitted->begin(), emitted->end(), living)) : 0;
    if (count == 0) {
        mark += failureAdvance;
        return;
    }
    int32_t drawn = randomInt(count);
    TAgent* chosen = nullptr;
    for (const auto& stimulus : *emitted) {
        // The draw goes down only at living emitters, because the left side is tested first. With
        // three of them and a draw of 1, the first lowers it to 0 and the second is chosen.
        if (living(stimulus) && drawn-- == 0) {
            chosen = stimulus.emitter;
            break;
        }
    }
    TBioAgent* meal = livingAgent(chosen);
    // No second emitter is drawn when this one is not a living agent or has no food left: the step
    // fails.
    if (meal == nullptr || !meal->hasFood()) {
        mark += failureAdvance;
        return;
    }
    // On a food agent this may use up the last unit and take it off the place, so the list of
    // copies is not read after it.
    meal->loseFood();
    gainFood();
    mark += successAdvance;
}

bool TBioAgent::needsCure() { return cureLevel != nullptr && cureLevel->getMax() > cureLevel->getValue(); }

// The share is taken of the range's width, without adding the minimum: for 0 to 100 and for 50 to
// 150 alike, the agent is hungry below 80.
bool TBioAgent::isHungry() {
    return foodLevel != nullptr && (foodLevel->getMax() - foodLevel->getMin()) * 0.8F > foodLevel->getValue();
}

bool TBioAgent::isStarving() {
    return foodLevel != nullptr && (foodLevel->getMax() - foodLevel->getMin()) * 0.2F > foodLevel->getValue();
}

// An agent without a foodLevel counts as having food, so it can be eaten from without running out.
bool TBioAgent::hasFood() { return foodLevel == nullptr || foodLevel->getValue() > 0.0F; }

void TBioAgent::cureSelf(int32_t& mark, int successAdvance, int failureAdvance) {
    if (cureLevel == nullptr) {
        mark += failureAdvance;
        return;
    }
    cureLevel->addToValue(1.0F);
    // Tested after the unit is added: with a maximum of 10, going from 8 to 9 succeeds, while
    // going from 9 to 10 takes the failure advance.
    mark += needsCure() ? successAdvance : failureAdvance;
}

// Each emitter that needs it gets one unit, and one cured agent is enough for success.
void TBioAgent::cureOthers(const std::string& stimulusName, int32_t& mark, int successAdvance, int failureAdvance) {
    bool cured = false;
    if (place != nullptr) {
        for (TAgent* candidate : place->livingEmittersHere(stimulusName)) {
            TBioAgent* patient = livingAgent(candidate);
            if (patient == nullptr || !patient->needsCure()) continue;
            patient->cureLevel->addToValue(1.0F);
            cured = true;
        }
    }
    mark += cured ? successAdvance : failureAdvance;
}

// Looks for the candidate with the lowest lifeTime value; those without that variable are passed
// over.
void TBioAgent::kill(const std::string& type, int32_t& mark, int successAdvance, int failureAdvance) {
    TBioAgent* victim = nullptr;
    if (place != nullptr) {
        double best = 0.0;
        for (TAgent* candidate : place->agentsOfType(type)) {
            TBioAgent* living = livingAgent(candidate);
            if (living == nullptr || living->lifeTime == nullptr) continue;
            float age = living->lifeTime->getValue();
            if (victim == nullptr || age < best) {
                victim = living;
                // Later candidates are compared with the rounded value: after 3.4 is noted as 3, a
                // candidate of 3.2 does not replace it.
                best = roundHalfEven(age);
            }
        }
    }
    if (victim == nullptr) {
        mark += failureAdvance;
        return;
    }
    // The victim's own die runs, so killed brood still leaves food, and it moves the killer's
    // mark. It must come before leaveWorld, while the victim still has its place.
    victim->die(mark, successAdvance, failureAdvance);
    leaveWorld(*victim);
}

// ---------------------------------------------------------------------------------------------- TBroodAgent

TBroodAgent::TBroodAgent(int32_t lineage, TClassDescriptor* classDescriptor) : TBioAgent(lineage, classDescriptor) {}

// Siblings on one place take turns: the one that finds its flag clear emits the sum for all and
// flags the others, which then each give their own stimuli once and clear their flag. With
// intensities 2, 3 and 5 the sum is 10; negative ones count as 0.
TEmission TBroodAgent::emittedStimuli() {
    TEmission emission;
    if (counted || place == nullptr) {
        counted = false;
        emission.own = &externalStimuli;
        return emission;
    }
    TAgentRefs siblings = place->agentsOfType(typeName());
    emission.copies.reserve(externalStimuli.size());
    for (std::size_t i = 0; i < externalStimuli.size(); ++i) {
        float sum = 0.0F;
        for (TAgent* sibling : siblings) {
            // Siblings share the stimulus layout of one class; one with fewer stimuli adds nothing here.
            if (i < sibling->externalStimuli.size()) sum += realMax(0.0F, sibling->externalStimuli[i]->currentIntensity());
        }
        emission.copies.push_back(externalStimuli[i]->copyWithIntensity(sum));
    }
    for (TAgent* sibling : siblings) {
        if (auto* brood = dynamic_cast<TBroodAgent*>(sibling)) brood->counted = true;
    }
    // The loop above can flag this agent too; clearing it lets its next request make a sum again.
    counted = false;
    return emission;
}

void TBroodAgent::live() {
    if (dead) return;
    TBioAgent::live();
    // The test is on the shared cycle count, so brood agents that live in the same cycle refresh
    // together.
    if (cycleCount % 20 == 0 && place != nullptr) place->emitAgentStimuli(*this);
    if (isStarving() && lifeTime != nullptr) lifeTime->addToValue(-10.0F);
}

// A lifeTime of 50 out of 100 gives 10 + 8 = 18 units; a full one gives 28.
int32_t TBroodAgent::foodLeft() const {
    if (lifeTime == nullptr) return 8;
    double share = static_cast<double>(lifeTime->getValue()) * 20.0 / static_cast<double>(lifeTime->getMax());
    return roundToInt(roundHalfEven(share) + 8.0);
}

void TBroodAgent::die(int32_t& mark, int successAdvance, int failureAdvance) {
    // Without a class "Food" in the species no food is made, and the death goes on.
    if (!dead && place != nullptr && species && simulation) {
        int32_t x = place->x;
        int32_t y = place->y;
        // Done before the base class sets the dead flag, which is what keeps a second call from
        // leaving another heap.
        simulation->placeAgent(species->createAgent(foodClassName, foodLeft()), x, y);
    }
    TBioAgent::die(mark, successAdvance, failureAdvance);
}

void TBroodAgent::mature(int32_t& mark, int successAdvance, int failureAdvance) {
    if (place == nullptr) {
        mark += failureAdvance;
        return;
    }
    TBioAgent::mature(mark, successAdvance, failureAdvance);
}

void TBroodAgent::eat(const std::string& stimulusName, int32_t& mark, int successAdvance, int failureAdvance) {
    if (place == nullptr || !isHungry()) {
        mark += failureAdvance;
        return;
    }
    // The success advance is passed for both outcomes, so finding nothing moves the mark just as a
    // meal does.
    TBioAgent::eat(stimulusName, mark, successAdvance, successAdvance);
}

// ---------------------------------------------------------------------------------------------------- TFood

TFood::TFood(TClassDescriptor* classDescriptor, float amount) : TBioAgent(0, classDescriptor) {
    if (foodLevel != nullptr) foodLevel->value = amount;
    if (!scheduler) return;
    scheduler->registerHook(foodDecreaseInterval, foodDecreaseHook, decreaseFood);
    if (simulation) {
        scheduler->registerHook(simulation->feedingTime(), addingFoodHook, [] {
            // Tested again when the hook runs, since the simulation may be gone by then.
            if (simulation) simulation->supplyFood();
        });
    }
}

void TFood::lowerStimulus(const std::string& /*name*/) {}

// Food runs no tasks of its own here: its whole life is the loss of one unit.
void TFood::live() {
    if (!dead && place != nullptr) loseFood();
}

void TFood::loseFood() {
    if (foodLevel == nullptr) return;
    foodLevel->addToValue(-1.0F);
    if (foodLevel->getValue() <= 0.0F) {
        // This death is no step of a task, so the mark it advances is thrown away.
        int32_t scratch = 0;
        die(scratch, 0, 0);
        leaveWorld(*this);
    }
}

void decreaseFood() {
    if (!scheduler) return;
    // Food that runs out dies but stays in the list until the purge, so the list keeps its length here.
    for (std::size_t i = 0; i < scheduler->passiveAgents.size(); ++i) {
        if (TAgent* agent = scheduler->passiveAgents[i]) agent->live();
    }
}
