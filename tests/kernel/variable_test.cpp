// Variable declarations and agent variables: defaults, the "value" and min/max rules, start values,
// the once-per-cycle update and the clamped addition.

#include <gtest/gtest.h>

#include <set>

#include "kernel/variables.h"
#include "species_testing.h"

namespace {

TVarDescriptor declared(const std::string& body) {
    TVarDescriptor descriptor("x");
    descriptor.readFrom(splitTokens(body));
    return descriptor;
}

class VariableTest : public ::testing::Test {
protected:
    void SetUp() override { cycleCount = 0; }
    void TearDown() override { cycleCount = 0; }
};

}  // namespace

TEST_F(VariableTest, DescriptorDefaultsAndTheMinMaxRule) {
    TVarDescriptor fresh("hunger");
    EXPECT_EQ(fresh.name, "hunger");
    EXPECT_EQ(fresh.min, -1.0f);
    EXPECT_EQ(fresh.max, -1.0f);
    EXPECT_EQ(fresh.delta, 0.0f);
    EXPECT_EQ(fresh.init, 0.0f);
    EXPECT_EQ(fresh.increment, 0.0f);
    EXPECT_EQ(fresh.value, -1.0f);

    struct Case {
        const char* body;
        float min, max, init, value;
    };
    const Case cases[] = {
        {"init 5 delta 3", 0, 5, 5, -1},            // neither bound given: 0 .. init
        {"min -1 max -1 init 7", 0, 7, 7, -1},      // both written as -1: the same
        {"min -1 init 7", 0, 7, 7, -1},             // one written as -1, the other not given
        {"min 2 init 7", 2, -1, 7, -1},             // only one of them -1
        {"min 1 max 2 init 3 value 4", 4, 4, 4, 4},  // a fixed value makes a constant
        {"value 4 min 1", 1, 4, 4, 4},              // a later bound overrides it again
        {"value -1.2", 0, 0, 0, -1},                // rounds to -1: ignored
        {"value -0.4 max 9", -0.4f, 9, -0.4f, -0.4f},  // rounds to 0: a fixed value
        {"value -0.5", -0.5f, -0.5f, -0.5f, -0.5f},  // rounds to 0 (halves to even)
        {"value -1.5", -1.5f, -1.5f, -1.5f, -1.5f},  // rounds to -2
        {"min 1 min 2 max", 2, -1, 0, -1},           // a key twice: the later wins; a last key sets nothing
        {"min abc max 3", 0, 3, 0, -1},
    };
    for (const Case& c : cases) {
        TVarDescriptor d = declared(c.body);
        EXPECT_EQ(d.min, c.min) << c.body;
        EXPECT_EQ(d.max, c.max) << c.body;
        EXPECT_EQ(d.init, c.init) << c.body;
        EXPECT_EQ(d.value, c.value) << c.body;
    }
}

TEST_F(VariableTest, DeclarationRecordIsWrittenWithThreeDecimalsAndReadsBack) {
    TVarDescriptor d = declared("min 0 max 10 init 5 value -1 increment -0.01 delta 3");
    d.name = "foodLevel";
    std::string line = "var foodLevel {min 0.000 max 10.000 init 5.000 value -1.000 increment -0.010 delta 3.000}";
    EXPECT_EQ(writtenText([&](TTextWriter& out) { d.printOn(out); }), line + "\r\n");
    TTextReader file = TTextReader::fromText("", "x");
    TVarDescriptor again("foodLevel");
    again.readFrom(recordBody(line, file));
    EXPECT_EQ(writtenText([&](TTextWriter& out) { again.printOn(out); }), line + "\r\n");
}

TEST_F(VariableTest, IncrementTimelineUpToTheMaximum) {
    TVarDescriptor d = declared("min 0 max 10 init 2 value -1 increment 1 delta 0");
    cycleCount = 7;  // created in cycle c = 7
    TVariable variable(&d);
    EXPECT_EQ(variable.stamp, 8);
    std::vector<float> seen;
    for (cycleCount = 8; cycleCount <= 20; ++cycleCount) {
        variable.update();
        variable.update();  // at most once per cycle
        seen.push_back(variable.getValue());
    }
    EXPECT_EQ(seen, (std::vector<float>{2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 10, 10, 10}));
}

