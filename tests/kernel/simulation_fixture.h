#pragma once
// A small world for the tests of the world frame and the agent core: a nest drawn as text, classes built in
// code with fixed-intensity stimuli, and a test agent whose primitives are scripted.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "display/displaymanager.h"
#include "experiments/nestfile.h"
#include "kernel/agent.h"
#include "kernel/environment.h"
#include "kernel/events.h"
#include "kernel/nestcodes.h"
#include "kernel/place.h"
#include "kernel/scheduler.h"
#include "kernel/simulation.h"
#include "kernel/species.h"
#include "kernel/stimdescriptor.h"
#include "kernel/task.h"
#include "kernel/variables.h"
#include "support/textfiles.h"
#include "text/system.h"

namespace worldtest {

// Records what the simulation tells the window.
struct TRecordedEvents : TSimulationEvents {
    std::vector<std::string> lines;  // "log X", "born TYPE", "died TYPE", in order
    void logEvent(const std::string& event) override { lines.push_back("log " + event); }
    void agentBorn(TAgent& agent) override { lines.push_back("born " + agent.typeName()); }
    void agentDied(TAgent& agent) override { lines.push_back("died " + agent.typeName()); }
};

// An agent of the tests: every primitive it runs is logged as "name(arg)" and succeeds unless `fails` says
// otherwise. The kind's flags are fields, so that one class serves as active, passive, dead, moving agent.
class TTestAgent : public TAgent {
public:
    explicit TTestAgent(TClassDescriptor* cls) : TAgent(cls) {}

    bool active = true;
    bool dead = false;
    bool moving = false;
    bool reproductive = false;
    int32_t number = 0;
    std::vector<std::string>* log = nullptr;           // the primitives run
    std::function<bool(const TPrimitive&)> fails;       // a primitive that fails
    std::function<void()> onLive;                       // run at the start of live
    std::vector<TAgentPtr> cargo;                       // what this agent carries

    bool isActive() const override { return active; }
    bool isDead() const override { return dead; }
    bool isMoving() const override { return moving; }
    bool isReproductive() const override { return reproductive; }
    int32_t index() const override { return number; }
    void live() override {
        if (onLive) onLive();
        TAgent::live();
    }
    void executePrimitive(TPrimitive& primitive, int32_t& mark, int successAdvance, int failureAdvance) override {
        if (log != nullptr) log->push_back(primitive.primitiveText());
        mark += (fails && fails(primitive)) ? failureAdvance : successAdvance;
    }
    TAgentPtr releaseCarried(TAgent& agent) override {
        for (auto it = cargo.begin(); it != cargo.end(); ++it) {
            if (it->get() == &agent) {
                TAgentPtr owned = std::move(*it);
                cargo.erase(it);
                return owned;
            }
        }
        return {};
    }
    void beforeDestroy() override {
        cargo.clear();
        TAgent::beforeDestroy();
    }
    void carry(TAgentPtr agent) {
        agent->carrier = this;
        cargo.push_back(std::move(agent));
    }
};

// Lines of a nest: '#' obstacle, '.' free, 'L' light, 'H' humidity, 'F' food location, 'O' outside,
// any digit d a code of d; every line is one row, from row 1. The source lists follow from the codes.
inline void loadNest(const std::vector<std::string>& rows) {
    displayManager.nestHeight = static_cast<int32_t>(rows.size());
    displayManager.nestWidth = rows.empty() ? 0 : static_cast<int32_t>(rows[0].size());
    for (auto& column : nestCodes) {
        for (auto& code : column) code = 0;
    }
    for (int32_t y = 1; y <= displayManager.nestHeight; ++y) {
        for (int32_t x = 1; x <= displayManager.nestWidth; ++x) {
            char c = rows[static_cast<std::size_t>(y - 1)][static_cast<std::size_t>(x - 1)];
            int32_t code = 0;
            switch (c) {
                case '#': code = codeObstacle; break;
                case 'L': code = codeLight; break;
                case 'H': code = codeHumidity; break;
                case 'F': code = codeFoodLocation; break;
                case 'O': code = codeOutside; break;
                case '.': code = codeFree; break;
                default: code = c - '0'; break;
            }
            nestCodes[x][y] = code;
        }
    }
    collectSources();
}

inline std::string readDebugLog() { return contentOf(programDir + "debug.txt"); }

// What the agent's record writes, with LF for CR LF.
inline std::string recordText(TAgent& agent) {
    const std::string text = writtenText([&agent](TTextWriter& file) { agent.writeRecord(file); });
    std::string lines;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        lines += text[i];
    }
    return lines;
}

// The world of one test: built in SetUp's state, torn down completely at the end.
class TWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        createDefaultStimulus();
        createPrimitiveNames();
        displayManager = TDisplayManager{};
        setSimulationEvents(&events);
        seedRandom(12345);
        std::ofstream(programDir + "debug.txt", std::ios::trunc).close();
    }
    void TearDown() override {
        simulation.reset();
        scheduler.reset();
        environment.reset();
        species.reset();
        classes.clear();
        setSimulationEvents(nullptr);
        setProgress(nullptr);
        displayManager = TDisplayManager{};
        cycleCount = 0;
    }

    // A simulation on the nest, with its neighbourhoods built when `ready`.
    void buildWorld(const std::vector<std::string>& rows, bool ready = true) {
        loadNest(rows);
        simulation = std::make_unique<TSimulation>(nullptr, nestCodes);
        if (ready) simulation->buildNeighbourhoods();
    }

    TClassDescriptor* makeClass(const std::string& name, const std::string& type) {
        classes.push_back(std::make_unique<TClassDescriptor>(name, "TTest", type, nullptr));
        return classes.back().get();
    }
    static TStimDescriptor* addFixedStimulus(TClassDescriptor* cls, const std::string& name, float value,
                                             bool internal = false) {
        TStimDescriptor* stimulus = cls->addStimulus(name);
        stimulus->kind = TStimKind::fixed;
        stimulus->fixedValue = value;
        stimulus->internal = internal;
        return stimulus;
    }
    // A task with its primitives ("do move()", "repeat eat(food)", "stop putDown()", blank-separated).
    static TTask* addTask(TClassDescriptor* cls, const std::string& name, float weight, float threshold,
                          const std::string& primitives = "do move()") {
        TTask* task = cls->addTask(name);
        task->weight = weight;
        task->threshold = threshold;
        task->initialThreshold = threshold;
        task->readPrimitives(splitTokens(primitives));
        return task;
    }

    TTestAgent* newAgent(TClassDescriptor* cls, TAgentPtr& owner) {
        owner = makeAgent<TTestAgent>(cls);
        auto* agent = static_cast<TTestAgent*>(owner.get());
        agent->log = &primitivesRun;
        return agent;
    }
    // A test agent of the class placed at (x, y) with placeAgent.
    TTestAgent* placeNew(TClassDescriptor* cls, int32_t x, int32_t y) {
        TAgentPtr owner;
        TTestAgent* agent = newAgent(cls, owner);
        simulation->placeAgent(std::move(owner), x, y);
        return agent;
    }
    // An agent of its own class emitting `name` at `value`, placed at (x, y).
    TTestAgent* emitter(const std::string& name, float value, int32_t x, int32_t y) {
        TClassDescriptor* cls = makeClass("E" + std::to_string(classes.size()), "emitter");
        addFixedStimulus(cls, name, value);
        return placeNew(cls, x, y);
    }

    TRecordedEvents events;
    std::vector<std::string> primitivesRun;
    std::vector<std::unique_ptr<TClassDescriptor>> classes;
};

}  // namespace worldtest
