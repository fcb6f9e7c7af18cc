/*
 * Turns the command line into a TArguments by checking each option against one table, which
 * decides whether the option takes a value. Words that are not options become first the command
 * and then its operands. The parser knows nothing of which option suits which command, and it
 * leaves values as text for the commands to interpret. A line it cannot accept ends in an EUsage,
 * so a caller never sees a half-read result.
 */
#include "arguments.h"

// An empty second field makes an option a plain switch; parseArguments relies on it, so a new
// option that takes a value needs a name there.
const std::vector<TOptionSpec>& optionTable() {
    static const std::vector<TOptionSpec> options = {
        {"--home", "DIR", "use DIR as the program folder (default: see below)"},
        {"--seed", "N", "seed the random generator with N (default: the clock, printed)"},
        {"--max-cycles", "N", "stop after N cycles in all (needed by an infinite series)"},
        {"--events", "FILE", "append the events of the simulation (hooks, births, deaths) to FILE"},
        {"--quiet", "", "show no progress on standard error"},
        {"--plain", "", "run each optimisation of the kernel by its plain rule (slower; the same files)"},
        {"--species", "FILE", "create: the species file"},
        {"--nest", "FILE", "create: the nest file"},
        {"--agent", "CLASS@X,Y", "create: an agent of CLASS at column X, row Y (repeatable)"},
        {"--file", "FILE", "load: the experiment file (default seed.exp)"},
        {"--comment", "TEXT", "the experiment's comment"},
        {"--save", "KIND=N", "write the file of KIND every N cycles (repeatable)"},
        {"--no-save", "KIND", "do not write the file of KIND (repeatable)"},
        {"--duration", "N", "each run lasts N cycles"},
        {"--until-extinction", "", "each run lasts until the last reproductive agent has died"},
        {"--repeat", "N", "make N runs (0 and 1 make one)"},
        {"--infinite", "", "make runs without end (with --max-cycles)"},
        {"--no-increment-index", "", "every run rewrites the files of run 001"},
        {"--set", "TARGET=V", "load: CLASS.VARIABLE.FACET or CLASS.TASK.FIELD takes V (repeatable)"},
        {"--help", "", "print this text"},
        {"--version", "", "print the version and the program folder in use"},
    };
    return options;
}

// The fallback serves only for an option that is absent: "--comment=" counts as given and returns
// the empty text.
std::string TArguments::value(const std::string& option, const std::string& otherwise) const {
    auto found = options.find(option);
    return found != options.end() ? found->second : otherwise;
}

namespace {

// The pointer leads into the static table and stays valid; null means an unknown name.
const TOptionSpec* findOption(const std::string& name) {
    for (const TOptionSpec& option : optionTable()) {
        if (option.name == name) return &option;
    }
    return nullptr;
}

}  // namespace

TArguments parseArguments(int argc, const char* const* argv) {
    TArguments arguments;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
        // Only the first "--" is dropped. After it even "-x" is a command or an operand, and so is
        // a second "--".
        if (!optionsEnded && word == "--") {
            optionsEnded = true;
            continue;
        }
        // A lone "-" is too short to be an option and passes as an ordinary word.
        if (!optionsEnded && word.size() > 1 && word[0] == '-') {
            std::string name = word;
            std::string inlineValue;
            bool hasInlineValue = false;
            // Only the first equals sign splits, so "--set=A.B.C=5" gives the name "--set" and the
            // value "A.B.C=5".
            size_t equals = word.find('=');
            if (equals != std::string::npos) {
                name = word.substr(0, equals);
                inlineValue = word.substr(equals + 1);
                hasInlineValue = true;
            }
            const TOptionSpec* option = findOption(name);
            if (option == nullptr) throw EUsage("unknown option " + name);
            if (option->valueName.empty()) {
                // The flag, not the text, is tested, so that "--quiet=" is refused as well.
                if (hasInlineValue) throw EUsage("option " + name + " takes no value");
                arguments.options[name] = "";
            } else if (hasInlineValue) {
                arguments.options[name] = inlineValue;
            } else {
                if (i + 1 >= argc) throw EUsage("option " + name + " needs a value (" + option->valueName + ")");
                arguments.options[name] = argv[++i];
            }
            // The map keeps only the last value of a repeated option, while this list keeps them
            // all: after "--save A=1 --save B=2" the map holds "B=2" and the list both.
            arguments.given.emplace_back(name, arguments.options[name]);
            continue;
        }
        if (arguments.command.empty()) {
            arguments.command = word;
        } else {
            arguments.operands.push_back(word);
        }
    }
    return arguments;
}
