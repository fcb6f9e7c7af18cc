// Species files: the input read into a species made from the kernel, written back, and one agent made of
// every class it defines.

#include "harness.h"
#include "kernel/agent.h"
#include "kernel/species.h"
#include "text/errors.h"
#include "text/textfile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzStartUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    species = std::make_unique<TSpecies>();
    TTextReader file = TTextReader::fromText(inputText(data, size), "SPECIES/fuzz.spc");
    try {
        species->readFrom(file);
    } catch (const EInOutError&) {
        // Refused with a message: what was read before stays, and must still be sound.
    }
    {
        // Never closed: an atomic writer then commits nothing.
        TTextWriter out(fuzzHome() + "SPECIES/out.spc", TTextWriter::Mode::atomic);
        species->writeOn(out);
    }
    for (const auto& [name, classDescriptor] : species->classes) {
        TAgentPtr agent = species->createAgent(name, 0);
        (void)agent;
    }
    fuzzEndInput();
    return 0;
}
