// Stimulus descriptors: their records, the four kinds of intensity and the default stimulus.

#include <gtest/gtest.h>

#include "kernel/stimdescriptor.h"
#include "kernel/stimulus.h"
#include "species_testing.h"

namespace {

// Turns a record body written in one line into the token list that readFrom and readValuesFrom
// take, so a test can feed either of them without a reader.
TStringList tokensOf(const std::string& body) { return splitTokens(normalizeBlanks(body)); }

// Captures what printOn writes, line ends included, so the result can be compared with crlf text
// character for character.
std::string printed(const TStimDescriptor& descriptor) {
    return writtenText([&](TTextWriter& out) { descriptor.printOn(out); });
}

// A descriptor read from its header line and second group, as the class reader reads it.
std::unique_ptr<TStimDescriptor> readStimulus(const std::string& text) {
    // The steps share one reader and must keep this order: the header line first, then recordBody,
    // then readGroupTokens, which goes on from where the reader stands. readFrom has to come
    // before readValuesFrom because it sets the kind, and the kind decides which words of the
    // second group count.
    TTextReader file = TTextReader::fromText(text, "stim.spc");
    std::string header;
    file.readLine(header);
    auto descriptor = std::make_unique<TStimDescriptor>(recordName(header));
    descriptor->readFrom(recordBody(header, file));
    descriptor->readValuesFrom(readGroupTokens(file));
    return descriptor;
}

}  // namespace

TEST(StimDescriptorRecord, DefaultsAndHeader) {
    TStimDescriptor fresh("call");
    EXPECT_EQ(fresh.name, "call");
    EXPECT_FALSE(fresh.internal);
    EXPECT_EQ(fresh.kind, TStimKind::none);
    EXPECT_EQ(fresh.fixedValue, 0.0f);
    EXPECT_EQ(fresh.stepMin, 0.0f);
    EXPECT_EQ(fresh.stepMax, 0.0f);
    // Every slot starts with the empty tree of its kind.
    EXPECT_NE(dynamic_cast<TemptyArithTree*>(fresh.valueTree.get()), nullptr);
    EXPECT_NE(dynamic_cast<TemptyArithTree*>(fresh.valueCompiled.get()), nullptr);
    EXPECT_NE(dynamic_cast<TemptyBoolTree*>(fresh.ifTree.get()), nullptr);
    EXPECT_NE(dynamic_cast<TemptyBoolTree*>(fresh.ifCompiled.get()), nullptr);
    EXPECT_NE(dynamic_cast<TemptyArithTree*>(fresh.thenTree.get()), nullptr);
    EXPECT_NE(dynamic_cast<TemptyArithTree*>(fresh.thenCompiled.get()), nullptr);
    EXPECT_NE(dynamic_cast<TemptyArithTree*>(fresh.elseTree.get()), nullptr);
    EXPECT_NE(dynamic_cast<TemptyArithTree*>(fresh.elseCompiled.get()), nullptr);

    // One first group and the two fields it should set. The name comes from the constructor and is
    // not part of the body.
    struct Case {
        const char* body;
        bool internal;
        TStimKind kind;
    };
    // The words may come in either order and are matched by case: "Internal" leaves the descriptor
    // external, and "Threshold" leaves the kind at none. In the last row the unknown word after a
    // valid one does not undo it, so the kind stays fixed.
    const Case cases[] = {
        {"range internal type fixed", true, TStimKind::fixed},
        {"range external type normal", false, TStimKind::normal},
        {"range Internal type increment", false, TStimKind::increment},
        {"type threshold range internal", true, TStimKind::threshold},
        {"range internal type Threshold", true, TStimKind::none},  // an unknown word leaves the kind
        {"range internal type", true, TStimKind::none},
        {"type fixed type bogus", false, TStimKind::fixed},
    };
    for (const Case& c : cases) {
        TStimDescriptor descriptor("s");
        descriptor.readFrom(tokensOf(c.body));
        EXPECT_EQ(descriptor.internal, c.internal) << c.body;
        EXPECT_EQ(descriptor.kind, c.kind) << c.body;
    }
}

