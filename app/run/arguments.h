#pragma once
// The command line of orlix-run: options (anywhere on the line), a command word and its operands.

#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

struct TOptionSpec {
    std::string name;       // "--home"
    std::string valueName;  // "DIR"; empty for an option without a value
    std::string help;
};

// Every option the runner knows; the commands read the ones that concern them.
const std::vector<TOptionSpec>& optionTable();

struct TArguments {
    std::string command;
    std::vector<std::string> operands;
    std::map<std::string, std::string> options;  // option name -> value ("" for an option without a value)
    // Every option given, in command-line order, for the options that may be given more than once.
    std::vector<std::pair<std::string, std::string>> given;

    bool has(const std::string& option) const { return options.count(option) != 0; }
    std::string value(const std::string& option, const std::string& otherwise = {}) const;
};

// A command line that cannot be understood; the runner prints the reason and its usage text.
class EUsage : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// argv[1..argc-1]; "--" ends the options. An EUsage for an unknown option or a missing value.
TArguments parseArguments(int argc, const char* const* argv);
