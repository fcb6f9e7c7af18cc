// orlix-run: the headless runner of Orlix.

#include <iostream>
#include <new>

#include "arguments.h"
#include "commands.h"
#include "experiments/programfolder.h"
#include "text/errors.h"
#include "text/system.h"

int main(int argc, char** argv) {
    // Stays the first step, before anything can open a file or print.
    guardStandardDescriptors();
    TArguments arguments;
    try {
        arguments = parseArguments(argc, argv);
    } catch (const EUsage& error) {
        std::cerr << "orlix-run: " << error.what() << "\n\n" << usageText();
        return 2;
    }
    // This and --version are answered before the command word is looked up, so neither needs one;
    // --help wins when both are given.
    if (arguments.has("--help")) {
        std::cout << usageText();
        return 0;
    }
    if (arguments.has("--version")) {
        try {
            std::cout << versionText("orlix-run", locateProgramFolder(arguments.value("--home"), executableDir()));
        } catch (const EInOutError& error) {
            std::cerr << "orlix-run: " << error.what() << "\n";
            return 1;
        }
        return 0;
    }
    const TCommand* command = findCommand(arguments.command);
    if (command == nullptr) {
        if (arguments.command.empty()) {
            std::cerr << "orlix-run: no command given\n\n";
        } else {
            std::cerr << "orlix-run: unknown command " << arguments.command << "\n\n";
        }
        std::cerr << usageText();
        return 2;
    }
    // The commands read operands[0] without a test and rely on this check against the table's
    // limits.
    int count = static_cast<int>(arguments.operands.size());
    if (count < command->minOperands || count > command->maxOperands) {
        std::cerr << "orlix-run: " << command->name << " takes " << command->operands << "\n\n" << usageText();
        return 2;
    }
    try {
        return command->run(arguments);
    } catch (const EInOutError& error) {
        std::cerr << "orlix-run: " << error.what() << "\n";
        return 1;
    } catch (const std::bad_alloc&) {
        // The text is what was last handed to setActivity, or "starting" when no stage was named.
        // A wrong argument found by an experiment command does not come here: guarded() has
        // already turned it into status 2.
        std::cerr << "orlix-run: out of memory while " << activity() << "\n";
        return 1;
    }
}
