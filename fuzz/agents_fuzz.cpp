// The agent records of experiment files: a fixed, sound head (nest, global, display and manager records,
// species) followed by the input as the agents section; the file is loaded and a few cycles are run.

#include <fstream>
#include <sstream>

#include "harness.h"

namespace {

std::string head;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzStartUp();
    std::ifstream in(ORLIX_FUZZ_DIR "agents_head.exp", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    head = text.str();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    loadAndRunExperiment(head + inputText(data, size), 3);
    return 0;
}
