// Evaluation of trees by their programs, against the plain walk of their nodes: every operator and kind of
// leaf, the operands read and those skipped, trees around the depth that programs take, trees changed after
// their first evaluation, and the variables of agents whose classes hold different keys.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "kernel/expressions.h"
#include "kernel/species.h"
#include "kernel/stimulus.h"
#include "kernel/variables.h"
#include "species_testing.h"

namespace {

// Leaves that note each evaluation, so that the order of the operands read, and the ones skipped, show.
std::vector<int> probeLog;

class TProbe : public TArithTree {
public:
    TProbe(int id, float value) : id(id), value(value) {}
    float evaluate() const override {
        probeLog.push_back(id);
        return value;
    }

private:
    int id;
    float value;
};

class TBoolProbe : public TBoolTree {
public:
    TBoolProbe(int id, bool value) : id(id), value(value) {}
    bool evaluate() const override {
        probeLog.push_back(id);
        return value;
    }

private:
    int id;
    bool value;
};

std::unique_ptr<TTree> probe(int id, float value) { return std::make_unique<TProbe>(id, value); }
std::unique_ptr<TTree> boolProbe(int id, bool value) { return std::make_unique<TBoolProbe>(id, value); }
std::unique_ptr<TTree> constant(float value) { return std::make_unique<TConstantNode>(value); }

std::unique_ptr<TTree> join(char op, std::unique_ptr<TTree> left, std::unique_ptr<TTree> right) {
    std::unique_ptr<TTree> node = makeOperatorNode(op);
    node->setOperands(std::move(left), std::move(right));
    return node;
}

// A value with the leaves read for it; the value by its bits, so that -0 and 0 differ.
struct TOutcome {
    uint32_t bits;
    std::vector<int> read;
    bool operator==(const TOutcome&) const = default;
};

// evaluate() of the root, of its kind: a condition gives 1 or 0.
TOutcome evaluated(const TTree& tree) {
    probeLog.clear();
    float value = tree.treeKind() == TTreeKind::boolean ? (static_cast<const TBoolTree&>(tree).evaluate() ? 1.0f : 0.0f)
                                                         : static_cast<const TArithTree&>(tree).evaluate();
    return {std::bit_cast<uint32_t>(value), probeLog};
}

TOutcome walked(const TTree& tree) {
    probeLog.clear();
    float value = walkedValue(tree);
    if (tree.treeKind() == TTreeKind::boolean) value = value != 0.0f ? 1.0f : 0.0f;
    return {std::bit_cast<uint32_t>(value), probeLog};
}

const float notANumber = std::numeric_limits<float>::quiet_NaN();
const float infinity = std::numeric_limits<float>::infinity();

}  // namespace

