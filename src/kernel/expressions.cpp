/*
 * Reads formulas from text into trees of TTree nodes, simplifies them for a class, evaluates them
 * for an agent and prints them back. TParser splits the text at operators and puts an empty tree
 * where a piece cannot be read; compileTree then folds constants bottom-up, with the leaves taking
 * their descriptors from compilingClass. Evaluation goes through TProgram, a flat form of the tree
 * kept on its root and rebuilt when treeShapeClock has moved, with evaluateShallow and
 * evaluateTree for trees that have no pieces. The three ways must take operands in the same order,
 * skip the same ones and give the same bits. Set compilingClass before compiling and currentAgent
 * before evaluating: without them the variable leaves come out as 0.
 */
#include "kernel/expressions.h"

#include <algorithm>
#include <typeinfo>
#include <utility>
#include <vector>

#include "kernel/agent.h"
#include "kernel/plainpath.h"
#include "kernel/species.h"
#include "kernel/stimdescriptor.h"
#include "kernel/variables.h"
#include "text/strutils.h"
#include "text/textfile.h"

// Context of compile(). While it is null, variable leaves fold to the constant 0, but stimulus
// leaves keep their name and can still be perceived later.
TClassDescriptor* compilingClass = nullptr;
// Context of evaluation: stimulus and variable leaves read this agent, and give 0 when it is null.
TAgent* currentAgent = nullptr;

