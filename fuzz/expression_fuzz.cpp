// The expression parser: the input parsed as an arithmetic and as a Boolean expression, printed, compiled
// for a class of the kernel and evaluated; a printed expression must read back to the same printed form.

#include <cstdlib>

#include "harness.h"
#include "kernel/expressions.h"
#include "kernel/species.h"

namespace {

// Names may not hold parentheses, brackets or operator characters (the printed form of such a name reads
// back as other pieces): the round trip is checked only for trees without them.
bool plainNames(const std::string& printed) {
    size_t open = printed.find('[');
    while (open != std::string::npos) {
        size_t close = printed.find(']', open);
        if (close == std::string::npos) return false;
        if (printed.substr(open + 1, close - open - 1).find_first_of("()[+-*/<>=&|") != std::string::npos) return false;
        open = printed.find('[', close);
    }
    return true;
}

template <class Tree>
void exercise(const std::unique_ptr<Tree>& tree, std::unique_ptr<Tree> (*parse)(std::string_view)) {
    if (!tree) return;
    const std::string printed = tree->fileText();
    (void)tree->printString();
    const std::unique_ptr<Tree> again = parse(printed);
    if (plainNames(printed) && (!again || again->fileText() != printed)) std::abort();
    const auto compiled = tree->compile();
    (void)compiled->evaluate();
    (void)compiled->fileText();
    (void)tree->evaluate();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzStartUp();
    species = std::make_unique<TSpecies>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = inputText(data, size);
    compilingClass = species->classes.atKey("Food");
    currentAgent = nullptr;
    exercise(parseArithExpression(text), parseArithExpression);
    exercise(parseBoolExpression(text), parseBoolExpression);
    const std::string stripped = stripBlanks(text);
    (void)parseExpression(stripped, 1, static_cast<int>(stripped.size()));
    compilingClass = nullptr;
    return 0;
}
