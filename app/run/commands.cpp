/*
 * Keeps the commands in one table that serves both dispatch and help. main looks the command word
 * up, checks the operand count against the entry found and calls its run function. The usage text
 * walks the same table and the option table, so a new entry is listed without further changes.
 */
#include "commands.h"

#include "experiments/programfolder.h"

const std::vector<TCommand>& commandTable() {
    // Built on the first call and kept until the program ends, so the pointers findCommand returns
    // stay valid.
    static const std::vector<TCommand> commands = {
        {"species", "FILE", "read the species file FILE and write it back to standard output", 1, 1, speciesCommand},
        {"nest", "FILE", "read the nest file FILE and write its nest section to standard output", 1, 1, nestCommand},
        {"create", "NAME", "create the experiment NAME (--species, --nest, --agent) and run it", 1, 1, createCommand},
        {"load", "NAME", "load an experiment file of NAME (--file, default seed.exp) and run it", 1, 1, loadCommand},
        {"demo", "", "run the bundled experiment demo afresh", 0, 0, demoCommand},
    };
    return commands;
}

const TCommand* findCommand(const std::string& name) {
    for (const TCommand& command : commandTable()) {
        if (command.name == name) return &command;
    }
    // No entry has an empty name, so a missing command word ends here too.
    return nullptr;
}

std::string usageText() {
    std::string text = "usage: orlix-run [options] COMMAND [operands]\n\ncommands:\n";
    for (const TCommand& command : commandTable()) {
        std::string head = "  " + command.name + " " + command.operands;
        // Pads to 24 columns so that the summaries line up; a longer head is left whole, since
        // resize would cut it.
        if (head.size() < 24) head.resize(24, ' ');
        text += head + " " + command.summary + "\n";
    }
    text += "\noptions:\n";
    for (const TOptionSpec& option : optionTable()) {
        std::string head = "  " + option.name + (option.valueName.empty() ? "" : " " + option.valueName);
        if (head.size() < 24) head.resize(24, ' ');
        text += head + " " + option.help + "\n";
    }
    text += "\nA bare FILE is looked up in the program folder's SPECIES/ (species) or NESTS/ (nests) without\n"
            "regard to case; a FILE with a path is used as given. create, load and demo take the settings\n"
            "--comment, --save, --no-save, --duration or --until-extinction, --repeat or --infinite, and\n"
            "--no-increment-index; what is not given keeps the defaults (create) or the file's settings (load).\n"
            "load and demo also take --set.\n";
    text += "\n" + programFolderHelp("orlix-run");
    text += "Exit status: 0 on success, 1 on an input/output error, 2 on bad arguments.\n";
    return text;
}