namespace {

bool isOperator(char c) {
    return c == '+' || c == '-' || c == '*' || c == '/' || c == '>' || c == '<' || c == '=' || c == '&' || c == '|';
}

// The kind of the operands an operator takes.
TTreeKind operandKind(char op) { return (op == '&' || op == '|') ? TTreeKind::boolean : TTreeKind::arith; }

// Stands in for a missing or unreadable piece, so that the parent still gets an operand of the
// kind it works on. It counts as 0 or false when evaluated.
std::unique_ptr<TTree> emptyTree(TTreeKind kind) {
    if (kind == TTreeKind::boolean) return std::make_unique<TemptyBoolTree>();
    return std::make_unique<TemptyArithTree>();
}

// The leaf named by "keyword[name]"; none for a keyword other than the seven.
std::unique_ptr<TTree> makeNamedLeaf(std::string_view keyword, std::string name) {
    if (keyword == "stim") return std::make_unique<TStimNode>(std::move(name));
    if (keyword == "min") return std::make_unique<TMinVarNode>(std::move(name));
    if (keyword == "max") return std::make_unique<TMaxVarNode>(std::move(name));
    if (keyword == "init") return std::make_unique<TInitVarNode>(std::move(name));
    if (keyword == "value") return std::make_unique<TValueVarNode>(std::move(name));
    if (keyword == "increment") return std::make_unique<TIncVarNode>(std::move(name));
    if (keyword == "delta") return std::make_unique<TDeltaVarNode>(std::move(name));
    if (keyword == "random") return std::make_unique<TRandomNode>(std::move(name));
    if (keyword == "randomint") return std::make_unique<TRandomIntNode>(std::move(name));
    if (keyword == "count") return std::make_unique<TCountNode>(std::move(name));
    if (keyword == "memory") return std::make_unique<TMemoryNode>(std::move(name));
    if (keyword == "mark") return std::make_unique<TMarkNode>(std::move(name));
    // parseOne turns this null into the empty tree of the kind expected at that place.
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Parsing. The text's parenthesis depth after each position is computed once; an operator lies at depth
// 0 of a range from..to exactly when the depth after it equals the depth before `from`. The operators
// are kept sorted by (depth, position), so finding the leftmost operator of a range is a binary search.

class TParser {
public:
    // Positions are counted from 1, so depthAfter[from - 1] is the depth just before a range. In
    // "(a+b)*c" the "+" is stored as (1, 3) and the "*" as (0, 6); after sorting the "*" comes
    // first.
    explicit TParser(std::string_view text) : text(text), depthAfter(text.size() + 1, 0) {
        int depth = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            char c = text[i];
            if (c == '(') ++depth;
            if (c == ')') --depth;
            depthAfter[i + 1] = depth;
            if (isOperator(c)) operators.emplace_back(depth, static_cast<int>(i + 1));
        }
        std::sort(operators.begin(), operators.end());
    }

    // `expected` is the kind the caller wants at the root; `anyKind` takes the root as it comes.
    std::unique_ptr<TTree> parse(int from, int to, TTreeKind expected, bool anyKind) {
        // parseExpression passes its caller's bounds unchecked; clamping them keeps the lookups in
        // text and depthAfter inside their arrays.
        from = std::max(from, 1);
        to = std::min(to, static_cast<int>(text.size()));
        TOperand root;
        struct Task {
            int from, to;
            TTreeKind expected;
            bool anyKind;
            bool isRoot;
            TOperand* slot;
        };
        // Pending ranges wait on this list instead of in recursive calls, so a long formula cannot
        // exhaust the call stack. The slots point to `root` or into nodes on the heap, never into
        // the list, so they stay valid while the list grows.
        std::vector<Task> tasks;
        tasks.push_back({from, to, expected, anyKind, true, &root});
        while (!tasks.empty()) {
            // Copied and removed first, because parseOne adds tasks to the same list.
            Task task = tasks.back();
            tasks.pop_back();
            parseOne(task.from, task.to, task.expected, task.anyKind, task.isRoot, *task.slot, [&](int f, int t, TTreeKind k, TOperand* s) {
                tasks.push_back({f, t, k, false, false, s});
            });
        }
        // Null when the range held nothing to read, as with "()": an empty root is left without a
        // fallback.
        return root.take();
    }

private:
    // The leftmost operator at depth 0 of from..to, or 0.
    int leftmostOperator(int from, int to) const {
        // The first entry not below (depth before the range, from) is the leftmost candidate; it
        // counts if it has that same depth and lies within `to`. Operators have no precedence:
        // splitting at the leftmost one groups to the right, so "8-3-2" is 8-(3-2) = 7 and "2*3+4"
        // is 2*(3+4) = 14.
        auto it = std::lower_bound(operators.begin(), operators.end(), std::make_pair(depthAfter[from - 1], from));
        if (it != operators.end() && it->first == depthAfter[from - 1] && it->second <= to) return it->second;
        return 0;
    }

    // Settles one range: it puts a single node in `slot` and hands the ranges of its operands to
    // `push`. The loop only repeats to peel parentheses or skip characters from the front.
    template <class Push>
    void parseOne(int from, int to, TTreeKind expected, bool anyKind, bool isRoot, TOperand& slot, Push push) {
        // A piece that is missing or unrecognised, or of the wrong kind, becomes the empty tree of the
        // kind expected there.
        auto fallback = [&]() { slot = emptyTree(expected); };
        // Checks the kind before placing the node. A wrong kind drops the whole piece, operands
        // included: in "1+(2>1)" the right operand of "+" must be arithmetic, so the comparison
        // becomes an empty arithmetic tree.
        auto accept = [&](std::unique_ptr<TTree> node) {
            if (!anyKind && node->treeKind() != expected) {
                fallback();
                return false;
            }
            slot = std::move(node);
            return true;
        };
        while (true) {
            if (to < from) {
                // A missing operand becomes an empty tree, a missing root stays null. In "-3" the
                // left range is 1..0, so the tree is an empty operand minus 3, which evaluates to
                // 0 - 3 = -3.
                if (!isRoot) fallback();
                return;
            }
            int i = leftmostOperator(from, to);
            if (i != 0) {
                char op = text[static_cast<size_t>(i - 1)];
                // On a wrong kind the slot already holds the empty tree, which takes no operands,
                // so nothing may be pushed for it.
                if (!accept(makeOperatorNode(op))) return;
                TTreeKind operands = operandKind(op);
                // The addresses lie in the node just placed in the slot; that node must not be
                // replaced before both operands are parsed.
                push(from, i - 1, operands, &slot->left);
                push(i + 1, to, operands, &slot->right);
                return;
            }
            char first = text[static_cast<size_t>(from - 1)];
            // With no operator at this depth, the range is taken as one bracketed piece: the first
            // and last characters go and the search repeats one level deeper. For "(a+b)" the
            // range becomes 2..4, the depth before it is 1, and the "+" at position 3 is now
            // found.
            if (first == '(') {
                ++from;
                --to;
                continue;
            }
            if (first >= '0' && first <= '9') {
                accept(std::make_unique<TConstantNode>(textToReal(text.substr(from - 1, to - from + 1))));
                return;
            }
            if ((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z')) {
                // A term such as "stim[x]" splits into the keyword before "[" and the name up to
                // the first "]"; anything after that bracket is ignored. A term without a proper
                // pair of brackets becomes an empty tree.
                std::string_view term = text.substr(from - 1, to - from + 1);
                size_t open = term.find('[');
                size_t close = term.find(']');
                std::unique_ptr<TTree> leaf;
                if (open != std::string_view::npos && close != std::string_view::npos && close > open) {
                    leaf = makeNamedLeaf(term.substr(0, open), std::string(term.substr(open + 1, close - open - 1)));
                }
                if (leaf) {
                    accept(std::move(leaf));
                } else {
                    fallback();
                }
                return;
            }
            ++from;  // any other character is skipped
        }
    }

    // Not owned: the caller's characters must outlive the parser. The finished tree does not
    // depend on them, since names are copied into the leaves.
    std::string_view text;
    std::vector<int> depthAfter;                 // [0] = 0, [i] = depth after the i-th character
    std::vector<std::pair<int, int>> operators;  // (depth after, position), sorted
};

// ---------------------------------------------------------------------------------------------------
// Evaluating. Values of both kinds travel as reals (false 0, true 1); the walk uses one stack that is
// kept between evaluations, so that evaluating allocates nothing once it has grown to the depth of the
// deepest tree.

struct TEvalFrame {
    const TTree* node;
    // 0 before any operand, 1 while the first operand is evaluated, 2 while the second is.
    uint8_t stage;
    // The value of the first operand, kept while the second one is evaluated. Meaningful from
    // stage 2 on.
    float first;
};

// One stack serves all evaluations, nested ones included, so evaluations must not run on two
// threads at once.
std::vector<TEvalFrame>& evaluationStack() {
    static std::vector<TEvalFrame> stack;
    return stack;
}

// The casts rely on treeKind() agreeing with the base class of the node. A leaf class must
// override evaluate(): the version in TBoolTree and TArithTree comes back here for a node without
// an operator and would never end.
float leafValue(const TTree* node) {
    if (node == nullptr) return 0.0f;
    if (node->treeKind() == TTreeKind::boolean) {
        return static_cast<const TBoolTree*>(node)->evaluate() ? 1.0f : 0.0f;
    }
    return static_cast<const TArithTree*>(node)->evaluate();
}

// The values come in order of evaluation, not of writing: for 6/3 `first` is 3 and `second` is 6,
// giving 2. Call it only when decidedByFirst said no; "/" relies on that for a divisor other than
// 0, and "&" and "|" for looking at `second` alone.
float combine(char op, float first, float second) {
    switch (op) {
        case '+': return first + second;
        case '-': return first - second;
        case '*': return first * second;
        case '/': return second / first;  // the divisor is evaluated first
        case '>': return first > second ? 1.0f : 0.0f;
        case '<': return first < second ? 1.0f : 0.0f;
        case '=': return first == second ? 1.0f : 0.0f;
        case '&': return second != 0.0f ? 1.0f : 0.0f;  // the left operand was true
        default: return second != 0.0f ? 1.0f : 0.0f;   // "|": the left operand was false
    }
}

// True when the operand evaluated first decides the value of `op`: "&" and "|" do not need their right
// operand, and a divisor 0 gives 0 without the dividend.
bool decidedByFirst(char op, float first) {
    // An operand skipped this way is not evaluated at all, so whatever its leaves do when read
    // does not happen either. Every evaluator here asks this same question to stay in step.
    return (op == '/' && first == 0.0f) || (op == '&' && first == 0.0f) || (op == '|' && first != 0.0f);
}

// The value of `op` decided by its first operand.
float decidedValue(char op) { return op == '|' ? 1.0f : 0.0f; }

// A finished operand leaves its value in `result`, where the frame beneath it picks it up. For
// 6/3: the divisor sets result to 3, stage 1 saves it and pushes the dividend, result becomes 6,
// and stage 2 combines them to 2.
float evaluateTree(const TTree& root) {
    std::vector<TEvalFrame>& stack = evaluationStack();
    // The walk may start while an outer evaluation has frames on the stack; it stops at this
    // height and leaves those alone.
    const size_t base = stack.size();
    float result = 0.0f;
    stack.push_back({&root, 0, 0.0f});
    while (stack.size() > base) {
        TEvalFrame& frame = stack.back();
        const TTree* node = frame.node;
        char op = node != nullptr ? node->opChar() : 0;
        if (op == 0) {
            // Reading a leaf may run another evaluation on this stack and move its storage, so
            // `frame` is not used after this call.
            result = leafValue(node);
            stack.pop_back();
            continue;
        }
        if (frame.stage == 0) {
            // The stage is set before the push, because push_back may move the frames and leave
            // `frame` dangling.
            frame.stage = 1;
            const TTree* firstOperand = op == '/' ? node->right.get() : node->left.get();
            stack.push_back({firstOperand, 0, 0.0f});
            continue;
        }
        if (frame.stage == 1) {
            // `result` now holds the first operand; it must be saved before the second operand
            // overwrites it.
            frame.first = result;
            if (decidedByFirst(op, result)) {
                result = decidedValue(op);
                stack.pop_back();
                continue;
            }
            frame.stage = 2;
            const TTree* secondOperand = op == '/' ? node->left.get() : node->right.get();
            stack.push_back({secondOperand, 0, 0.0f});
            continue;
        }
        result = combine(op, frame.first, result);
        stack.pop_back();
    }
    return result;
}

// The walk of evaluateTree by recursion, as deep as `depth` allows; deeper subtrees are left to the explicit
// stack. The operands are taken in the same order and the same operations are skipped.
float evaluateShallow(const TTree* node, int depth) {
    char op = node != nullptr ? node->opChar() : 0;
    if (op == 0) return leafValue(node);
    // Out of depth: evaluateTree finishes this subtree on its own stack and returns the value the
    // recursion would have given.
    if (depth == 0) return evaluateTree(*node);
    float first = evaluateShallow(op == '/' ? node->right.get() : node->left.get(), depth - 1);
    if (decidedByFirst(op, first)) return decidedValue(op);
    return combine(op, first, evaluateShallow(op == '/' ? node->left.get() : node->right.get(), depth - 1));
}

// The depth to which evaluation recurses: enough for the formulas of a species, and a bounded use of the stack.
constexpr int recursionDepth = 32;

// ---------------------------------------------------------------------------------------------------
// Compiling: a post-order walk that folds constants as each binary node completes.

const TConstantNode* asConstant(const std::unique_ptr<TTree>& tree) {
    return dynamic_cast<const TConstantNode*>(tree.get());
}

bool isZero(const std::unique_ptr<TTree>& tree) {
    const TConstantNode* constant = asConstant(tree);
    return constant != nullptr && constant->value == 0.0f;
}

std::unique_ptr<TTree> constant(float value) { return std::make_unique<TConstantNode>(value); }

// Also receives operator nodes of the wrong kind, which become empty trees like a null operand.
// Leaf classes must override compile(), since the base version would lead back here without end.
std::unique_ptr<TTree> compileLeaf(const TTree* node, TTreeKind expected) {
    if (node == nullptr || node->treeKind() != expected) return emptyTree(expected);
    if (expected == TTreeKind::boolean) return static_cast<const TBoolTree*>(node)->compile();
    return static_cast<const TArithTree*>(node)->compile();
}

// Takes ownership of two operands that are already compiled; `node` only supplies the operator and
// stays unchanged. Results must keep the node's kind, because the callers cast without checking.
// `cl` and `cr` point into `l` and `r`, so they are read before those are moved on.
std::unique_ptr<TTree> fold(const TTree& node, std::unique_ptr<TTree> l, std::unique_ptr<TTree> r) {
    const TConstantNode* cl = asConstant(l);
    const TConstantNode* cr = asConstant(r);
    switch (node.opChar()) {
        case '+':
            if (cl && cr) return constant(cl->value + cr->value);
            if (isZero(l)) return r;
            if (isZero(r)) return l;
            break;
        case '-':
            if (cl && cr) return constant(cl->value - cr->value);
            if (isZero(r)) return l;
            // Only a zero on the right can be dropped: 0 - x is not x, so that node stays.
            break;
        case '*':
            if (cl && cr) return constant(cl->value * cr->value);
            if (isZero(l) || isZero(r)) return constant(0.0f);
            break;
        case '/':
            // A zero divisor gives 0 here as in decidedByFirst, so 5/0 is 0 whether it is folded
            // or evaluated.
            if (cl && cr) return constant(cr->value == 0.0f ? 0.0f : cl->value / cr->value);
            if (isZero(l) || isZero(r)) return constant(0.0f);
            break;
        // Comparisons, "&" and "|" stay as nodes even over constants: constant() makes an
        // arithmetic leaf, which may not take the place of a boolean node.
        default:
            break;
    }
    std::unique_ptr<TTree> result = node.makeSame();
    result->left = std::move(l);
    result->right = std::move(r);
    return result;
}

// Each node is met twice: first to schedule its operands, then, once both results are ready, to
// fold them. The source tree is left as it is, and the new tree has the kind of the root.
std::unique_ptr<TTree> compileTree(const TTree& root) {
    struct Frame {
        const TTree* node;
        TTreeKind expected;
        bool expanded;
    };
    std::vector<Frame> stack;
    std::vector<std::unique_ptr<TTree>> results;
    stack.push_back({&root, root.treeKind(), false});
    while (!stack.empty()) {
        Frame frame = stack.back();
        stack.pop_back();
        const TTree* node = frame.node;
        if (node == nullptr || node->opChar() == 0 || node->treeKind() != frame.expected) {
            results.push_back(compileLeaf(node, frame.expected));
            continue;
        }
        if (!frame.expanded) {
            TTreeKind operands = operandKind(node->opChar());
            stack.push_back({node, frame.expected, true});
            // The right operand is pushed first so that the left is compiled first; its result
            // then lies under the right one, which is why `r` is taken off before `l` below.
            stack.push_back({node->right.get(), operands, false});
            stack.push_back({node->left.get(), operands, false});
            continue;
        }
        std::unique_ptr<TTree> r = std::move(results.back());
        results.pop_back();
        std::unique_ptr<TTree> l = std::move(results.back());
        results.pop_back();
        results.push_back(fold(*node, std::move(l), std::move(r)));
    }
    return std::move(results.back());
}

// ---------------------------------------------------------------------------------------------------
// Printing.

std::string printTree(const TTree& root, bool forFile) {
    struct Frame {
        const TTree* node;
        uint8_t stage;
    };
    std::string out;
    std::vector<Frame> stack;
    stack.push_back({&root, 0});
    while (!stack.empty()) {
        Frame& frame = stack.back();
        const TTree* node = frame.node;
        if (node == nullptr) {
            // The same words that the empty trees print, so a null operand and an unread piece
            // look alike.
            out += forFile ? "#error" : "(empty)";
            stack.pop_back();
            continue;
        }
        char op = node->opChar();
        if (op == 0) {
            out += node->leafText(forFile);
            stack.pop_back();
            continue;
        }
        if (frame.stage == 0) {
            frame.stage = 1;
            // Every operator gets its own parentheses, so the grouping can be read back whatever
            // the order of the operators: "a+b*c" prints as "(a + (b * c))".
            out += '(';
            stack.push_back({node->left.get(), 0});
        } else if (frame.stage == 1) {
            frame.stage = 2;
            out += ' ';
            out += op;
            out += ' ';
            stack.push_back({node->right.get(), 0});
        } else {
            out += ')';
            stack.pop_back();
        }
    }
    return out;
}

// The variable descriptor of compilingClass under that name, or none.
const TVarDescriptor* classVariable(const std::string& name) {
    if (compilingClass == nullptr) return nullptr;
    return compilingClass->variables.atKey(name);
}

// Freezes one field of the variable's descriptor into a constant, or 0 when the class has no such
// variable. A compiled tree therefore does not follow later changes of the descriptor.
template <class Facet>
std::unique_ptr<TArithTree> compiledFacet(const std::string& name, Facet facet) {
    const TVarDescriptor* descriptor = classVariable(name);
    return std::make_unique<TConstantNode>(descriptor != nullptr ? facet(*descriptor) : 0.0f);
}

// Nothing is checked: the caller must know that the tree is a T. Parsing with anyKind false and
// compileTree both keep the kind asked for. Null passes through.
template <class T>
std::unique_ptr<T> downcast(std::unique_ptr<TTree> tree) {
    return std::unique_ptr<T>(static_cast<T*>(tree.release()));
}

}  // namespace

// Makes the node without operands; the caller fills them in. The default stands for "|", but any
// unlisted character ends there too, so pass only characters that isOperator accepts.
std::unique_ptr<TTree> makeOperatorNode(char op) {
    switch (op) {
        case '+': return std::make_unique<TPlusOpNode>();
        case '-': return std::make_unique<TMinusOpNode>();
        case '*': return std::make_unique<TMultOpNode>();
        case '/': return std::make_unique<TDivOpNode>();
        case '>': return std::make_unique<TSupOpNode>();
        case '<': return std::make_unique<TInfOpNode>();
        case '=': return std::make_unique<TEqualOpNode>();
        case '&': return std::make_unique<TAndOpNode>();
        default: return std::make_unique<TOrOpNode>();
    }
}

// Remembers where the name was found together with the agent's keys number, and skips the search
// while that number is unchanged. This requires agents with equal numbers to hold the name at the
// same index. The plain path searches by name each time and stores nothing.
inline TVariable* TVarNode::currentVariable() const {
    TAgent* agent = currentAgent;
    if (agent == nullptr) return nullptr;
    if (plainPath) [[unlikely]] {
        return findVariable(*agent, -1);
    }
    int32_t keys = agent->variableKeysNumber();
    // An index of -1 is remembered as well, so a name the agent lacks is not searched for again. A
    // negative keys number is never matched.
    if (keys == keysNumber && keys >= 0) return variableIndex >= 0 ? agent->variableAt(variableIndex) : nullptr;
    return findVariable(*agent, keys);
}

// ---------------------------------------------------------------------------------------------------
// Evaluation programs. A program holds one piece per node of the tree, each run by a function made for
// its operator and for the kinds of its operands, so that evaluating a rule is a few direct calls instead
// of a walk that asks every node what it is. The pieces take the operands in the order of evaluateTree,
// skip what it skips, and compute with combine: the values are those of the walk, bit for bit. A piece
// whose second operand is a constant holds the constant; one whose first operand is a variable or a
// stimulus also reads that leaf itself.

class TProgram {
public:
    // The value of the tree under `root`, as evaluateShallow gives it.
    static float evaluate(const TTree& root) {
        // The plain path neither reads nor builds a program.
        if (plainPath) [[unlikely]] {
            return evaluateTree(root);
        }
        const TProgram* program = root.program.get();
        // Pieces hold bare pointers to leaves of the tree, so a program built under another clock
        // value must not run; it is rebuilt first.
        if (program != nullptr && program->shape == treeShapeClock) {
            // Built, but without pieces: the root is a leaf, or the tree is deeper than
            // recursionDepth.
            if (program->pieces.empty()) return evaluateShallow(&root, recursionDepth);
            const TPiece& top = program->pieces.back();
            return top.run(top);
        }
        return buildAndEvaluate(root);
    }

private:
    struct TPiece;
    using TRun = float (*)(const TPiece&);
    struct TPiece {
        TRun run = nullptr;
        // The operand pointers lead into the same `pieces` list, so it must not grow or be
        // reordered once they are set.
        const TPiece* first = nullptr;   // the operand evaluated first (the divisor of "/")
        const TPiece* second = nullptr;  // the other one
        const TTree* leaf = nullptr;     // the leaf this piece reads
        // The piece's own value under constantValue, or the second operand's value in the
        // functions that take a constant.
        float constant = 0.0f;
    };

