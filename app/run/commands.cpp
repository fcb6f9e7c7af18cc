#include "commands.h"

const std::vector<TCommand>& commandTable() {
    static const std::vector<TCommand> commands = {
        {"species", "FILE", "read the species file FILE and write it back to standard output", 1, 1, speciesCommand},
    };
    return commands;
}

const TCommand* findCommand(const std::string& name) {
    for (const TCommand& command : commandTable()) {
        if (command.name == name) return &command;
    }
    return nullptr;
}

std::string usageText() {
    std::string text = "usage: orlix-run [options] COMMAND [operands]\n\ncommands:\n";
    for (const TCommand& command : commandTable()) {
        std::string head = "  " + command.name + " " + command.operands;
        if (head.size() < 24) head.resize(24, ' ');
        text += head + " " + command.summary + "\n";
    }
    text += "\noptions:\n";
    for (const TOptionSpec& option : optionTable()) {
        std::string head = "  " + option.name + (option.valueName.empty() ? "" : " " + option.valueName);
        if (head.size() < 24) head.resize(24, ' ');
        text += head + " " + option.help + "\n";
    }
    text += "\nA bare FILE is looked up in the program folder's SPECIES/ without regard to case;\n"
            "a FILE with a path is used as given.\n";
    return text;
}
