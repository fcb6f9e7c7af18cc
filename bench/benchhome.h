#pragma once
// The program folder a benchmark works in: a fresh temporary copy of the built folder's data, so that
// its runs never touch build/orlix/. Empty when the folder cannot be made.

#include <stdlib.h>

#include <filesystem>
#include <string>

inline std::string makeBenchHome() {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "orlix-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return {};
    const std::string home = pattern + "/";
    for (const char* folder : {"PRIVATE", "IMAGES", "SPECIES", "NESTS", "EXP"}) {
        fs::copy(std::string(ORLIX_DATA_DIR) + folder, home + folder, fs::copy_options::recursive);
    }
    return home;
}
