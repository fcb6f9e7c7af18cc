/*
 * Reads a file into lines and replaces a file in one step. The new text goes to a temporary file
 * beside the target, and only a complete one is renamed over it.
 */
#include "batch/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "text/errors.h"
#include "text/textfile.h"

std::vector<std::string> fileLines(const std::string& path) {
    TTextReader reader = TTextReader::open(path, path);
    std::vector<std::string> lines;
    std::string line;
    while (reader.readLine(line)) lines.push_back(line);
    return lines;
}

void writeFileAtomically(const std::string& path, const std::string& text) {
    // A temporary name of its own, made exclusively: writers of the same file at once never share one.
    std::string temporary = path + ".XXXXXX";
    // mkstemp fills in the X's in place, so the string afterwards holds the real name.
    const int descriptor = ::mkstemp(temporary.data());
    if (descriptor < 0) throw EInOutError(path, std::string("cannot create a temporary file: ") + std::strerror(errno));
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(descriptor, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    // mkstemp makes the file readable by its owner only; the mode is widened before the file takes
    // its final name.
    const bool complete = written == text.size() && ::fchmod(descriptor, 0644) == 0;
    // The order matters: the descriptor is closed in every case, and the rename is reached only
    // when everything before it succeeded.
    if (::close(descriptor) != 0 || !complete || std::rename(temporary.c_str(), path.c_str()) != 0) {
        // The reason is taken before unlink, which may change errno.
        const std::string reason = std::strerror(errno);
        ::unlink(temporary.c_str());
        throw EInOutError(path, "cannot write: " + reason);
    }
}
