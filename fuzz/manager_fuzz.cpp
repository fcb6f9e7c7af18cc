// The manager and display records and the launcher's questions about a file: the input read as an
// experiment file by fileInManager, fileInDisplay and the peek operations; the manager record written back
// must read back to the same settings.

#include <cstdlib>

#include "display/displaymanager.h"
#include "experiments/expmanager.h"
#include "harness.h"
#include "text/errors.h"
#include "text/textfile.h"

namespace {

bool sameSettings(const TExpManager& a, const TExpManager& b) {
    if (a.name != b.name || a.index != b.index || a.duration != b.duration || a.repeat != b.repeat ||
        a.fileKind != b.fileKind) {
        return false;
    }
    // A "%" of a comment is written as it stands and read back as a blank, as the record has it.
    if (a.comment.find('%') == std::string::npos && a.comment != b.comment) return false;
    for (int k = 1; k <= saveKindCount; ++k) {
        // A kind enabled with the interval 0 is written as a disabled one: the record cannot tell them apart.
        const bool enabledA = a.saves[k].enabled && a.saves[k].interval != 0;
        const bool enabledB = b.saves[k].enabled && b.saves[k].interval != 0;
        if (enabledA != enabledB) return false;
        if (enabledA && a.saves[k].interval != b.saves[k].interval) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzStartUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TTextReader file = TTextReader::fromText(inputText(data, size), "EXP/fuzz/fuzz.exp");
    TExpManager manager;
    manager.fileInManager(file);
    try {
        file.rewind();
        manager.fileInDisplay(file);
    } catch (const EInOutError&) {
        // No display record.
    }
    (void)manager.peekSpeciesName(file);
    (void)manager.peekClasses(file);
    try {
        (void)manager.peekDemography(file);
    } catch (const EInOutError&) {
    }
    try {
        (void)manager.peekTime(file);
    } catch (const EInOutError&) {
    }

    const std::string path = fuzzHome() + "EXP/manager.exp";
    {
        TTextWriter out(path, TTextWriter::Mode::create);
        manager.fileOutManager(out);
        manager.fileOutDisplay(out);
        out.close();
    }
    TTextReader written = TTextReader::open(path);
    TExpManager again;
    again.fileInManager(written);
    if (!sameSettings(manager, again)) std::abort();
    fuzzEndInput();
    return 0;
}
