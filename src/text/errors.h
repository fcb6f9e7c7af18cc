#pragma once
// The system's input/output error: it aborts the load or save in progress and names the file,
// the line where one applies, and what went wrong.

#include <stdexcept>
#include <string>

class EInOutError : public std::runtime_error {
public:
    EInOutError(std::string file, int line, std::string message);
    EInOutError(std::string file, std::string message) : EInOutError(std::move(file), 0, std::move(message)) {}

    const std::string file;  // the file as the user knows it (path relative to the program folder where possible)
    const int line;          // 1-based line number, 0 when none applies
    const std::string message;
};