    // The leaves a piece reads without a call through the tree.
    struct TValueLeaf {
        // Naming the class bypasses the virtual call, which is right only for a leaf of exactly
        // this class; leafPiece makes sure of that with typeid.
        static float value(const TTree* leaf) { return static_cast<const TValueVarNode*>(leaf)->TValueVarNode::evaluate(); }
    };
    struct TStimLeaf {
        static float value(const TTree* leaf) { return static_cast<const TStimNode*>(leaf)->TStimNode::evaluate(); }
    };
    struct TArithLeaf {
        static float value(const TTree* leaf) { return static_cast<const TArithTree*>(leaf)->evaluate(); }
    };
    struct TBoolLeaf {
        static float value(const TTree* leaf) { return static_cast<const TBoolTree*>(leaf)->evaluate() ? 1.0f : 0.0f; }
    };

    // Also serves as a mark: build recognises a constant operand by this function, so a piece
    // whose value can change must not use it.
    static float constantValue(const TPiece& piece) { return piece.constant; }
    template <class Leaf>
    static float readLeaf(const TPiece& piece) {
        return Leaf::value(piece.leaf);
    }
    // Op is fixed for each instance, so the choices in decidedByFirst and combine can be settled
    // when compiling. The nesting of these calls is bounded by recursionDepth, as build refuses
    // deeper trees.
    template <char Op>
    static float operation(const TPiece& piece) {
        float first = piece.first->run(*piece.first);
        if (decidedByFirst(Op, first)) return decidedValue(Op);
        return combine(Op, first, piece.second->run(*piece.second));
    }
    template <char Op>
    static float operationWithConstant(const TPiece& piece) {
        float first = piece.first->run(*piece.first);
        if (decidedByFirst(Op, first)) return decidedValue(Op);
        return combine(Op, first, piece.constant);
    }
    // For "/" the constant is the dividend, the operand evaluated second. So 6/value[a] comes here
    // with the variable as `first` and 6 as the constant, while value[a]/6 has a variable as
    // second operand and goes through `operation`.
    template <class Leaf, char Op>
    static float leafOperationWithConstant(const TPiece& piece) {
        float first = Leaf::value(piece.leaf);
        if (decidedByFirst(Op, first)) return decidedValue(Op);
        return combine(Op, first, piece.constant);
    }

