// The expression trees: parsing, printing, evaluating and compiling, malformed and very long texts.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kernel/expressions.h"
#include "kernel/species.h"
#include "kernel/stimulus.h"
#include "kernel/variables.h"
#include "species_testing.h"

namespace {

// Runs expression texts through parse, print, evaluate and compile and compares the results,
// mostly by the tree's file form, where "#error" marks an empty tree and "<nothing>" a null one.
// The plain tests need only the text. The fixture tests add a class and an agent, because leaves
// such as value[v] read currentAgent when evaluated, while compile looks names up in
// compilingClass. Both globals, and cycleCount, must be set before the call that depends on them.
// The last test repeats the same steps on texts of tens of thousands of characters.
std::string fileForm(const TTree* tree) { return tree != nullptr ? tree->fileText() : std::string("<nothing>"); }

std::string parsedArith(const std::string& text) { return fileForm(parseArithExpression(text).get()); }

std::string parsedBool(const std::string& text) { return fileForm(parseBoolExpression(text).get()); }

// The text must yield a tree, since the result is dereferenced unchecked; a blank text or "()"
// parses to null and would crash here.
float valueOf(const std::string& text) { return parseArithExpression(text)->evaluate(); }

}  // namespace

// No operator binds tighter than another: the first operator outside parentheses becomes the root
// and the rest of the text its right operand. So a*b+c is a*(b+c), and 8-4-2 is 8-(4-2); only
// parentheses give the left grouping.
TEST(ExpressionParse, OperatorsGroupToTheRightAndPrintFullyParenthesized) {
    struct Case {
        const char* text;
        const char* printed;
    };
    const Case cases[] = {
        {"value[a]*value[b]+value[c]", "(value[a] * (value[b] + value[c]))"},
        {"8-4-2", "(8.000 - (4.000 - 2.000))"},
        {"(8-4)-2", "((8.000 - 4.000) - 2.000)"},
        {"value[food]*2", "(value[food] * 2.000)"},
        {"min[a]+max[b]+init[c]+increment[d]+delta[e]", "(min[a] + (max[b] + (init[c] + (increment[d] + delta[e]))))"},
        {"2.5", "2.500"},
        {".5", "5.000"},              // a character of no form is skipped
        {"1.5E2", "150.000"},
        {"stim[nest food]", "stim[nestfood]"},  // blanks are removed before parsing
        {"stim[queen]junk", "stim[queen]"},     // anything after "]" is ignored
        {"((((stim[a]))))", "stim[a]"},
        {"stim[]", "stim[]"},
    };
    for (const Case& c : cases) EXPECT_EQ(parsedArith(c.text), c.printed) << c.text;
}

TEST(ExpressionParse, BooleanExpressionBuildsTheDescribedNodes) {
    // The dynamic casts check the node classes themselves, which the printed text alone could not
    // prove. The outer ASSERT stops the test before a wrong or null root is dereferenced.
    std::unique_ptr<TBoolTree> tree = parseBoolExpression("(stim[a]>2)&(value[x]<10)");
    ASSERT_NE(dynamic_cast<TAndOpNode*>(tree.get()), nullptr);
    EXPECT_NE(dynamic_cast<TSupOpNode*>(tree->left.get()), nullptr);
    EXPECT_NE(dynamic_cast<TInfOpNode*>(tree->right.get()), nullptr);
    EXPECT_NE(dynamic_cast<TStimNode*>(tree->left->left.get()), nullptr);
    EXPECT_NE(dynamic_cast<TValueVarNode*>(tree->right->left.get()), nullptr);
    EXPECT_EQ(tree->fileText(), "((stim[a] > 2.000) & (value[x] < 10.000))");
    EXPECT_EQ(parsedBool("(stim[a]=1)|(stim[b]>0)"), "((stim[a] = 1.000) | (stim[b] > 0.000))");
}

TEST(ExpressionParse, UntypedParseOfARangeOfTheText) {
    // The two numbers are the first and last character, counted from 1 and both included: 2 to 4
    // of "x1+2y" is "1+2", so the letters around it are never seen.
    EXPECT_EQ(parseExpression("x1+2y", 2, 4)->fileText(), "(1.000 + 2.000)");
    // A range whose start lies past its end holds no text and gives null, unlike the unreadable
    // "zz" below, which gives an empty tree.
    EXPECT_EQ(parseExpression("1+2", 3, 2), nullptr);
    EXPECT_EQ(parseExpression("1>2", 1, 3)->treeKind(), TTreeKind::boolean);
    EXPECT_EQ(parseExpression("zz", 1, 2)->fileText(), "#error");
}

