#include "text/textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "text/errors.h"
#include "text/outputfile.h"
#include "text/system.h"

namespace {

// The name under which a file is reported: relative to the program folder when it lies inside it.
std::string reportedName(const std::string& path, const std::string& displayName) {
    if (!displayName.empty()) return displayName;
    if (!programDir.empty() && path.rfind(programDir, 0) == 0) return path.substr(programDir.size());
    return path;
}

std::string systemReason() {
    std::string reason = std::strerror(errno);
    if (!reason.empty()) reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
    return reason;
}

// The temporary file being written in atomic mode, for removeTemporaryFileNow; set only while it may exist.
char temporaryInFlight[4096];
volatile std::sig_atomic_t temporaryPending = 0;

// Writes the whole text; false with errno set when the file takes less.
bool writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// A file of a unique name beside `target`, created exclusively and never through a link: a file or a link
// that already has the name is left alone and another name is tried. Returns the descriptor, -1 on failure.
int createTemporary(const std::string& target, std::string& name) {
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = target + "." + std::to_string(::getpid()) + "." + std::to_string(counter++) + ".tmp";
        if (name.size() >= sizeof temporaryInFlight) {
            errno = ENAMETOOLONG;
            return -1;
        }
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            std::memcpy(temporaryInFlight, name.c_str(), name.size() + 1);
            temporaryPending = 1;
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

void forgetTemporary() { temporaryPending = 0; }

}  // namespace

TTextReader::TTextReader(std::string content, std::string displayName)
    : content(std::move(content)), displayName(std::move(displayName)) {}

TTextReader TTextReader::open(const std::string& path, const std::string& displayName) {
    std::string name = reportedName(path, displayName);
    if (directoryExists(path)) throw EInOutError(name, "cannot open: it is a folder");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw EInOutError(name, "cannot open: " + systemReason());
    // Read by blocks into a string rather than through a string stream: a stream swallows the failure to
    // grow its buffer and stops early, so a file read when memory runs out would come back cut short, as
    // if it ended there. Here running out of memory throws, as everywhere else.
    std::string data;
    std::error_code unknownSize;
    const std::uintmax_t size = std::filesystem::file_size(path, unknownSize);
    if (!unknownSize) data.reserve(static_cast<size_t>(size));
    std::array<char, 65536> block;
    while (in.read(block.data(), block.size()) || in.gcount() > 0) data.append(block.data(), static_cast<size_t>(in.gcount()));
    if (in.bad()) throw EInOutError(name, "cannot read: " + systemReason());
    return TTextReader(std::move(data), name);
}

TTextReader TTextReader::fromText(std::string text, std::string displayName) {
    return TTextReader(std::move(text), std::move(displayName));
}

bool TTextReader::readLine(std::string& lineText) {
    lineText.clear();
    if (eof()) return false;
    // A line whose first characters were read one by one is counted already.
    if (!lineStarted) ++line;
    size_t end = content.find('\n', pos);
    if (end == std::string::npos) {
        lineText.assign(content, pos, std::string::npos);
        pos = content.size();
        lineStarted = true;
    } else {
        lineText.assign(content, pos, end - pos);
        pos = end + 1;
        lineStarted = false;
    }
    if (!lineText.empty() && lineText.back() == '\r') lineText.pop_back();
    return true;
}

bool TTextReader::readChar(char& c) {
    if (eof()) return false;
    c = content[pos++];
    if (!lineStarted) {
        ++line;
        lineStarted = true;
    }
    if (c == '\n') lineStarted = false;
    return true;
}

bool TTextReader::onlyBlanksRemain() const {
    for (size_t i = pos; i < content.size(); ++i) {
        if (static_cast<unsigned char>(content[i]) > 32) return false;
    }
    return true;
}

void TTextReader::rewind() {
    pos = 0;
    line = 0;
    lineStarted = false;
}

bool TTextReader::hasCrOnlyLineEnds() const {
    if (content.find('\n') != std::string::npos) return false;
    const std::size_t cr = content.find('\r');
    return cr != std::string::npos && cr + 1 < content.size();
}

std::string TTextReader::formHint() const {
    // UTF-16 text starts with a byte order mark, or has a zero byte beside nearly every letter of plain text.
    const bool markedUtf16 = content.rfind("\xFF\xFE", 0) == 0 || content.rfind("\xFE\xFF", 0) == 0;
    const std::size_t sample = std::min<std::size_t>(content.size(), 128) & ~std::size_t{1};
    std::size_t zeros[2] = {0, 0};
    for (std::size_t i = 0; i < sample; ++i) {
        if (content[i] == '\0') ++zeros[i % 2];
    }
    const bool zeroSpaced = sample >= 2 && std::max(zeros[0], zeros[1]) * 4 >= sample / 2 * 3;
    if (markedUtf16 || zeroSpaced) return " (the file looks like UTF-16 text: save it as 8-bit text)";
    if (hasCrOnlyLineEnds()) return " (its lines end with CR alone: save it with CR LF or LF line ends)";
    return {};
}

TTextWriter::TTextWriter(std::string path, Mode mode, std::string displayName)
    : filePath(std::move(path)), displayName(reportedName(filePath, displayName)), mode(mode) {}

TTextWriter::TTextWriter(int descriptor, std::string displayName)
    : descriptor(descriptor), displayName(std::move(displayName)), mode(Mode::append) {}

TTextWriter::~TTextWriter() {
    if (closed || mode == Mode::atomic) return;
    try {
        commit();
    } catch (const EInOutError&) {
        // Nothing more can be done for a file abandoned by an error already on its way.
    }
}

void TTextWriter::write(std::string_view text) { buffer.append(text); }

void TTextWriter::writeLine(std::string_view text) {
    buffer.append(text);
    buffer.append("\r\n");
}

void TTextWriter::close() {
    if (closed) return;
    closed = true;
    commit();
}

bool isTemporaryFileName(std::string_view name) {
    constexpr std::string_view suffix = ".tmp";
    if (name.size() <= suffix.size() || name.substr(name.size() - suffix.size()) != suffix) return false;
    name.remove_suffix(suffix.size());
    // Two numbers, each after a dot: the writer's process and its count of temporary files.
    for (int number = 0; number < 2; ++number) {
        const std::size_t dot = name.find_last_of('.');
        if (dot == std::string_view::npos || dot + 1 == name.size()) return false;
        for (char c : name.substr(dot + 1)) {
            if (c < '0' || c > '9') return false;
        }
        name = name.substr(0, dot);
    }
    return !name.empty();
}

void removeTemporaryFileNow() {
    if (temporaryPending != 0) ::unlink(temporaryInFlight);
}

void TTextWriter::commit() {
    if (descriptor >= 0) {
        commitToDescriptor();
        buffer.clear();
        return;
    }
    switch (mode) {
        case Mode::atomic: commitAtomic(); break;
        case Mode::append: commitAppend(); break;
        case Mode::create: commitCreate(); break;
    }
    buffer.clear();
}

void TTextWriter::commitCreate() {
    const int fd = openOutputFile(filePath, TOutputOpen::replace, displayName);
    bool ok = writeAll(fd, buffer);
    std::string reason = ok ? std::string() : systemReason();
    if (::close(fd) != 0 && ok) {
        ok = false;
        reason = systemReason();
    }
    if (!ok) throw EInOutError(displayName, "cannot write: " + reason);
}

void TTextWriter::commitAppend() {
    const int fd = openOutputFile(filePath, TOutputOpen::append, displayName);
    struct stat before {};
    const bool measured = ::fstat(fd, &before) == 0;
    if (writeAll(fd, buffer)) {
        if (::close(fd) != 0) throw EInOutError(displayName, "cannot write: " + systemReason());
        return;
    }
    // A line written in part would be glued to the next one written: the file goes back to what it held.
    const std::string reason = systemReason();
    const bool cutBack = measured && ::ftruncate(fd, before.st_size) == 0;
    ::close(fd);
    throw EInOutError(displayName, "cannot write: " + reason +
                                       (cutBack ? "; the file was cut back to its former size" : ""));
}

void TTextWriter::commitToDescriptor() {
    if (!writeAll(descriptor, buffer)) throw EInOutError(displayName, "cannot write: " + systemReason());
}

void TTextWriter::commitAtomic() {
    std::string temporary;
    const int fd = createTemporary(filePath, temporary);
    if (fd < 0) throw EInOutError(displayName, "cannot create a temporary file: " + systemReason());
    bool ok = writeAll(fd, buffer) && ::fsync(fd) == 0;
    std::string reason = ok ? std::string() : systemReason();
    if (::close(fd) != 0 && ok) {
        ok = false;
        reason = systemReason();
    }
    if (ok && std::rename(temporary.c_str(), filePath.c_str()) != 0) {
        const std::string why = systemReason();
        ::unlink(temporary.c_str());
        forgetTemporary();
        throw EInOutError(displayName, "cannot replace the file: " + why);
    }
    if (!ok) ::unlink(temporary.c_str());
    forgetTemporary();
    if (!ok) throw EInOutError(displayName, "cannot write: " + reason);
}