    // The function of the operator `op` made by `make`, a template of the operator character.
    template <class Make>
    static TRun byOperator(char op, Make make) {
        switch (op) {
            case '+': return make.template operator()<'+'>();
            case '-': return make.template operator()<'-'>();
            case '*': return make.template operator()<'*'>();
            case '/': return make.template operator()<'/'>();
            case '>': return make.template operator()<'>'>();
            case '<': return make.template operator()<'<'>();
            case '=': return make.template operator()<'='>();
            case '&': return make.template operator()<'&'>();
            default: return make.template operator()<'|'>();
        }
    }
    template <class Leaf>
    static TRun leafWithConstant(char op) {
        return byOperator(op, []<char Op>() -> TRun { return &leafOperationWithConstant<Leaf, Op>; });
    }

    [[gnu::noinline]] static float buildAndEvaluate(const TTree& root);
    static TPiece leafPiece(const TTree* leaf);
    // The pieces of the tree under `root`; none when the tree is deeper than recursionDepth.
    void build(const TTree& root);

    uint64_t shape = 0;  // treeShapeClock when built
    std::vector<TPiece> pieces;  // each operand before its operator, the root last
};

// build sets the shape to the current clock, so the second call of evaluate finds a valid program
// and does not come back here. The program is stored on the root even though the tree itself is
// const.
float TProgram::buildAndEvaluate(const TTree& root) {
    if (!root.program) root.program = std::make_unique<TProgram>();
    root.program->build(root);
    return evaluate(root);
}

TProgram::TPiece TProgram::leafPiece(const TTree* leaf) {
    TPiece piece;
    piece.leaf = leaf;
    // The starting state is a constant 0, which is also the result for a null leaf, as in
    // leafValue.
    piece.run = &constantValue;
    // Only the exact classes are taken apart: a class derived from them may evaluate otherwise.
    if (leaf == nullptr) return piece;
    const std::type_info& type = typeid(*leaf);
    if (type == typeid(TConstantNode)) {
        // The value is copied, so changing the constant in place shows in the program only after
        // the next build.
        piece.constant = static_cast<const TConstantNode*>(leaf)->value;
    } else if (type == typeid(TemptyArithTree) || type == typeid(TemptyBoolTree)) {
        piece.constant = 0.0f;
    } else if (type == typeid(TValueVarNode)) {
        piece.run = &readLeaf<TValueLeaf>;
    } else if (type == typeid(TStimNode)) {
        piece.run = &readLeaf<TStimLeaf>;
    } else if (leaf->treeKind() == TTreeKind::boolean) {
        // Other leaves keep their virtual evaluate; the boolean ones are turned into 0 or 1.
        piece.run = &readLeaf<TBoolLeaf>;
    } else {
        piece.run = &readLeaf<TArithLeaf>;
    }
    return piece;
}

// Lays the tree out in post-order and picks a function for each node. For "(value[a]+1)>2" the
// pieces are value[a], 1, "+", 2 and ">". The "+" piece reads the variable itself and holds 1, the
// ">" piece holds 2 and points to "+". With value[a] = 3 two calls give 3+1 = 4, then 4 > 2, so 1.
void TProgram::build(const TTree& root) {
    // Set before the early returns, so that a leaf or a tree too deep counts as built and is not
    // tried again at each evaluation.
    shape = treeShapeClock;
    pieces.clear();
    if (root.opChar() == 0) return;  // a leaf evaluates itself
    struct Frame {
        const TTree* node;
        char op;
        bool expanded;
        int depth;
    };
    // Pieces refer to their operands by index until the list stops growing.
    struct Links {
        size_t first, second;
    };
    constexpr size_t none = SIZE_MAX;
    std::vector<Links> links;
    std::vector<size_t> done;  // the pieces of the operands completed, in order
    std::vector<Frame> frames;
    frames.push_back({&root, root.opChar(), false, 1});
    while (!frames.empty()) {
        Frame frame = frames.back();
        frames.pop_back();
        if (frame.op == 0) {
            done.push_back(pieces.size());
            pieces.push_back(leafPiece(frame.node));
            links.push_back({none, none});
            continue;
        }
        if (!frame.expanded) {
            // The root has depth 1, so an operator at depth 33 gives up the whole program. Leaves
            // were handled above and may lie one level deeper than the last operator.
            if (frame.depth > recursionDepth) {
                pieces.clear();
                return;
            }
            frames.push_back({frame.node, frame.op, true, frame.depth});
            // Right first, so that the left operand is finished first and the right one is on top
            // of `done` when the operator returns. A null operand counts as a leaf and becomes the
            // constant 0.
            for (const TTree* operand : {frame.node->right.get(), frame.node->left.get()}) {
                frames.push_back({operand, operand != nullptr ? operand->opChar() : '\0', false, frame.depth + 1});
            }
            continue;
        }
        size_t right = done.back();
        done.pop_back();
        size_t left = done.back();
        done.pop_back();
        const char op = frame.op;
        // From here on the operands go by order of evaluation, which for "/" puts the divisor
        // first.
        const size_t first = op == '/' ? right : left;
        const size_t second = op == '/' ? left : right;
        TPiece piece;
        Links link{first, second};
        // The constant moves into this piece and the link is dropped; the operand's own piece
        // stays in the list, but nothing calls it.
        if (pieces[second].run == &constantValue) {
            piece.constant = pieces[second].constant;
            link.second = none;
            // This reference is good only until the push_back below, which may move the list; what
            // is needed from it is copied before that.
            const TPiece& firstPiece = pieces[first];
            if (firstPiece.run == &readLeaf<TValueLeaf>) {
                piece.run = leafWithConstant<TValueLeaf>(op);
            } else if (firstPiece.run == &readLeaf<TStimLeaf>) {
                piece.run = leafWithConstant<TStimLeaf>(op);
            }
            if (piece.run != nullptr) {
                piece.leaf = firstPiece.leaf;
                link.first = none;
            } else {
                piece.run = byOperator(op, []<char Op>() -> TRun { return &operationWithConstant<Op>; });
            }
        } else {
            piece.run = byOperator(op, []<char Op>() -> TRun { return &operation<Op>; });
        }
        done.push_back(pieces.size());
        pieces.push_back(piece);
        links.push_back(link);
    }
    // The list has its final size, so the addresses taken now stay valid until the next build
    // clears it.
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (links[i].first != none) pieces[i].first = &pieces[links[i].first];
        if (links[i].second != none) pieces[i].second = &pieces[links[i].second];
    }
}

