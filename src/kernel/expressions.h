#pragma once
// Expression trees of the species language: the intensity formulas of stimulus descriptors.
//
// The text form (after every blank has been removed): binary operations with the nine operators
// "+ - * /" (arithmetic), "> < =" (comparisons of arithmetic operands) and "& |" (and, or of Boolean
// operands), all of one precedence and grouping to the right; parentheses; numbers; "stim[name]" and
// the variable facets "min[name]", "max[name]", "init[name]", "value[name]", "increment[name]",
// "delta[name]".
//
// A node owns its two children. Parsing, compiling, evaluating, printing and releasing walk the tree
// with explicit stacks, so that an expression of tens of thousands of operators cannot exhaust the
// call stack. The parser never builds a tree of the wrong kind: each missing or unrecognised piece,
// and each operand or root of the wrong kind, becomes the empty tree of the kind expected there.
//
// A binary node evaluated as a root keeps a program of its tree: a piece per node, run by a function made
// for its operator and the kinds of its operands, that reads and skips the operands as the walk does. The
// program is built at the first evaluation, and again after any change of an operand of any tree
// (treeShapeClock); a tree deeper than programs go is walked instead.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TTextWriter;
class TClassDescriptor;
class TAgent;
class TTree;
class TVariable;
class TProgram;

// The class whose descriptors compile() consults; set by the species compile step.
extern TClassDescriptor* compilingClass;
// The agent whose perceived stimuli and variables evaluate() reads; set by the stimulus computation.
extern TAgent* currentAgent;

enum class TTreeKind : uint8_t { arith, boolean };

// Moves at every change of an operand of any tree: what is derived from the shape of a tree (its program)
// holds while the clock shows the value it was derived at.
inline uint64_t treeShapeClock = 0;

// An operand of a binary node: owns its subtree as a unique_ptr does, and moves treeShapeClock whenever
// it is given another subtree or gives its own away.
class TOperand {
public:
    TOperand() = default;
    TOperand(const TOperand&) = delete;
    TOperand& operator=(const TOperand&) = delete;

    TOperand& operator=(std::unique_ptr<TTree> subtree);
    // The subtree, handed over; the operand is left empty.
    std::unique_ptr<TTree> take();

    TTree* get() const { return tree.get(); }
    TTree* operator->() const { return tree.get(); }
    TTree& operator*() const { return *tree; }
    explicit operator bool() const { return tree != nullptr; }

private:
    std::unique_ptr<TTree> tree;
};

class TTree {
public:
    TTree();
    TTree(const TTree&) = delete;
    TTree& operator=(const TTree&) = delete;
    virtual ~TTree();

    TOperand left;
    TOperand right;

    // The species-file form: "(left op right)" for binary nodes, "2.500", "stim[queen]", "#error".
    virtual void printOn(TTextWriter& file) const;
    // The display form: as printOn, but constants by realToText(8, value) and "(empty)".
    virtual std::string printString() const;
    // The printOn form as text.
    std::string fileText() const;

    virtual TTreeKind treeKind() const = 0;
    // The operator character of a binary node; 0 for a leaf.
    virtual char opChar() const { return 0; }
    // The text of a leaf in the file form (forFile) or the display form.
    virtual std::string leafText(bool forFile) const;
    // A new node of the same class without children (binary nodes).
    virtual std::unique_ptr<TTree> makeSame() const;
    // Sets both operands (the operands must have the kind the operator takes).
    void setOperands(std::unique_ptr<TTree> leftOperand, std::unique_ptr<TTree> rightOperand);

private:
    friend class TProgram;
    // The evaluation program of the tree under this node, once it was evaluated as a root.
    mutable std::unique_ptr<TProgram> program;
};

inline TOperand& TOperand::operator=(std::unique_ptr<TTree> subtree) {
    tree = std::move(subtree);
    ++treeShapeClock;
    return *this;
}

inline std::unique_ptr<TTree> TOperand::take() {
    ++treeShapeClock;
    return std::move(tree);
}

class TBoolTree : public TTree {
public:
    TTreeKind treeKind() const override { return TTreeKind::boolean; }
    virtual bool evaluate() const;
    virtual std::unique_ptr<TBoolTree> compile() const;

protected:
    TBoolTree() = default;
};

class TArithTree : public TTree {
public:
    TTreeKind treeKind() const override { return TTreeKind::arith; }
    virtual float evaluate() const;
    virtual std::unique_ptr<TArithTree> compile() const;

protected:
    TArithTree() = default;
};

