// Nest files: the input read as a nest, written back, and a simulation built on the codes it gave.

#include "experiments/nestfile.h"
#include "harness.h"
#include "kernel/nestcodes.h"
#include "kernel/simulation.h"
#include "kernel/species.h"
#include "text/errors.h"
#include "text/textfile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzStartUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    species = std::make_unique<TSpecies>();
    TTextReader file = TTextReader::fromText(inputText(data, size), "NESTS/fuzz.nst");
    try {
        fileInNest(file);
        {
            TTextWriter out(fuzzHome() + "NESTS/out.nst", TTextWriter::Mode::atomic);
            fileOutNest(out, true);
        }
        simulation = std::make_unique<TSimulation>(species->classes.atKey("Simulation"), nestCodes);
        simulation->installSources();
        simulation->buildNeighbourhoods();
        simulation->step();
    } catch (const EInOutError&) {
        // Refused with a message.
    }
    fuzzEndInput();
    return 0;
}