// ---------------------------------------------------------------------------------------------------

TTree::TTree() = default;

TTree::~TTree() {
    // Releases the subtrees without recursion: each node taken off the list has its children moved
    // onto it first, so that its own destructor finds none.
    if (!left && !right) return;
    std::vector<std::unique_ptr<TTree>> pending;
    if (left) pending.push_back(left.take());
    if (right) pending.push_back(right.take());
    while (!pending.empty()) {
        // When `node` goes out of scope its children have already moved to the list, so its
        // destructor returns at once.
        std::unique_ptr<TTree> node = std::move(pending.back());
        pending.pop_back();
        if (node->left) pending.push_back(node->left.take());
        if (node->right) pending.push_back(node->right.take());
    }
}

void TTree::printOn(TTextWriter& file) const { file.write(fileText()); }

std::string TTree::printString() const { return printTree(*this, false); }

std::string TTree::fileText() const { return printTree(*this, true); }

std::string TTree::leafText(bool forFile) const { return forFile ? "#error" : "(empty)"; }

// For nodes without an operator. An operator class must override it, because fold hangs the
// compiled operands under the node returned here.
std::unique_ptr<TTree> TTree::makeSame() const { return emptyTree(treeKind()); }

void TTree::setOperands(std::unique_ptr<TTree> leftOperand, std::unique_ptr<TTree> rightOperand) {
    left = std::move(leftOperand);
    right = std::move(rightOperand);
}

