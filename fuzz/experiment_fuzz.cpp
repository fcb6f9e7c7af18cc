// Experiment files, every section: the input loaded as an experiment file, its run files prepared and
// written, and a few cycles run.

#include "harness.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzStartUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    loadAndRunExperiment(inputText(data, size), 2);
    return 0;
}