class TemptyBoolTree : public TBoolTree {
public:
    std::string leafText(bool forFile) const override;
    bool evaluate() const override { return false; }
    std::unique_ptr<TBoolTree> compile() const override;
};

class TemptyArithTree : public TArithTree {
public:
    std::string leafText(bool forFile) const override;
    float evaluate() const override { return 0.0f; }
    std::unique_ptr<TArithTree> compile() const override;
};

// Binary nodes: everything but the operator character is shared by the evaluating, compiling and
// printing walks.
template <class Base, char Op>
class TBinaryNode : public Base {
public:
    char opChar() const override { return Op; }
};

class TAndOpNode : public TBinaryNode<TBoolTree, '&'> {
public:
    std::unique_ptr<TTree> makeSame() const override;
};
class TOrOpNode : public TBinaryNode<TBoolTree, '|'> {
public:
    std::unique_ptr<TTree> makeSame() const override;
};
class TSupOpNode : public TBinaryNode<TBoolTree, '>'> {
public:
    std::unique_ptr<TTree> makeSame() const override;
};
class TInfOpNode : public TBinaryNode<TBoolTree, '<'> {
public:
    std::unique_ptr<TTree> makeSame() const override;
};
class TEqualOpNode : public TBinaryNode<TBoolTree, '='> {
public:
    std::unique_ptr<TTree> makeSame() const override;
};
class TPlusOpNode : public TBinaryNode<TArithTree, '+'> {
public:
    std::unique_ptr<TTree> makeSame() const override;
};
class TMinusOpNode : public TBinaryNode<TArithTree, '-'> {
public:
    std::unique_ptr<TTree> makeSame() const override;
};
class TMultOpNode : public TBinaryNode<TArithTree, '*'> {
public:
    std::unique_ptr<TTree> makeSame() const override;
};
class TDivOpNode : public TBinaryNode<TArithTree, '/'> {
public:
    std::unique_ptr<TTree> makeSame() const override;
};

class TConstantNode : public TArithTree {
public:
    explicit TConstantNode(float value = 0.0f) : value(value) {}
    const float value;  // never changed: programs hold a copy
    std::string leafText(bool forFile) const override;
    float evaluate() const override { return value; }
    std::unique_ptr<TArithTree> compile() const override;
};

class TStimNode : public TArithTree {
public:
    explicit TStimNode(std::string name = {}) : name(std::move(name)) {}
    std::string name;
    std::string leafText(bool forFile) const override;
    // The intensity that currentAgent perceived of the stimulus of this name; 0 when none.
    float evaluate() const override;
    // A constant when compilingClass has a fixed stimulus of this name.
    std::unique_ptr<TArithTree> compile() const override;
};

// A facet of a variable of the agent. A variable that the agent (or, when compiling, the class) lacks
// gives 0.
class TVarNode : public TArithTree {
public:
    explicit TVarNode(std::string name = {}) : name(std::move(name)) {}
    const std::string name;  // the index kept below is the index of this name
    virtual const char* keyword() const = 0;
    std::string leafText(bool forFile) const override;

protected:
    // currentAgent's variable under the name, or none.
    TVariable* currentVariable() const;

private:
    // The variable found by its name, kept by the number of the agent's keys when it has one.
    TVariable* findVariable(const TAgent& agent, int32_t keys) const;

    // The index of the name among the variables of the agents whose keys have the number keysNumber
    // (TAgent::variableKeysNumber): the index depends on the keys only, so it holds for them all; -1 for
    // a name that none of their keys has.
    mutable int32_t keysNumber = -1;
    mutable int32_t variableIndex = -1;
};

class TMinVarNode : public TVarNode {
public:
    using TVarNode::TVarNode;
    const char* keyword() const override { return "min"; }
    float evaluate() const override;
    std::unique_ptr<TArithTree> compile() const override;
};
class TMaxVarNode : public TVarNode {
public:
    using TVarNode::TVarNode;
    const char* keyword() const override { return "max"; }
    float evaluate() const override;
    std::unique_ptr<TArithTree> compile() const override;
};
class TInitVarNode : public TVarNode {
public:
    using TVarNode::TVarNode;
    const char* keyword() const override { return "init"; }
    float evaluate() const override;
    std::unique_ptr<TArithTree> compile() const override;
};
class TValueVarNode : public TVarNode {
public:
    using TVarNode::TVarNode;
    const char* keyword() const override { return "value"; }
    // The variable's value after its once-per-cycle update.
    float evaluate() const override;
    // A constant when the class's descriptor has a fixed value (not -1).
    std::unique_ptr<TArithTree> compile() const override;
};
class TIncVarNode : public TVarNode {
public:
    using TVarNode::TVarNode;
    const char* keyword() const override { return "increment"; }
    float evaluate() const override;
    std::unique_ptr<TArithTree> compile() const override;
};
class TDeltaVarNode : public TVarNode {
public:
    using TVarNode::TVarNode;
    const char* keyword() const override { return "delta"; }
    float evaluate() const override;
    std::unique_ptr<TArithTree> compile() const override;
};

