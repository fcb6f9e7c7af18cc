#pragma once
// Shared set-up of the species language tests: a fresh kernel species, the text of species written
// through a writer, and an agent whose primitives succeed or fail as the test says.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "kernel/agent.h"
#include "kernel/species.h"
#include "kernel/stimdescriptor.h"
#include "kernel/task.h"
#include "support/testworld.h"
#include "support/textfiles.h"
#include "text/strutils.h"
#include "text/system.h"
#include "text/textfile.h"

// Lines ended with CR LF, as the system writes them.
inline std::string crlf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// contentOf, under the name the species tests have called it by.
inline std::string fileContents(const std::string& path) { return contentOf(path); }

// An agent whose primitives report success unless their primitive text is listed in `failing`; it
// records every primitive it runs.
class TScriptAgent : public TAgent {
public:
    using TAgent::TAgent;
    std::set<std::string> failing;
    std::vector<std::string> ran;

    void executePrimitive(TPrimitive& primitive, int32_t& mark, int successAdvance, int failureAdvance) override {
        ran.push_back(primitive.primitiveText());
        mark += failing.count(primitive.primitiveText()) != 0 ? failureAdvance : successAdvance;
    }
};

// Tests that need the start-up globals of the species language and a species read from the kernel.
class SpeciesTest : public ::testing::Test {
protected:
    void SetUp() override {
        cycleCount = 0;
        createDefaultStimulus();
        createPrimitiveNames();
        species = std::make_unique<TSpecies>();
    }
    void TearDown() override {
        species.reset();
        compilingClass = nullptr;
        currentAgent = nullptr;
        cycleCount = 0;
    }

    // Reads species text into the species in use.
    void readSpecies(const std::string& text, const std::string& name = "test.spc") {
        TTextReader file = TTextReader::fromText(text, name);
        species->readFrom(file);
    }
    std::string writtenSpecies() {
        return writtenText([](TTextWriter& out) { species->writeOn(out); });
    }
};