TEST(StimDescriptorRecord, SecondGroupIsReadByKind) {
    // The kind is set by hand, as only the second group is under test. A threshold takes no
    // "value" word, so "value 5" changes neither fixedValue nor the value tree, which still prints
    // as "#error", the text of an empty tree.
    TStimDescriptor threshold("alarm");
    threshold.kind = TStimKind::threshold;
    threshold.readValuesFrom(tokensOf("value 5"));
    EXPECT_EQ(threshold.fixedValue, 0.0f);
    EXPECT_EQ(threshold.valueTree->fileText(), "#error");
    threshold.readValuesFrom(tokensOf("if (stim[danger] > 0.5) then 1 else (value[x] * 2)"));
    EXPECT_EQ(threshold.ifTree->fileText(), "(stim[danger] > 0.500)");
    EXPECT_EQ(threshold.thenTree->fileText(), "1.000");
    EXPECT_EQ(threshold.elseTree->fileText(), "(value[x] * 2.000)");

    TStimDescriptor increment("growth");
    increment.kind = TStimKind::increment;
    // The step expression is kept in valueTree, the slot a normal stimulus uses for its value. The
    // trailing "value 9" is passed over because the kind is increment, so fixedValue stays 0.
    increment.readValuesFrom(tokensOf("step (value[a] + 1) min -1.5 max 2 value 9"));
    EXPECT_EQ(increment.valueTree->fileText(), "(value[a] + 1.000)");
    EXPECT_EQ(increment.stepMin, -1.5f);
    EXPECT_EQ(increment.stepMax, 2.0f);
    EXPECT_EQ(increment.fixedValue, 0.0f);

    // With kind none every word of the group is ignored, even those that other kinds would accept.
    TStimDescriptor none("quiet");
    none.readValuesFrom(tokensOf("value 3 step 1 if 1>0"));
    EXPECT_EQ(none.fixedValue, 0.0f);
    EXPECT_EQ(none.valueTree->fileText(), "#error");

    // The species browser's token lists: an empty text leaves the empty tree of the slot.
    TStimDescriptor normal("n");
    // Here a whole expression arrives as a single token instead of being split at blanks. The
    // second call shows that an empty text replaces the tree read before it and does not leave
    // "stim[a]" in place.
    normal.kind = TStimKind::normal;
    normal.readValuesFrom({"value", "stim[a]"});
    EXPECT_EQ(normal.valueTree->fileText(), "stim[a]");
    normal.readValuesFrom({"value", ""});
    EXPECT_EQ(normal.valueTree->fileText(), "#error");
    threshold.readValuesFrom({"if", "1+2"});  // an arithmetic condition: the empty condition
    EXPECT_EQ(threshold.ifTree->fileText(), "#error");
}

TEST(StimDescriptorRecord, WrittenLinesByKindReadBackUnchanged) {
    // Each text is already in the form printOn gives: three decimals, a tab before each line of
    // the second group, CR LF at the ends. Other spellings of the same values would not come back
    // unchanged. The kind none leaves a blank after "type" and an empty group, and "#error" reads
    // back as the empty tree.
    const std::string cases[] = {
        crlf({"stim light {range external type fixed}", "\t{value 2.500}"}),
        crlf({"stim call {range internal type normal}", "\t{value (value[hunger] * 2.000)}"}),
        crlf({"stim growth {range external type increment}", "\t{step 1.000", "\tmin 0.000 max 0.500}"}),
        crlf({"stim alarm {range external type threshold}", "\t{if (stim[danger] > 0.500)", "\tthen 1.000",
              "\telse 0.000}"}),
        crlf({"stim quiet {range external type }", "\t{}"}),
        crlf({"stim odd {range internal type normal}", "\t{value #error}"}),
    };
    for (const std::string& text : cases) EXPECT_EQ(printed(*readStimulus(text)), text);
}

