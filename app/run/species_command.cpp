#include <unistd.h>

#include <memory>

#include "commands.h"
#include "experiments/programfolder.h"
#include "experiments/startup.h"
#include "kernel/species.h"
#include "text/system.h"
#include "text/textfile.h"

namespace {

// A bare file name lives in the program folder's SPECIES/; a name with a path is used as given.
std::string speciesFilePath(const std::string& file) {
    if (file.find_first_of("/\\") == std::string::npos) return programPath("SPECIES/" + file);
    return file;
}

}  // namespace

uint64_t startCore(const TArguments& arguments) {
    return startUp(openProgramFolder(arguments.value("--home"), executableDir()).path);
}

int speciesCommand(const TArguments& arguments) {
    startCore(arguments);
    species = std::make_unique<TSpecies>();
    TTextReader file = TTextReader::open(speciesFilePath(arguments.operands[0]));
    species->readFrom(file);
    TTextWriter out(STDOUT_FILENO, "standard output");
    species->writeOn(out);
    out.close();
    species.reset();
    return 0;
}