// Truth values travel through the program as 0 and 1, so any value other than 0 is true.
bool TBoolTree::evaluate() const { return TProgram::evaluate(*this) != 0.0f; }

std::unique_ptr<TBoolTree> TBoolTree::compile() const { return downcast<TBoolTree>(compileTree(*this)); }

float TArithTree::evaluate() const { return TProgram::evaluate(*this); }

std::unique_ptr<TArithTree> TArithTree::compile() const { return downcast<TArithTree>(compileTree(*this)); }

std::string TemptyBoolTree::leafText(bool forFile) const { return forFile ? "#error" : "(empty)"; }

std::unique_ptr<TBoolTree> TemptyBoolTree::compile() const { return std::make_unique<TemptyBoolTree>(); }

std::string TemptyArithTree::leafText(bool forFile) const { return forFile ? "#error" : "(empty)"; }

std::unique_ptr<TArithTree> TemptyArithTree::compile() const { return std::make_unique<TemptyArithTree>(); }

std::unique_ptr<TTree> TAndOpNode::makeSame() const { return std::make_unique<TAndOpNode>(); }
std::unique_ptr<TTree> TOrOpNode::makeSame() const { return std::make_unique<TOrOpNode>(); }
std::unique_ptr<TTree> TSupOpNode::makeSame() const { return std::make_unique<TSupOpNode>(); }
std::unique_ptr<TTree> TInfOpNode::makeSame() const { return std::make_unique<TInfOpNode>(); }
std::unique_ptr<TTree> TEqualOpNode::makeSame() const { return std::make_unique<TEqualOpNode>(); }
std::unique_ptr<TTree> TPlusOpNode::makeSame() const { return std::make_unique<TPlusOpNode>(); }
std::unique_ptr<TTree> TMinusOpNode::makeSame() const { return std::make_unique<TMinusOpNode>(); }
std::unique_ptr<TTree> TMultOpNode::makeSame() const { return std::make_unique<TMultOpNode>(); }
std::unique_ptr<TTree> TDivOpNode::makeSame() const { return std::make_unique<TDivOpNode>(); }

