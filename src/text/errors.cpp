/*
 * Composes the text of an input/output error, such as "a.txt:12: bad value", without the line
 * number when it is 0.
 */
#include "text/errors.h"

namespace {

std::string describe(const std::string& file, int line, const std::string& message) {
    std::string text = file;
    if (line > 0) text += ":" + std::to_string(line);
    if (!text.empty()) text += ": ";
    return text + message;
}

}  // namespace

// The base is built first, while the strings are not yet moved into the members.
EInOutError::EInOutError(std::string file, int line, std::string message)
    : std::runtime_error(describe(file, line, message)), file(std::move(file)), line(line), message(std::move(message)) {}
