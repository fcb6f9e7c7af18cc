#pragma once
// Reading back what the system writes: the bytes of a file, its lines, and the text a writer gives.

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/testworld.h"
#include "text/textfile.h"

// The bytes of a file; empty when it cannot be read.
inline std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The lines of a file, without their CR LF.
inline std::vector<std::string> linesOf(const std::string& path) {
    std::istringstream in(contentOf(path));
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// What `write` writes through a TTextWriter, by way of a file of the test process's own.
inline std::string writtenText(const std::function<void(TTextWriter&)>& write) {
    const std::string path = testHomeDir() + "written.txt";
    {
        TTextWriter out(path, TTextWriter::Mode::create);
        write(out);
        out.close();
    }
    return contentOf(path);
}