std::string TConstantNode::leafText(bool forFile) const {
    return forFile ? realToFixed3(value) : realToText(8, value);
}

std::unique_ptr<TArithTree> TConstantNode::compile() const { return std::make_unique<TConstantNode>(value); }

std::string TStimNode::leafText(bool) const { return "stim[" + name + "]"; }

float TStimNode::evaluate() const { return currentAgent != nullptr ? currentAgent->perceivedValue(name) : 0.0f; }

std::unique_ptr<TArithTree> TStimNode::compile() const {
    if (compilingClass != nullptr) {
        const TStimDescriptor* descriptor = compilingClass->stimuli.atKey(name);
        // A stimulus of the fixed kind becomes its constant. Any other one, even if unknown to the
        // class, stays a leaf and is perceived at evaluation; an unknown variable, by contrast,
        // folds to 0.
        if (descriptor != nullptr && descriptor->kind == TStimKind::fixed) {
            return std::make_unique<TConstantNode>(descriptor->fixedValue);
        }
    }
    return std::make_unique<TStimNode>(name);
}

std::string TVarNode::leafText(bool) const { return std::string(keyword()) + "[" + name + "]"; }

TVariable* TVarNode::findVariable(const TAgent& agent, int32_t keys) const {
    int index = agent.variables.indexOf(name);
    // A negative `keys` means that the index must not be remembered. Otherwise it is stored along
    // with the number, even when the name was not found.
    if (keys >= 0) {
        keysNumber = keys;
        variableIndex = index;
    }
    return index >= 0 ? agent.variables.objectAt(index) : nullptr;
}

// Before compiling, this limit is read from the descriptor behind the agent's own variable;
// compile() replaces the leaf by a constant taken from compilingClass. The other descriptor leaves
// below work the same way.
float TMinVarNode::evaluate() const {
    const TVariable* variable = currentVariable();
    return variable != nullptr ? variable->descriptor->min : 0.0f;
}
std::unique_ptr<TArithTree> TMinVarNode::compile() const {
    return compiledFacet(name, [](const TVarDescriptor& d) { return d.min; });
}

float TMaxVarNode::evaluate() const {
    const TVariable* variable = currentVariable();
    return variable != nullptr ? variable->descriptor->max : 0.0f;
}
std::unique_ptr<TArithTree> TMaxVarNode::compile() const {
    return compiledFacet(name, [](const TVarDescriptor& d) { return d.max; });
}