// The functions of the language's second edition: leaves written "keyword[argument]" that draw from the shared
// generator or read the world around currentAgent (secondedition.h says what each gives).
class TEditionLeaf : public TArithTree {
public:
    explicit TEditionLeaf(std::string argument) : argument(std::move(argument)) {}
    const std::string argument;
    virtual const char* keyword() const = 0;
    std::string leafText(bool forFile) const override;
    // A new leaf of the same class and argument: these never fold.
    std::unique_ptr<TArithTree> compile() const override;

private:
    virtual std::unique_ptr<TArithTree> makeCopy() const = 0;
};

template <class Self>
class TEditionLeafOf : public TEditionLeaf {
public:
    using TEditionLeaf::TEditionLeaf;

private:
    std::unique_ptr<TArithTree> makeCopy() const override { return std::make_unique<Self>(argument); }
};

// "random[]": a uniform draw in [0, 1).
class TRandomNode : public TEditionLeafOf<TRandomNode> {
public:
    using TEditionLeafOf::TEditionLeafOf;
    const char* keyword() const override { return "random"; }
    float evaluate() const override;
};
// "randomint[n]": a uniform whole number from 0 to n - 1 (0 when n < 1).
class TRandomIntNode : public TEditionLeafOf<TRandomIntNode> {
public:
    using TEditionLeafOf::TEditionLeafOf;
    const char* keyword() const override { return "randomint"; }
    float evaluate() const override;
};
// "count[type]", "count[type,steps]": the agents of a type around currentAgent.
class TCountNode : public TEditionLeafOf<TCountNode> {
public:
    explicit TCountNode(std::string argument);
    const char* keyword() const override { return "count"; }
    float evaluate() const override;

private:
    std::string_view type;  // in `argument`
    int32_t steps = 0;
};
// "memory[type]": the share of the agent's last cycles in which it met the type.
class TMemoryNode : public TEditionLeafOf<TMemoryNode> {
public:
    using TEditionLeafOf::TEditionLeafOf;
    const char* keyword() const override { return "memory"; }
    float evaluate() const override;
};
// "mark[name]": the amount of a mark at currentAgent's place.
class TMarkNode : public TEditionLeafOf<TMarkNode> {
public:
    using TEditionLeafOf::TEditionLeafOf;
    const char* keyword() const override { return "mark"; }
    float evaluate() const override;
};

// The file form of the first second-edition function in the tree under `root` ("random[]"); "" when none.
std::string secondEditionTerm(const TTree& root);
// The arguments of every leaf of the tree under `root` whose keyword is `keyword`, appended to `into` unless there.
void collectArguments(const TTree& root, std::string_view keyword, std::vector<std::string>& into);

// The value of the tree under `root` by the plain walk of its nodes, without a program: the reference that
// evaluate() agrees with, bit for bit, in its value and in the leaves it reads.
float walkedValue(const TTree& root);

// Parses the characters `from` to `to` (1-based, inclusive) of a blank-stripped text; nothing when
// `to` < `from`. The root takes the kind of what it parses (an unrecognised term gives the empty
// arithmetic tree); operands are checked against their operator.
std::unique_ptr<TTree> parseExpression(std::string_view text, int from, int to);
// The binary node of an operator character ('|' for any character that is not another operator).
std::unique_ptr<TTree> makeOperatorNode(char op);
// The whole text, blanks removed first, parsed as a tree of the given kind; nothing when the text
// holds nothing to parse (no word character, or only skipped characters such as "#" or "()"). A root
// of the other kind gives the empty tree of the expected kind.
std::unique_ptr<TArithTree> parseArithExpression(std::string_view text);
std::unique_ptr<TBoolTree> parseBoolExpression(std::string_view text);
// Whether the tree under `root` holds an empty tree, where the parser met a piece it could not read.
bool holdsUnreadPiece(const TTree& root);