TEST_F(VariableTest, ReadInItsCreationCycleTheVariableIsUpdatedThen) {
    TVarDescriptor d = declared("min 0 max 10 init 2 increment 1");
    cycleCount = 3;
    TVariable variable(&d);
    cycleCount = 4;
    EXPECT_EQ(variable.getValue(), 2.0f);  // stamp 4 = the next cycle: no increment yet
    cycleCount = 3;
    TVariable early(&d);
    EXPECT_EQ(early.getValue(), 3.0f);  // stamp 4 differs from 3: updated at once
    // Cycles without update or read add nothing: one increment per update, however many cycles passed.
    cycleCount = 100;
    EXPECT_EQ(early.getValue(), 4.0f);
}

TEST_F(VariableTest, StartValuesFromTheSharedRandomGenerator) {
    TVarDescriptor d = declared("init 5 delta 3");
    std::set<float> starts;
    for (int i = 0; i < 200; ++i) starts.insert(TVariable(&d).value);
    EXPECT_EQ(starts, (std::set<float>{5, 6, 7}));
    cycleCount = 1;
    for (int i = 0; i < 20; ++i) {
        TVariable variable(&d);
        cycleCount = variable.stamp + 1;
        EXPECT_EQ(variable.getValue(), 5.0f);  // the first update brings it down to max 5
        cycleCount = 1;
    }

    struct Case {
        const char* body;
        std::set<float> values;
    };
    const Case cases[] = {
        {"min 0 max 100 init 2 delta -3", {2}},     // a negative range gives no random share
        {"min 0 max 100 init 2 delta 0.5", {2}},    // 0.5 rounds to 0
        {"min 0 max 100 init 2 delta 1.5", {2, 3}},  // 1.5 rounds to 2
        {"min 0 max 100 init 2 delta 2.5", {2, 3}},  // 2.5 rounds to 2
        {"init 2 value 9 delta 4", {9}},             // a fixed value
    };
    for (const Case& c : cases) {
        TVarDescriptor descriptor = declared(c.body);
        std::set<float> values;
        for (int i = 0; i < 100; ++i) values.insert(descriptor.initialValue());
        EXPECT_EQ(values, c.values) << c.body;
    }
}

TEST_F(VariableTest, UpdateAndAdditionClampDifferently) {
    TVarDescriptor d = declared("min 0 max 10 init 4 increment 1");
    TVariable variable(&d);
    cycleCount = 5;
    variable.addToValue(-100);
    EXPECT_EQ(variable.value, 0.0f);
    EXPECT_EQ(variable.stamp, 5);
    EXPECT_EQ(variable.getValue(), 0.0f);  // the addition stood for this cycle's update
    variable.addToValue(100);
    EXPECT_EQ(variable.value, 10.0f);
    cycleCount = 6;
    EXPECT_EQ(variable.getValue(), 10.0f);

    // With min above max the update gives max, the addition min.
    TVarDescriptor crossed = declared("min 5 max 3 init 10");
    TVariable a(&crossed);
    a.value = 10;
    cycleCount = 20;
    a.update();
    EXPECT_EQ(a.value, 3.0f);
    a.value = 10;
    a.addToValue(0);
    EXPECT_EQ(a.value, 5.0f);
    a.value = 1;
    cycleCount = 21;
    a.update();
    EXPECT_EQ(a.value, 5.0f);  // not above max, below min: min
}

TEST_F(VariableTest, FacetsComeFromTheDescriptor) {
    TVarDescriptor d = declared("min 1 max 9 init 3 increment 0.5 delta 2");
    TVariable variable(&d);
    EXPECT_EQ(variable.getMin(), 1.0f);
    EXPECT_EQ(variable.getMax(), 9.0f);
    EXPECT_EQ(variable.getInit(), 3.0f);
    EXPECT_EQ(variable.getIncrement(), 0.5f);
    EXPECT_EQ(variable.getDelta(), 2.0f);
    d.max = 4;  // facets edited in the class are seen at once
    EXPECT_EQ(variable.getMax(), 4.0f);
}

TEST_F(VariableTest, AgentVariableRecord) {
    TVarDescriptor d = declared("min 0 max 100 init 3");
    d.name = "age";
    TVariable variable(&d);
    TTextReader none = TTextReader::fromText("", "x");
    variable.readFrom(recordBody("var age {value 12.500}", none));
    EXPECT_EQ(variable.value, 12.5f);
    variable.readFrom(recordBody("var age {}", none));
    EXPECT_EQ(variable.value, 12.5f);
    variable.readFrom(recordBody("var age {value}", none));
    EXPECT_EQ(variable.value, 12.5f);
    variable.readFrom(recordBody("var age {anything 7}", none));  // the second token, whatever the first
    EXPECT_EQ(variable.value, 7.0f);
    variable.value = -2.25f;
    EXPECT_EQ(writtenText([&](TTextWriter& out) { variable.printOn(out); }), "var age {value -2.250}\r\n");
}