float TInitVarNode::evaluate() const {
    const TVariable* variable = currentVariable();
    return variable != nullptr ? variable->descriptor->init : 0.0f;
}
std::unique_ptr<TArithTree> TInitVarNode::compile() const {
    return compiledFacet(name, [](const TVarDescriptor& d) { return d.init; });
}

float TIncVarNode::evaluate() const {
    const TVariable* variable = currentVariable();
    return variable != nullptr ? variable->descriptor->increment : 0.0f;
}
std::unique_ptr<TArithTree> TIncVarNode::compile() const {
    return compiledFacet(name, [](const TVarDescriptor& d) { return d.increment; });
}

float TDeltaVarNode::evaluate() const {
    const TVariable* variable = currentVariable();
    return variable != nullptr ? variable->descriptor->delta : 0.0f;
}
std::unique_ptr<TArithTree> TDeltaVarNode::compile() const {
    return compiledFacet(name, [](const TVarDescriptor& d) { return d.delta; });
}

// Unlike the descriptor leaves, this asks the agent's variable for its value each time.
inline float TValueVarNode::evaluate() const {
    TVariable* variable = currentVariable();
    return variable != nullptr ? variable->getValue() : 0.0f;
}

std::unique_ptr<TArithTree> TValueVarNode::compile() const {
    const TVarDescriptor* descriptor = classVariable(name);
    if (descriptor == nullptr) return std::make_unique<TConstantNode>(0.0f);
    // A value given in the descriptor is folded in; only a variable without one is still read from
    // the agent after compiling.
    if (descriptor->value != notSet) return std::make_unique<TConstantNode>(descriptor->value);
    return std::make_unique<TValueVarNode>(name);
}

std::string TEditionLeaf::leafText(bool) const { return std::string(keyword()) + "[" + argument + "]"; }

// Nothing is folded: the compiled tree gets a copy of the leaf.
std::unique_ptr<TArithTree> TEditionLeaf::compile() const { return makeCopy(); }

namespace {

// The second-edition leaves of the tree under `root`, in the order of the printed form, until `visit` says stop.
template <class Visit>
void visitEditionLeaves(const TTree& root, Visit visit) {
    std::vector<const TTree*> pending{&root};
    while (!pending.empty()) {
        const TTree* tree = pending.back();
        pending.pop_back();
        if (const auto* leaf = dynamic_cast<const TEditionLeaf*>(tree)) {
            if (!visit(*leaf)) return;
        }
        // Right before left, so that the left subtree is taken off first and the leaves come in
        // the order in which they are printed.
        if (tree->right) pending.push_back(tree->right.get());
        if (tree->left) pending.push_back(tree->left.get());
    }
}

}  // namespace

// Gives the first such leaf as written in a file, and an empty string when the tree has none.
std::string secondEditionTerm(const TTree& root) {
    std::string found;
    visitEditionLeaves(root, [&found](const TEditionLeaf& leaf) {
        found = leaf.leafText(true);
        return false;
    });
    return found;
}

// Appends to `into` and skips arguments already there, so calls over several trees gather one list
// without duplicates, in order of first appearance.
void collectArguments(const TTree& root, std::string_view keyword, std::vector<std::string>& into) {
    visitEditionLeaves(root, [&](const TEditionLeaf& leaf) {
        if (keyword == leaf.keyword() && std::find(into.begin(), into.end(), leaf.argument) == into.end()) {
            into.push_back(leaf.argument);
        }
        return true;
    });
}

// Always the walk on the explicit stack, whatever program the root holds; the programs must agree
// with this value.
float walkedValue(const TTree& root) { return evaluateTree(root); }

// Reads positions from..to of the text, counted from 1 and both included, without stripping blanks
// first. The root may be of either kind; the arithmetic kind passed here only decides which empty
// tree replaces an unreadable root. Callers must expect null for an empty range.
std::unique_ptr<TTree> parseExpression(std::string_view text, int from, int to) {
    if (to < from) return nullptr;
    return TParser(text).parse(from, to, TTreeKind::arith, true);
}

// Null for blank text. A formula of the wrong kind does not give null: "1>2" comes back as an
// empty arithmetic tree, which holdsUnreadPiece detects.
std::unique_ptr<TArithTree> parseArithExpression(std::string_view text) {
    std::string stripped = stripBlanks(text);
    if (stripped.empty()) return nullptr;
    // The cast holds because a root of another kind has been replaced by an empty arithmetic tree.
    return downcast<TArithTree>(TParser(stripped).parse(1, static_cast<int>(stripped.size()), TTreeKind::arith, false));
}

// Parsing reports no errors of its own; this finds the empty trees it left behind, as for the
// missing operand in "5+". Null operands are passed over, and the caller must deal with a null
// root beforehand.
bool holdsUnreadPiece(const TTree& root) {
    std::vector<const TTree*> pending{&root};
    while (!pending.empty()) {
        const TTree* tree = pending.back();
        pending.pop_back();
        if (dynamic_cast<const TemptyBoolTree*>(tree) != nullptr || dynamic_cast<const TemptyArithTree*>(tree) != nullptr) {
            return true;
        }
        if (tree->left) pending.push_back(tree->left.get());
        if (tree->right) pending.push_back(tree->right.get());
    }
    return false;
}

// The boolean counterpart of parseArithExpression: a bare "stim[x]" is arithmetic, so it comes
// back as an empty boolean tree, while "stim[x]>0" is accepted.
std::unique_ptr<TBoolTree> parseBoolExpression(std::string_view text) {
    std::string stripped = stripBlanks(text);
    if (stripped.empty()) return nullptr;
    return downcast<TBoolTree>(TParser(stripped).parse(1, static_cast<int>(stripped.size()), TTreeKind::boolean, false));
}
