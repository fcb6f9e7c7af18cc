#pragma once
// A world for the tests of the living, brood, food, moving and reproductive agents: the kernel species and a
// small species of tests/fixtures/colony/, a nest drawn as text, agents made by the species' factory and
// placed with the simulation, and primitives run one at a time.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "display/displaymanager.h"
#include "kernel/agentkinds.h"
#include "kernel/bioagent.h"
#include "kernel/environment.h"
#include "kernel/events.h"
#include "kernel/expressions.h"
#include "kernel/movingagent.h"
#include "kernel/passiveagent.h"
#include "kernel/place.h"
#include "kernel/scheduler.h"
#include "kernel/simulation.h"
#include "kernel/simulation_fixture.h"
#include "kernel/species.h"
#include "kernel/stimdescriptor.h"
#include "kernel/task.h"
#include "kernel/variables.h"
#include "support/testworld.h"
#include "text/system.h"
#include "text/textfile.h"

namespace colonytest {

// The world of worldtest::TWorldTest with the kernel species in use and the agent kinds registered.
class TColonyTest : public worldtest::TWorldTest {
protected:
    void SetUp() override {
        cycleCount = 0;
        TWorldTest::SetUp();
        registerAgentKinds();
        species = std::make_unique<TSpecies>();
    }
    void TearDown() override {
        TWorldTest::TearDown();
        compilingClass = nullptr;
        currentAgent = nullptr;
    }

    // Reads a species of tests/fixtures/colony/ into the species in use.
    static void readSpecies(const std::string& name) {
        TTextReader file = TTextReader::open(fixturePath("colony/" + name));
        species->readFrom(file);
    }
    static TClassDescriptor& classNamed(const std::string& name) {
        TClassDescriptor* found = species->classes.atKey(name);
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }

    // A simulation of the species' class "Simulation" on the nest (see worldtest::loadNest), with its sources
    // installed and its neighbourhoods built.
    static void buildWorld(const std::vector<std::string>& rows) {
        worldtest::loadNest(rows);
        simulation = std::make_unique<TSimulation>(species->classes.atKey("Simulation"), nestCodes);
        simulation->installSources();
        simulation->buildNeighbourhoods();
    }

    // An agent of the class made by the species and placed at (x, y).
    template <class T = TAgent>
    static T* placeNew(const std::string& className, int32_t x, int32_t y, int32_t n = 0) {
        TAgent* placed = simulation->placeAgent(species->createAgent(className, n), x, y);
        T* agent = dynamic_cast<T*>(placed);
        EXPECT_NE(agent, nullptr) << className;
        return agent;
    }
    static TAgentsPlace& placeAt(int32_t x, int32_t y) { return *simulation->placeAt(x, y); }

    // Runs one primitive written as in a task ("eat(food)"), "do" or "repeat"; returns what it added to the mark.
    static int32_t run(TAgent& agent, const std::string& text, bool repeat = false) {
        TPrimitive primitive;
        primitive.parsePrimitive(text);
        primitive.isRepeat = repeat;
        int32_t mark = 0;
        agent.runPrimitive(primitive, mark);
        return mark;
    }

    static void steps(int32_t n) {
        for (int32_t i = 0; i < n; ++i) simulation->step();
    }

    // The number of agents of the type standing on the place.
    static std::size_t countOn(const TAgentsPlace& place, const std::string& type) { return place.agentsOfType(type).size(); }

    static bool scheduled(const TAgent* agent) {
        for (const TAgentRefs* list : {&scheduler->activeAgents, &scheduler->newAgents, &scheduler->passiveAgents}) {
            for (const TAgent* a : *list) {
                if (a == agent) return true;
            }
        }
        return false;
    }

    static void setValue(TVariable* variable, float value) {
        ASSERT_NE(variable, nullptr);
        variable->value = value;
        variable->stamp = cycleCount;
    }

};

// Results of "do" primitives.
constexpr int32_t doSuccess = 1;
constexpr int32_t doFailure = 100;
// Results of "repeat" primitives.
constexpr int32_t repeatSuccess = 0;
constexpr int32_t repeatFailure = 1;

}  // namespace colonytest