// Runs descriptors inside a compiled class with a live agent, so that their expressions can read
// that agent's variables.
class StimDescriptorValueTest : public SpeciesTest {
protected:
    void SetUp() override {
        // The base set-up makes the species that addClass needs, so it runs first. Variable v has
        // an increment of 1, so reading it in a new cycle changes it; that makes an evaluation
        // visible to a test.
        SpeciesTest::SetUp();
        probe = species->addClass("Probe", "TPassiveAgent", "probe", "", "", nullptr);
        probe->addVariable("hunger")->readFrom(tokensOf("min -5 max 10 init 3"));
        probe->addVariable("v")->readFrom(tokensOf("min 0 max 100 init 1 increment 1"));
    }
    void TearDown() override {
        // The agent is dropped before the base tear-down resets the species, since it was made
        // from a class of that species.
        agent.reset();
        SpeciesTest::TearDown();
    }
    // A descriptor of the class, compiled, and an agent made after it.
    TStimDescriptor& declare(const std::string& text) {
        TTextReader file = TTextReader::fromText(text, "stim.spc");
        std::string header;
        file.readLine(header);
        TStimDescriptor* descriptor = probe->addStimulus(recordName(header));
        descriptor->readFrom(recordBody(header, file));
        descriptor->readValuesFrom(readGroupTokens(file));
        // Compiling comes before the agent is made, because start values are already computed on a
        // new agent. Each call replaces the agent, so stimuli and variables must be looked up
        // after the last declare, while descriptors from earlier calls stay in use.
        species->compileAll();
        agent = makeAgent<TScriptAgent>(probe);
        return *descriptor;
    }
    // Looks through the external stimuli first, so an external one wins if both lists hold the
    // name. An unknown name throws, which fails the test instead of handing back a bad reference.
    TStimulus& stimulus(const std::string& name) {
        for (auto& s : agent->externalStimuli) {
            if (s->name() == name) return *s;
        }
        for (TStimulus& s : agent->internalStimuli) {
            if (s.name() == name) return s;
        }
        throw std::runtime_error("no stimulus " + name);
    }
    // The result of atKey is used unchecked, so the name must be one declared in SetUp.
    TVariable& variable(const std::string& name) { return *agent->variables.atKey(name); }

    TClassDescriptor* probe = nullptr;
    TAgentPtr agent;
};

TEST_F(StimDescriptorValueTest, FixedGivesItsValueAndNeverLessThanZero) {
    TStimDescriptor& light = declare("stim light {range external type fixed}\n{value 2.500}");
    TStimDescriptor& dark = declare("stim dark {range external type fixed}\n{value -1.000}");
    for (cycleCount = 1; cycleCount < 4; ++cycleCount) {
        EXPECT_EQ(light.nextValue(stimulus("light")), 2.5f);
        EXPECT_EQ(dark.nextValue(stimulus("dark")), 0.0f);
    }
}

TEST_F(StimDescriptorValueTest, NormalEvaluatesItsCompiledExpressionForTheEmitter) {
    TStimDescriptor& call = declare("stim call {range external type normal}\n{value (value[hunger] * 2.000)}");
    // Cleared so that the later check proves nextValue itself makes the emitter the current agent.
    currentAgent = nullptr;
    variable("hunger").value = 3;
    // Stamping the variable with the present cycle marks it as up to date, so the expression reads
    // the 3 set here: 3 * 2 = 6. With -1 the product is -2, which is raised to 0.
    variable("hunger").stamp = cycleCount;
    EXPECT_EQ(call.nextValue(stimulus("call")), 6.0f);
    EXPECT_EQ(currentAgent, agent.get());
    variable("hunger").value = -1;
    EXPECT_EQ(call.nextValue(stimulus("call")), 0.0f);
    // Only the compiled tree is evaluated: a tree edited after the compile step changes nothing yet.
    call.readValuesFrom({"value", "100"});
    EXPECT_EQ(call.nextValue(stimulus("call")), 0.0f);
    species->compileAll();
    EXPECT_EQ(call.nextValue(stimulus("call")), 100.0f);
}