TEST(ExpressionParse, MalformedPiecesBecomeTheEmptyTreeOfTheirKind) {
    struct Case {
        const char* text;
        bool boolean;
        const char* printed;
    };
    // An operand or root of the wrong kind is replaced by the empty tree of the wanted kind, so
    // the rest of the expression survives: in "(1>2)+3" just the left side is lost. The wanted
    // kind comes from the operator above, or at the root from the parse function called.
    const Case cases[] = {
        {"3+", false, "(3.000 + #error)"},
        {"-2", false, "(#error - 2.000)"},
        {"#error", false, "#error"},
        {"foo", false, "#error"},                // a word without brackets
        {"speed[x]", false, "#error"},           // an unknown keyword
        {"Stim[x]", false, "#error"},            // keywords keep their case
        {"stim[a", false, "#error"},             // no closing bracket
        {"((1+2)", false, "(1.000 + #error)"},  // unbalanced parentheses
        {"(1+2))", false, "(1.000 + 2.000)"},
        {"1>2", false, "#error"},                // a Boolean root where a number is wanted
        {"(1>2)+3", false, "(#error + 3.000)"},  // a Boolean operand of "+"
        {"1+2", true, "#error"},                 // an arithmetic root where a condition is wanted
        {"stim[a]&1", true, "(#error & #error)"},
        {"(1<2)>3", true, "(#error > 3.000)"},
        {"&", true, "(#error & #error)"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TTree> tree;
        if (c.boolean) {
            tree = parseBoolExpression(c.text);
            ASSERT_EQ(tree->treeKind(), TTreeKind::boolean) << c.text;
            // The results are dropped on purpose: these calls only have to get through trees with
            // empty pieces. The comparison of the printed text after them also shows that neither
            // call changed the tree.
            static_cast<TBoolTree*>(tree.get())->evaluate();
            static_cast<TBoolTree*>(tree.get())->compile();
        } else {
            tree = parseArithExpression(c.text);
            ASSERT_EQ(tree->treeKind(), TTreeKind::arith) << c.text;
            static_cast<TArithTree*>(tree.get())->evaluate();
            static_cast<TArithTree*>(tree.get())->compile();
        }
        EXPECT_EQ(tree->fileText(), c.printed) << c.text;
        // Every piece printed as "#error" is one the parser could not read; a stray ")" is only skipped.
        EXPECT_EQ(holdsUnreadPiece(*tree), std::string(c.printed).find("#error") != std::string::npos) << c.text;
    }
    EXPECT_FALSE(holdsUnreadPiece(*parseBoolExpression("(stim[a]>2)&(value[x]<10)")));
    EXPECT_FALSE(holdsUnreadPiece(*parseArithExpression("max[hunger]-value[hunger]*2")));
    // Null is the answer when nothing is left to read, as with blanks, "()" or a lone "#". Text
    // that is there but unreadable, such as "foo", gives an empty tree instead, so callers have to
    // tell the two apart.
    EXPECT_EQ(parseArithExpression(""), nullptr);
    EXPECT_EQ(parseArithExpression("  \t"), nullptr);
    EXPECT_EQ(parseArithExpression("()"), nullptr);
    EXPECT_EQ(parseBoolExpression("#"), nullptr);
    // An empty arithmetic tree counts as 0, so "-2", read as (#error - 2), still comes to -2. An
    // empty Boolean tree counts as false, as the next line shows.
    EXPECT_FLOAT_EQ(valueOf("-2"), -2.0f);
    EXPECT_FALSE(parseBoolExpression("1+2")->evaluate());
}

TEST(ExpressionParse, PrintedFormReadsBackToTheSameTree) {
    struct Case {
        const char* text;
        bool boolean;
    };
    const Case cases[] = {{"(stim[a]>2.25)&((value[x]<10)|(min[y]=max[y]))", true},
                          {"1+2*3-4/5", false},
                          {"((1+2)*3)-(4/5)", false},
                          {"3+", false},
                          {"stim[a]&1", true}};
    for (const Case& c : cases) {
        std::string printed = c.boolean ? parsedBool(c.text) : parsedArith(c.text);
        // The comparison is between the first and the second printing, not with the source text,
        // which may lack parentheses or decimals. It covers "#error" too, which has to read back
        // as an empty tree.
        EXPECT_EQ(c.boolean ? parsedBool(printed) : parsedArith(printed), printed) << c.text;
    }
    // Constants read back with the three decimals that were written.
    EXPECT_EQ(parsedArith(parsedArith("0.0004+1.23456")), "(0.000 + 1.235)");
}

TEST(ExpressionPrint, DisplayFormShowsWholeNumbersBareAndEmptyTreesAsEmpty) {
    EXPECT_EQ(parseArithExpression("2")->printString(), "2");
    // The display form pads a fraction to eight characters with four decimals, hence the two
    // leading blanks, whereas the file form of the same constant is "2.500".
    EXPECT_EQ(parseArithExpression("2.5")->printString(), "  2.5000");
    EXPECT_EQ(parseArithExpression("stim[a]*2")->printString(), "(stim[a] * 2)");
    EXPECT_EQ(TemptyArithTree().printString(), "(empty)");
    EXPECT_EQ(TemptyBoolTree().printString(), "(empty)");
    EXPECT_EQ(TemptyArithTree().fileText(), "#error");
    EXPECT_EQ(parseArithExpression("3+")->printString(), "(3 + (empty))");
    // printOn writes the file form, with 1.000, and not the display form, which would show a bare
    // 1.
    EXPECT_EQ(writtenText([](TTextWriter& out) { parseArithExpression("increment[age]+1")->printOn(out); }),
              "(increment[age] + 1.000)");
}

TEST(ExpressionEvaluate, ArithmeticInSinglePrecision) {
    struct Case {
        const char* text;
        float value;
    };
    // The expected values follow the right grouping: 2*3+1 is 2*(3+1) = 8 and 8-4-2 is 8-(4-2) =
    // 6. A division by zero yields 0 rather than infinity or NaN, even for 0/0.
    const Case cases[] = {
        {"1+2*3", 7.0f}, {"2*3+1", 8.0f}, {"8-4-2", 6.0f}, {"(8-4)-2", 2.0f}, {"7/2", 3.5f}, {"5/0", 0.0f},
        {"0/0", 0.0f},   {"1/3", 1.0f / 3.0f},
    };
    // The comparison is exact, so 1/3 has to be the very float that 1.0f / 3.0f gives; a result
    // kept in double precision would not match.
    for (const Case& c : cases) EXPECT_EQ(valueOf(c.text), c.value) << c.text;
    // 0.1 + 0.2 equals 0.3 when every result is rounded to single precision.
    EXPECT_TRUE(parseBoolExpression("(0.1+0.2)=0.3")->evaluate());
    EXPECT_TRUE(parseBoolExpression("(2>1)&(1<2)")->evaluate());
    EXPECT_FALSE(parseBoolExpression("(2>1)&(1>2)")->evaluate());
    EXPECT_TRUE(parseBoolExpression("(2<1)|(1=1)")->evaluate());
    EXPECT_FALSE(parseBoolExpression("(2<1)|(1=2)")->evaluate());
    // Equality has no tolerance: 1.0001 differs from 1 in single precision, so the condition is
    // false.
    EXPECT_FALSE(parseBoolExpression("1=1.0001")->evaluate());
}

// An agent of a small class, with variables v (incrementing by 1 each cycle) and w (0, fixed facets),
// and the perceived stimuli the test puts into it.
class ExpressionAgentTest : public SpeciesTest {
protected:
    // The variables are declared before the agent is made, so that it is built with v and w. The
    // agent also has to become currentAgent, since the leaves find their values through that
    // pointer and not through an argument.
    void SetUp() override {
        SpeciesTest::SetUp();
        classDescriptor = species->addClass("Probe", "TPassiveAgent", "probe", "", "", nullptr);
        TVarDescriptor* v = classDescriptor->addVariable("v");
        v->readFrom(splitTokens("min 0 max 100 init 5 increment 1 delta 0"));
        TVarDescriptor* w = classDescriptor->addVariable("w");
        w->readFrom(splitTokens("min -3 max 7 init 0 increment 0.5 delta 2"));
        smell = classDescriptor->addStimulus("smell");
        agent = makeAgent<TScriptAgent>(classDescriptor);
        currentAgent = agent.get();
        cycleCount = 2;  // made in cycle 0, the variables take their first increment in cycle 2
    }
    // The agent is released before the base class cleans up, because it was made from a class
    // descriptor that came from species.
    void TearDown() override {
        agent.reset();
        SpeciesTest::TearDown();
    }
    // Puts the stimulus straight into the agent's perceived list, so a test chooses the intensity
    // that stim[smell] reads without a world or a source. The reference is used only until the
    // next insertion, which could move the elements.
    void perceive(float intensity) {
        TStimulus& copy = agent->lastPerceived.emplace_back(smell, false, nullptr);
        copy.isLive = false;
        copy.intensity = intensity;
    }
    // The name must be one the agent was made with, v or w, as the pointer found is dereferenced
    // unchecked.
    TVariable& variable(const std::string& name) { return *agent->variables.atKey(name); }

    // Plain pointers handed out by species and the class; the fixture does not delete them. The
    // agent below is held by an owning pointer and is released in TearDown.
    TClassDescriptor* classDescriptor = nullptr;
    TStimDescriptor* smell = nullptr;
    TAgentPtr agent;
};

TEST_F(ExpressionAgentTest, LeavesReadTheCurrentAgent) {
    perceive(4.0f);
    EXPECT_EQ(valueOf("stim[smell]"), 4.0f);
    EXPECT_EQ(valueOf("stim[Smell]"), 0.0f);  // the perceived name is compared exactly
    EXPECT_EQ(valueOf("stim[noise]"), 0.0f);
    // v starts at 5 and takes its increment of 1 on the first read in cycle 2, giving 6. The next
    // line reads it again in the same cycle and still gets 6, since a variable updates once per
    // cycle.
    EXPECT_EQ(valueOf("value[v]"), 6.0f);  // the value after this cycle's update
    EXPECT_EQ(valueOf("value[V]"), 6.0f);  // variables are found without regard to case
    EXPECT_EQ(valueOf("min[w]+max[w]"), 4.0f);
    EXPECT_EQ(valueOf("init[w]"), 0.0f);
    EXPECT_EQ(valueOf("increment[w]"), 0.5f);
    EXPECT_EQ(valueOf("delta[w]"), 2.0f);
    for (const char* text : {"value[none]", "min[none]", "max[none]", "init[none]", "increment[none]", "delta[none]"}) {
        EXPECT_EQ(valueOf(text), 0.0f) << text;
    }
    // Without a current agent, value and stim leaves both read 0 instead of failing.
    currentAgent = nullptr;
    EXPECT_EQ(valueOf("value[v]+stim[smell]"), 0.0f);
}

TEST_F(ExpressionAgentTest, ShortCircuitsLeaveTheOtherOperandUnread) {
    // Reading value[v] updates v once in the cycle: an operand that is not evaluated leaves v behind.
    auto readsV = [&](const std::string& text, bool boolean) {
        // Setting the stamp back to the previous cycle makes v due for an update again, so each
        // call of the lambda starts afresh although cycleCount stays at 2.
        agent->variables.atKey("v")->stamp = cycleCount - 1;
        // Takes the field itself and not getValue(), which would perform the very update the
        // lambda is looking for.
        float before = variable("v").value;
        if (boolean) {
            parseBoolExpression(text)->evaluate();
        } else {
            parseArithExpression(text)->evaluate();
        }
        // A changed value proves a read, as long as v can still grow; the few increments here
        // leave it far below its maximum of 100.
        return variable("v").value != before;
    };
    EXPECT_FALSE(readsV("(1>2)&(value[v]>0)", true));
    EXPECT_TRUE(readsV("(1<2)&(value[v]>0)", true));
    EXPECT_FALSE(readsV("(1<2)|(value[v]>0)", true));
    EXPECT_TRUE(readsV("(1>2)|(value[v]>0)", true));
    EXPECT_FALSE(readsV("value[v]/0", false));  // the divisor comes first; 0 skips the dividend
    EXPECT_TRUE(readsV("value[v]/2", false));
    EXPECT_TRUE(readsV("2/value[v]", false));
}

TEST_F(ExpressionAgentTest, DivisionByAVariableThatIsZero) {
    std::unique_ptr<TArithTree> tree = parseArithExpression("value[v]/value[w]");
    variable("w").value = 0.0f;
    // Stamped with the current cycle, w counts as already updated, so evaluating keeps the value
    // assigned here. Without the stamp, the read could change w and the divisor would no longer be
    // 0.
    variable("w").stamp = cycleCount;
    EXPECT_EQ(tree->evaluate(), 0.0f);
    variable("w").value = 2.0f;
    // The same tree is evaluated again and follows the new w: 6 / 2 = 3. The first evaluation
    // stopped at the zero divisor, so v takes its update only now.
    EXPECT_EQ(tree->evaluate(), 3.0f);  // v is 6 after its update
}

TEST_F(ExpressionAgentTest, CompileFoldsConstantsAndFreezesFacets) {
    TVarDescriptor* age = classDescriptor->addVariable("age");
    age->readFrom(splitTokens("min 1 max 80 init 2 increment 0.25 delta 3"));
    TVarDescriptor* size = classDescriptor->addVariable("size");
    // With just a value and no increment, size counts as a constant and value[size] compiles to
    // 4.000. The variable age has an increment of 0.25, so value[age] must stay a lookup, though
    // its min, max, init, increment and delta are frozen.
    size->readFrom(splitTokens("value 4"));
    TStimDescriptor* light = classDescriptor->addStimulus("light");
    // Only a fixed stimulus may be replaced by its value; the normal one declared below has an
    // intensity known only when the agent perceives it.
    light->kind = TStimKind::fixed;
    light->fixedValue = 3.0f;
    TStimDescriptor* call = classDescriptor->addStimulus("call");
    call->kind = TStimKind::normal;
    // compile() resolves names through this class and not through currentAgent, so the variables
    // added after the agent was made are found all the same.
    compilingClass = classDescriptor;

    struct Case {
        const char* text;
        const char* compiled;
    };
    // Operands are compiled before their operator, so stim[a]*(2-2) first becomes stim[a]*0 and
    // then 0.000. A zero is dropped on either side of "+" but only on the right of "-", because
    // 0-stim[a] is a negation. Names unknown to the class fold to 0, as in
    // value[missing]+max[missing].
    const Case cases[] = {
        {"value[x]/0", "0.000"},
        {"0/value[x]", "0.000"},
        {"6/0", "0.000"},
        {"6/4", "1.500"},
        {"0+stim[a]", "stim[a]"},
        {"stim[a]+0", "stim[a]"},
        {"stim[a]-0", "stim[a]"},
        {"0-stim[a]", "(0.000 - stim[a])"},
        {"stim[a]*0", "0.000"},
        {"0*stim[a]", "0.000"},
        {"(1+2)*stim[a]", "(3.000 * stim[a])"},
        {"stim[a]*(2-2)", "0.000"},
        {"stim[light]*2", "6.000"},
        {"stim[LIGHT]*2", "6.000"},  // the class's descriptors are found without regard to case
        {"stim[call]*2", "(stim[call] * 2.000)"},
        {"max[age]", "80.000"},
        {"min[age]+init[age]", "3.000"},
        {"increment[age]*4", "1.000"},
        {"delta[age]", "3.000"},
        {"value[age]", "value[age]"},
        {"value[size]", "4.000"},
        {"value[missing]+max[missing]", "0.000"},
        {"3+", "(3.000 + #error)"},  // the empty tree is no constant
        {"(3+0)*2", "6.000"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TArithTree> tree = parseArithExpression(c.text);
        // Printed before compiling, to show afterwards that compile() built a new tree and did not
        // fold this one in place.
        std::string before = tree->fileText();
        EXPECT_EQ(tree->compile()->fileText(), c.compiled) << c.text;
        EXPECT_EQ(tree->fileText(), before) << "the receiver is left untouched: " << c.text;
    }
    EXPECT_NE(dynamic_cast<TStimNode*>(parseArithExpression("0+stim[a]")->compile().get()), nullptr);
    EXPECT_NE(dynamic_cast<TMinusOpNode*>(parseArithExpression("0-stim[a]")->compile().get()), nullptr);
    EXPECT_NE(dynamic_cast<TConstantNode*>(parseArithExpression("max[age]")->compile().get()), nullptr);
    EXPECT_NE(dynamic_cast<TValueVarNode*>(parseArithExpression("value[age]")->compile().get()), nullptr);
    // Boolean operators are compiled node for node, without folding.
    std::unique_ptr<TBoolTree> condition = parseBoolExpression("(1>2)&(stim[light]<max[age])")->compile();
    EXPECT_NE(dynamic_cast<TAndOpNode*>(condition.get()), nullptr);
    // Folding still happens inside the arithmetic operands: stim[light] and max[age] have become
    // 3.000 and 80.000, while 1 > 2 stays a comparison although its result is fixed.
    EXPECT_EQ(condition->fileText(), "((1.000 > 2.000) & (3.000 < 80.000))");
    EXPECT_EQ(TemptyBoolTree().compile()->fileText(), "#error");
    EXPECT_NE(dynamic_cast<TemptyArithTree*>(TemptyArithTree().compile().get()), nullptr);
}

TEST_F(ExpressionAgentTest, CompiledTreeEvaluatesLikeTheTreeAsRead) {
    compilingClass = classDescriptor;
    perceive(2.0f);
    // With smell at 2 the first text gives 6*(2+2) = 24 and the last 7*5+2 = 37. The second
    // divides by 2-2, so it checks that a zero divisor found only at run time gives the same
    // result in both trees.
    const char* texts[] = {"value[v]*2+stim[smell]", "(value[v]-max[w])/(stim[smell]-2)", "0-value[w]+1",
                           "(max[w]*init[v])+delta[w]"};
    for (const char* text : texts) {
        std::unique_ptr<TArithTree> tree = parseArithExpression(text);
        // The two evaluations may run in either order: v and w update once per cycle, so whichever
        // tree comes second reads the same values.
        EXPECT_EQ(tree->compile()->evaluate(), tree->evaluate()) << text;
    }
    compilingClass = nullptr;
    // The agent does have w, with a maximum of 7, but compile() does not consult it; without a
    // class each variable facet folds to 0.
    EXPECT_EQ(parseArithExpression("max[w]")->compile()->fileText(), "0.000");  // no class: no variable
}

TEST(ExpressionLimits, LongAndDeepExpressionsNeitherOverflowNorSlowDown) {
    // 32,767 operators grouping to the right: a chain as deep as the text allows.
    std::string chain = "1";
    while (chain.size() + 2 <= 65535) chain += "+1";
    std::unique_ptr<TArithTree> sum = parseArithExpression(chain);
    // 65,535 characters hold 32,768 ones, a sum that single precision represents exactly, so an
    // exact comparison is fair.
    EXPECT_EQ(sum->evaluate(), 32768.0f);
    EXPECT_EQ(sum->compile()->fileText(), "32768.000");
    EXPECT_EQ(sum->fileText().size(), 32767u * 10u + 5u);  // "(1.000 + " ... ")" around each operator

    // The same depth through parentheses nested on the left.
    std::string nested = std::string(16000, '(') + "1";
    for (int i = 0; i < 16000; ++i) nested += "+1)";
    std::unique_ptr<TArithTree> left = parseArithExpression(nested);
    EXPECT_EQ(left->evaluate(), 16001.0f);
    // Printing adds ten characters per operator, so this text has 16,000 * 10 + 5 = 160,005
    // characters, well past the 65,535 of the chain above, and must still parse.
    EXPECT_EQ(parseArithExpression(left->fileText())->evaluate(), 16001.0f);

    // Stimulus references are not folded: the compiled tree keeps its depth.
    std::string stimuli = "stim[a]";
    for (int i = 0; i < 8000; ++i) stimuli += "*stim[a]";
    // The parsed tree is a temporary that dies at the end of this statement, so the compiled tree
    // has to own its nodes and may not point into the source.
    std::unique_ptr<TArithTree> product = parseArithExpression(stimuli)->compile();
    EXPECT_EQ(product->evaluate(), 0.0f);
    // Each of the 8,000 operators adds 12 characters, "(stim[a] * " and ")", and the innermost
    // stim[a] the last 7.
    EXPECT_EQ(product->printString().size(), 8000u * 12u + 7u);

    std::string parentheses(30000, '(');
    parentheses += "2" + std::string(30000, ')');
    // Redundant parentheses leave no trace in the tree: 30,000 pairs around a constant give the
    // bare constant.
    EXPECT_EQ(parseArithExpression(parentheses)->fileText(), "2.000");

    std::string conditions = std::string(8000, '(') + "1>0";
    // Each round closes one of the opening parentheses and adds a condition, which nests the "&"
    // operators on the left. All conditions are true, so no short circuit spares an operand and
    // evaluation visits all 8,001 comparisons.
    for (int i = 0; i < 8000; ++i) conditions += ")&(1>0)";
    EXPECT_TRUE(parseBoolExpression(conditions)->compile()->evaluate());
}
