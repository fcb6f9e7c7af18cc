#pragma once
// Whole-file reads and writes for the study's own files.

#include <string>
#include <vector>

// The lines of a file, without their line ends (CR LF or LF); an EInOutError when it cannot be read.
std::vector<std::string> fileLines(const std::string& path);
// Writes the text through a temporary file of the same folder renamed over `path`.
void writeFileAtomically(const std::string& path, const std::string& text);
