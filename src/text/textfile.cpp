#include "text/textfile.h"

#include <cerrno>
#include <cstdio>
#include <cctype>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "text/errors.h"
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

}  // namespace

TTextReader::TTextReader(std::string content, std::string displayName)
    : content(std::move(content)), displayName(std::move(displayName)) {}

TTextReader TTextReader::open(const std::string& path, const std::string& displayName) {
    std::string name = reportedName(path, displayName);
    if (directoryExists(path)) throw EInOutError(name, "cannot open: it is a folder");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw EInOutError(name, "cannot open: " + systemReason());
    std::ostringstream data;
    data << in.rdbuf();
    if (in.bad()) throw EInOutError(name, "cannot read: " + systemReason());
    return TTextReader(data.str(), name);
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

TTextWriter::TTextWriter(std::string path, Mode mode, std::string displayName)
    : filePath(std::move(path)), displayName(reportedName(filePath, displayName)), mode(mode) {}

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

void TTextWriter::commit() {
    std::string target = mode == Mode::atomic ? filePath + ".tmp" : filePath;
    std::FILE* f = std::fopen(target.c_str(), mode == Mode::append ? "ab" : "wb");
    if (!f) throw EInOutError(displayName, "cannot open for writing: " + systemReason());
    bool ok = std::fwrite(buffer.data(), 1, buffer.size(), f) == buffer.size();
    ok = std::fflush(f) == 0 && ok;
    if (mode == Mode::atomic) ok = ::fsync(fileno(f)) == 0 && ok;
    std::string reason = ok ? std::string() : systemReason();
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        if (reason.empty()) reason = systemReason();
        if (mode == Mode::atomic) std::remove(target.c_str());
        throw EInOutError(displayName, "cannot write: " + reason);
    }
    if (mode == Mode::atomic && std::rename(target.c_str(), filePath.c_str()) != 0) {
        std::string why = systemReason();
        std::remove(target.c_str());
        throw EInOutError(displayName, "cannot replace the file: " + why);
    }
    buffer.clear();
}