TEST(ExpressionProgram, EveryOperatorReadsAndSkipsOperandsAsTheWalkDoes) {
    // Divisors of 0 and -0 skip the dividend, a left operand 0 skips the right one of "&", any other (NaN
    // included) skips that of "|"; -0 sums and infinite products keep their bits.
    const float values[] = {0.0f, -0.0f, 2.5f, -3.0f, notANumber, infinity};
    for (char op : std::string("+-*/><=&|")) {
        for (float x : values) {
            for (float y : values) {
                std::vector<std::unique_ptr<TTree>> trees;
                trees.push_back(join(op, probe(1, x), probe(2, y)));
                trees.push_back(join(op, probe(1, x), constant(y)));  // the constant goes with the operation
                trees.push_back(join(op, constant(x), probe(2, y)));
                trees.push_back(join(op, join('+', probe(1, x), probe(2, y)), join('-', probe(3, y), probe(4, x))));
                trees.push_back(join(op, boolProbe(1, x != 0.0f), boolProbe(2, y != 0.0f)));
                trees.push_back(join(op, nullptr, probe(2, y)));  // a missing operand is 0
                for (const auto& tree : trees) {
                    // The first evaluation builds the program, the second runs the one kept.
                    EXPECT_EQ(evaluated(*tree), walked(*tree)) << tree->fileText() << " " << x << " " << y;
                    EXPECT_EQ(evaluated(*tree), walked(*tree)) << tree->fileText() << " " << x << " " << y;
                }
            }
        }
    }

    // The walk itself, as the species language has it.
    struct Case {
        char op;
        float x, y;
        float value;
        std::vector<int> read;
    };
    const Case cases[] = {
        {'/', 3.0f, 0.0f, 0.0f, {2}},      // the divisor first; 0 gives 0 without the dividend
        {'/', 3.0f, 2.0f, 1.5f, {2, 1}},
        {'&', 0.0f, 1.0f, 0.0f, {1}},
        {'&', 4.0f, 2.0f, 1.0f, {1, 2}},
        {'|', notANumber, 0.0f, 1.0f, {1}},
        {'|', 0.0f, -2.0f, 1.0f, {1, 2}},
        {'-', 1.0f, 4.0f, -3.0f, {1, 2}},
        {'>', 1.0f, 4.0f, 0.0f, {1, 2}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TTree> tree = join(c.op, probe(1, c.x), probe(2, c.y));
        EXPECT_EQ(evaluated(*tree), (TOutcome{std::bit_cast<uint32_t>(c.value), c.read})) << c.op;
    }
}

TEST(ExpressionProgram, TreesAroundTheDepthProgramsTakeEvaluateAsTheWalk) {
    // Chains grouping to the right, of every depth around the one past which trees are walked, mixing the
    // operators and a zero that makes some of them skip.
    const std::string ops = "+*-/&|<";
    for (int depth = 26; depth <= 40; ++depth) {
        for (int zeroAt = 0; zeroAt < depth; zeroAt += 5) {
            std::unique_ptr<TTree> chain = probe(depth, 1.5f);
            for (int i = depth - 1; i >= 0; --i) {
                float value = i == zeroAt ? 0.0f : 0.5f + static_cast<float>(i % 4);
                chain = join(ops[static_cast<size_t>(i) % ops.size()], probe(i, value), std::move(chain));
            }
            EXPECT_EQ(evaluated(*chain), walked(*chain)) << depth << " " << zeroAt;
            EXPECT_EQ(evaluated(*chain), walked(*chain)) << depth << " " << zeroAt;
        }
    }

    // A full tree of 2047 nodes, shallow enough for a program, and a chain of 200,000 levels on the left.
    auto full = [](auto& self, int level, int& id) -> std::unique_ptr<TTree> {
        if (level == 0) {
            ++id;
            return probe(id, static_cast<float>(id % 7) - 2.0f);
        }
        char op = "+-*/"[level % 4];
        std::unique_ptr<TTree> left = self(self, level - 1, id);
        return join(op, std::move(left), self(self, level - 1, id));
    };
    int id = 0;
    std::unique_ptr<TTree> balanced = full(full, 10, id);
    EXPECT_EQ(evaluated(*balanced), walked(*balanced));
    EXPECT_GT(evaluated(*balanced).read.size(), 100u);

    // Deep enough that evaluating it by recursion would overflow the machine stack.
    std::unique_ptr<TTree> deep = probe(0, 1.0f);
    for (int i = 1; i <= 200000; ++i) deep = join(i % 3 == 0 ? '*' : '+', std::move(deep), probe(i, 0.25f));
    TOutcome deepOutcome = evaluated(*deep);
    EXPECT_EQ(deepOutcome, walked(*deep));
    EXPECT_EQ(deepOutcome.read.size(), 200001u);
}

TEST(ExpressionProgram, AChangedTreeIsEvaluatedAsItStandsNow) {
    std::unique_ptr<TTree> tree = join('+', constant(1.0f), constant(2.0f));
    auto value = [&]() { return static_cast<TArithTree&>(*tree).evaluate(); };
    EXPECT_EQ(value(), 3.0f);
    tree->left = constant(5.0f);
    EXPECT_EQ(value(), 7.0f);
    tree->right = join('*', constant(2.0f), probe(1, 4.0f));
    EXPECT_EQ(value(), 13.0f);
    // A change deep inside, after the subtree was evaluated on its own as well.
    EXPECT_EQ(static_cast<TArithTree&>(*tree->right).evaluate(), 8.0f);
    tree->right->left = join('/', probe(2, 0.0f), probe(3, 9.0f));  // 0 / 9
    EXPECT_EQ(value(), 5.0f);
    EXPECT_EQ(static_cast<TArithTree&>(*tree->right).evaluate(), 0.0f);
    tree->setOperands(constant(1.0f), probe(4, 1.0f));
    EXPECT_EQ(evaluated(*tree), (TOutcome{std::bit_cast<uint32_t>(2.0f), {4}}));
    std::unique_ptr<TTree> taken = tree->left.take();
    EXPECT_EQ(value(), 1.0f);  // a missing operand is 0
    tree->left = std::move(taken);
    EXPECT_EQ(value(), 2.0f);
    EXPECT_EQ(evaluated(*tree), walked(*tree));
}

// An agent whose variables a and b change at each update, and which perceives s.
class ExpressionProgramAgentTest : public SpeciesTest {
protected:
    void SetUp() override {
        SpeciesTest::SetUp();
        classDescriptor = species->addClass("Probe", "TPassiveAgent", "probe", "", "", nullptr);
        classDescriptor->addVariable("a")->readFrom(splitTokens("min -100 max 100 init 0 increment 1 delta 0"));
        classDescriptor->addVariable("b")->readFrom(splitTokens("min -100 max 100 init 0 increment -0.5 delta 0"));
        TVarDescriptor* fixed = classDescriptor->addVariable("fixed");
        fixed->readFrom(splitTokens("min 0 max 10 init 0 value 4 increment 0 delta 0"));
        smell = classDescriptor->addStimulus("s");
        agent = makeAgent<TScriptAgent>(classDescriptor);
        currentAgent = agent.get();
        cycleCount = 5;
    }
    void TearDown() override {
        agent.reset();
        SpeciesTest::TearDown();
    }
    TVariable& variable(const std::string& name) { return *agent->variables.atKey(name); }

    TClassDescriptor* classDescriptor = nullptr;
    TStimDescriptor* smell = nullptr;
    TAgentPtr agent;
};

TEST_F(ExpressionProgramAgentTest, RulesGiveTheWalksValuesAndUpdateTheVariablesItReads) {
    TStimulus& copy = agent->lastPerceived.emplace_back(smell, false, nullptr);
    copy.isLive = false;
    const std::vector<std::string> numbers = {"0",        "2.5",      "value[a]",           "value[b]",
                                              "stim[s]",  "value[missing]", "(value[a]*value[b])", "(2/value[b])",
                                              "max[a]",   "stim[other]"};
    const std::vector<std::string> conditions = {"(value[a]>0)", "(value[b]=0)", "(stim[s]<1)", "(0>1)", "(1>0)",
                                                 "((value[a]<value[b])|(stim[s]=0))"};
    std::vector<std::string> texts;
    for (const std::string& x : numbers) {
        for (const std::string& y : numbers) {
            for (const char* op : {"+", "-", "*", "/", ">", "<", "="}) texts.push_back(x + op + y);
        }
    }
    for (const std::string& x : conditions) {
        for (const std::string& y : conditions) {
            for (const char* op : {"&", "|"}) texts.push_back(x + op + y);
        }
    }
    texts.push_back("(value[a]<10)&(value[a]>6)");
    texts.push_back("value[fixed]*(value[a]-value[b])/(stim[s]+1)");

    struct State {
        float a, b, s;
    };
    const State states[] = {{0.0f, 0.0f, 0.0f}, {-0.0f, 2.0f, 1.0f}, {7.0f, -0.0f, 0.5f},
                            {notANumber, 1.0f, 2.0f},  {infinity, -infinity, 0.0f}, {-1.0f, 0.5f, notANumber}};
    // The value, and each variable's value and stamp after it: a variable read is updated for the cycle.
    struct Result {
        uint32_t bits;
        uint32_t a, b;
        int32_t aStamp, bStamp;
        bool operator==(const Result&) const = default;
    };
    auto run = [&](const State& state, const TTree& tree, bool byProgram) {
        variable("a").value = state.a;
        variable("b").value = state.b;
        variable("a").stamp = cycleCount - 1;
        variable("b").stamp = cycleCount - 1;
        copy.intensity = state.s;
        uint32_t bits = byProgram ? evaluated(tree).bits : walked(tree).bits;
        return Result{bits, std::bit_cast<uint32_t>(variable("a").value),
                      std::bit_cast<uint32_t>(variable("b").value), variable("a").stamp, variable("b").stamp};
    };
    // Each text as read and as compiled.
    std::vector<std::unique_ptr<TTree>> trees;
    compilingClass = classDescriptor;
    for (const std::string& text : texts) {
        trees.push_back(parseExpression(text, 1, static_cast<int>(text.size())));
        const TTree& parsed = *trees.back();
        if (parsed.treeKind() == TTreeKind::boolean) {
            trees.push_back(static_cast<const TBoolTree&>(parsed).compile());
        } else {
            trees.push_back(static_cast<const TArithTree&>(parsed).compile());
        }
    }
    // A variable or a stimulus under every operator with a constant, "&" and "|" included, as only trees
    // built by hand have them.
    for (char op : std::string("+-*/><=&|")) {
        for (float c : {0.0f, 2.5f}) {
            trees.push_back(join(op, std::make_unique<TValueVarNode>("a"), constant(c)));
            trees.push_back(join(op, std::make_unique<TStimNode>("s"), constant(c)));
            trees.push_back(join(op, std::make_unique<TValueVarNode>("missing"), constant(c)));
            trees.push_back(join(op, constant(c), std::make_unique<TValueVarNode>("b")));
        }
    }
    for (const auto& tree : trees) {
        for (const State& state : states) {
            Result walk = run(state, *tree, false);
            EXPECT_EQ(run(state, *tree, true), walk) << tree->fileText() << " a=" << state.a << " b=" << state.b;
            EXPECT_EQ(run(state, *tree, true), walk) << tree->fileText() << " a=" << state.a << " b=" << state.b;
        }
    }
}

// Agents of classes whose variables differ, evaluated one after the other through the same nodes.
class ExpressionProgramKeysTest : public SpeciesTest {
protected:
    TClassDescriptor* makeClass(const std::string& name, const std::vector<std::string>& variables) {
        TClassDescriptor* descriptor = species->addClass(name, "TPassiveAgent", name, "", "", nullptr);
        for (const std::string& variable : variables) addVariable(descriptor, variable);
        return descriptor;
    }
    // A variable whose max tells its class's variables apart from those of the others.
    void addVariable(TClassDescriptor* descriptor, const std::string& name) {
        descriptor->addVariable(name)->readFrom(splitTokens("min 0 max " + std::to_string(++made) + " init 0 increment 0"));
    }
    TAgent* makeAgentOf(TClassDescriptor* descriptor, float x) {
        agents.push_back(makeAgent<TScriptAgent>(descriptor));
        TAgent* agent = agents.back().get();
        if (TVariable* variable = agent->variables.atKey("x")) {
            variable->value = x;
            variable->stamp = cycleCount;
        }
        return agent;
    }
    void TearDown() override {
        agents.clear();
        SpeciesTest::TearDown();
    }
    // The facets of x that the agent's own variable gives, 0 without one.
    static std::vector<float> expectedFacets(const TAgent& agent) {
        const TVariable* variable = agent.variables.atKey("x");
        if (variable == nullptr) return {0.0f, 0.0f};
        return {variable->value, variable->descriptor->max};
    }

    int made = 0;
    std::vector<TAgentPtr> agents;
};

TEST_F(ExpressionProgramKeysTest, AgentsOfDifferentKeysTakeTurnsThroughOneNode) {
    TClassDescriptor* alpha = makeClass("Alpha", {"a", "x"});
    TClassDescriptor* beta = makeClass("Beta", {"b", "c", "d", "x"});
    TClassDescriptor* gamma = makeClass("Gamma", {"y"});
    TClassDescriptor* twin = makeClass("Twin", {"a", "x"});
    TClassDescriptor* capitals = makeClass("Capitals", {"A", "X"});
    std::vector<TAgent*> turns = {makeAgentOf(alpha, 1.0f),    makeAgentOf(beta, 2.0f),     makeAgentOf(gamma, 3.0f),
                                  makeAgentOf(alpha, 4.0f),    makeAgentOf(twin, 5.0f),     makeAgentOf(capitals, 6.0f),
                                  makeAgentOf(beta, 7.0f),     makeAgentOf(nullptr, 8.0f)};
    EXPECT_EQ(turns[0]->variableKeysNumber(), turns[3]->variableKeysNumber());
    EXPECT_EQ(turns[0]->variableKeysNumber(), turns[4]->variableKeysNumber());  // the same keys, as spelled
    EXPECT_NE(turns[0]->variableKeysNumber(), turns[1]->variableKeysNumber());
    EXPECT_NE(turns[0]->variableKeysNumber(), turns[5]->variableKeysNumber());  // spelled otherwise
    EXPECT_GE(turns[7]->variableKeysNumber(), 0);

    std::unique_ptr<TArithTree> value = parseArithExpression("value[x]");
    std::unique_ptr<TArithTree> max = parseArithExpression("max[x]");
    std::unique_ptr<TBoolTree> rule = parseBoolExpression("(value[x]>0)&(max[x]<100)");
    for (int round = 0; round < 3; ++round) {
        for (TAgent* agent : turns) {
            currentAgent = agent;
            std::vector<float> facets = expectedFacets(*agent);
            EXPECT_EQ(value->evaluate(), facets[0]) << agent->className();
            EXPECT_EQ(max->evaluate(), facets[1]) << agent->className();
            EXPECT_EQ(rule->evaluate(), facets[0] > 0.0f) << agent->className();
        }
    }
}

TEST_F(ExpressionProgramKeysTest, AgentsMadeBeforeAndAfterAVariableIsRemovedOrRenamed) {
    TClassDescriptor* ants = makeClass("Ants", {"a", "x"});
    TAgent* before = makeAgentOf(ants, 1.5f);
    ants->removeVariable("x");
    TAgent* without = makeAgentOf(ants, 0.0f);
    addVariable(ants, "X");  // renamed: the old agents keep their "x"
    TAgent* renamed = makeAgentOf(ants, 2.5f);
    EXPECT_NE(before->variableKeysNumber(), without->variableKeysNumber());
    EXPECT_NE(before->variableKeysNumber(), renamed->variableKeysNumber());

    std::unique_ptr<TArithTree> value = parseArithExpression("value[x]+max[x]");
    for (int round = 0; round < 2; ++round) {
        for (TAgent* agent : {before, without, renamed, before}) {
            currentAgent = agent;
            std::vector<float> facets = expectedFacets(*agent);
            EXPECT_EQ(value->evaluate(), facets[0] + facets[1]);
        }
    }
    EXPECT_EQ(expectedFacets(*without)[0], 0.0f);
    EXPECT_EQ(expectedFacets(*renamed)[0], 2.5f);
}

TEST_F(ExpressionProgramKeysTest, AnAgentWhoseVariablesChangedAfterItsCreation) {
    TClassDescriptor* ants = makeClass("Ants", {"a", "x"});
    TAgent* changed = makeAgentOf(ants, 1.0f);
    TAgent* other = makeAgentOf(ants, 2.0f);
    std::unique_ptr<TArithTree> value = parseArithExpression("value[x]");
    currentAgent = changed;
    EXPECT_EQ(value->evaluate(), 1.0f);

    changed->variables.removeKey("x");
    EXPECT_EQ(changed->variableKeysNumber(), -1);
    EXPECT_EQ(value->evaluate(), 0.0f);
    currentAgent = other;
    EXPECT_EQ(value->evaluate(), 2.0f);

    // Its dictionary now leads elsewhere than its own variables: the node follows the dictionary.
    TVariable stranger(ants->variables.atKey("a"));
    stranger.value = 9.0f;
    stranger.stamp = cycleCount;
    changed->variables.atKeyPut("x", &stranger);
    currentAgent = changed;
    EXPECT_EQ(value->evaluate(), 9.0f);
    currentAgent = other;
    EXPECT_EQ(value->evaluate(), 2.0f);
    currentAgent = changed;
    EXPECT_EQ(value->evaluate(), 9.0f);
}