TEST_F(StimDescriptorValueTest, IncrementAccumulatesTheBoundedStepOncePerCycle) {
    // The step of 1 is cut to the maximum of 0.5, so the intensity starts at 0 + 0.5 and gains 0.5
    // in each cycle.
    declare("stim grow {range external type increment}\n{step 1.000\nmin 0.000 max 0.500}");
    declare("stim shrink {range external type increment}\n{step -1.000\nmin -1.000 max 0.000}");
    declare("stim still {range external type increment}\n{step 5.000}");
    // The step becomes 1 here, so the start value is 1 and the three cycles give 2, 3 and 4.
    declare("stim crossed {range external type increment}\n{step 0.000\nmin 2.000 max 1.000}");
    EXPECT_EQ(stimulus("grow").intensity, 0.5f);  // the start value
    EXPECT_EQ(stimulus("shrink").intensity, 0.0f);
    std::vector<float> grow, shrink, still, crossed;
    // Counting starts at 1 because the start values belong to cycle 0. currentIntensity is used
    // instead of nextValue because it is the call that keeps the result for the rest of the cycle.
    for (cycleCount = 1; cycleCount <= 3; ++cycleCount) {
        grow.push_back(stimulus("grow").currentIntensity());
        grow.push_back(stimulus("grow").currentIntensity());  // computed at most once per cycle
        shrink.push_back(stimulus("shrink").currentIntensity());
        still.push_back(stimulus("still").currentIntensity());
        crossed.push_back(stimulus("crossed").currentIntensity());
    }
    EXPECT_EQ(grow, (std::vector<float>{1.0f, 1.0f, 1.5f, 1.5f, 2.0f, 2.0f}));
    EXPECT_EQ(shrink, (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(still, (std::vector<float>{0, 0, 0}));   // step bounds 0 .. 0 by default
    EXPECT_EQ(crossed, (std::vector<float>{2, 3, 4}));  // min above max: the step is max
}

TEST_F(StimDescriptorValueTest, ThresholdEvaluatesOnlyTheBranchItSelects) {
    TStimDescriptor& alarm = declare(
        "stim alarm {range external type threshold}\n{if (value[hunger] > 2)\nthen (value[v] * 10)\nelse 7}");
    cycleCount = 5;
    variable("hunger").value = 1;
    variable("hunger").stamp = cycleCount;
    // Taken from the agent instead of assuming the init value of 1, so the checks hold whatever v
    // became while the agent was made.
    float before = variable("v").value;
    EXPECT_EQ(alarm.nextValue(stimulus("alarm")), 7.0f);
    EXPECT_EQ(variable("v").value, before);  // "then" was not evaluated: v was not read, not updated
    variable("hunger").value = 4;
    // Reading v first adds its increment, so with v at 1 the result is (1 + 1) * 10 = 20. The
    // stamp set on hunger above still matches the cycle, so the new 4 is used as it stands.
    EXPECT_EQ(alarm.nextValue(stimulus("alarm")), (before + 1) * 10);
    EXPECT_EQ(variable("v").stamp, cycleCount);
}

TEST_F(StimDescriptorValueTest, NoneGivesZeroAndStartValueRestartsFromZero) {
    TStimDescriptor& none = declare("stim quiet {range external type }\n{}");
    EXPECT_EQ(none.nextValue(stimulus("quiet")), 0.0f);
    TStimDescriptor& grow = declare("stim grow {range external type increment}\n{step 1.000\nmin 0.000 max 2.000}");
    // An intensity of 10 would give 11 if the step were added to it; 1 shows that the sum began at
    // 0. The start value is returned, not stored, which is why intensity is still 0 afterwards.
    stimulus("grow").intensity = 10;
    EXPECT_EQ(grow.startValue(stimulus("grow")), 1.0f);
    EXPECT_EQ(stimulus("grow").intensity, 0.0f);  // set to 0 before the first value is computed
}

TEST(StimDescriptorDefault, TheSharedDefaultStimulus) {
    createDefaultStimulus();
    TStimDescriptor* first = defaultStimulus;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name, "default");
    EXPECT_TRUE(first->internal);
    EXPECT_EQ(first->kind, TStimKind::fixed);
    EXPECT_EQ(first->fixedValue, 1.0f);
    // Two fields are spoiled so that the second call has something to restore. Keeping the same
    // object means pointers taken before that call remain valid.
    first->fixedValue = 9;
    first->internal = false;
    createDefaultStimulus();  // the same object, back to its start state
    EXPECT_EQ(defaultStimulus, first);
    EXPECT_EQ(defaultStimulus->fixedValue, 1.0f);
    EXPECT_TRUE(defaultStimulus->internal);
    EXPECT_EQ(printed(*defaultStimulus), crlf({"stim default {range internal type fixed}", "\t{value 1.000}"}));
}

TEST(StimulusNames, SpellingsCompareByteForByteAtEveryLengthAndPosition) {
    // Names of every length up to 19, against themselves and against a copy differing in one byte (by case
    // too) at each position, so that every width of the in-line comparison meets a difference.
    for (std::size_t length = 0; length <= 19; ++length) {
        std::string name;
        for (std::size_t i = 0; i < length; ++i) name += static_cast<char>('a' + i);
        // The explicit copy gives the second string its own storage, so equality has to come from
        // the characters and not from comparing an object with itself.
        EXPECT_TRUE(sameSpelling(name, std::string(name))) << length;
        EXPECT_FALSE(sameSpelling(name, name + "x")) << length;
        for (std::size_t at = 0; at < length; ++at) {
            std::string other = name;
            // Changes one letter to upper case, such as "abc" to "aBc" at position 1, so a
            // comparison that ignored case or skipped that byte would wrongly report a match.
            other[at] = static_cast<char>(other[at] - 'a' + 'A');
            EXPECT_FALSE(sameSpelling(name, other)) << length << " " << at;
        }
    }
}
