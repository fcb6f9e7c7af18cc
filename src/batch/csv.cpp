/*
 * Turns rows of fields into comma-separated lines and back, and writes tables so that the target
 * path holds either the old table or the complete new one. writeCsv builds the whole text in
 * memory and hands it to writeFileAtomically, while TCsvWriter gathers lines in a buffer and sends
 * them to a temporary file of its own. Its write() calls flush() once the buffer is full, and
 * commit() flushes the rest, closes and renames. After commit() the writer has no descriptor, so
 * no row may follow.
 */
#include "batch/csv.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "batch/files.h"
#include "text/errors.h"

std::string csvLine(const TCsvRow& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) line += ',';
        const std::string& field = fields[i];
        if (field.find_first_of(",\"\r\n") == std::string::npos) {
            line += field;
            continue;
        }
        line += '"';
        for (char c : field) {
            if (c == '"') line += '"';
            line += c;
        }
        line += '"';
    }
    return line;
}

// A doubled quote inside quotes stands for one quote, and a comma there is text: a,"b ""c"",d"
// gives the two fields a and b "c",d. An empty line gives one empty field, and a trailing comma
// adds an empty last field.
TCsvRow csvFields(const std::string& line) {
    TCsvRow fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else if (c != '\r') {
            fields.back() += c;
        }
    }
    return fields;
}

// No quoting here: each ";" splits, so "a;b;" gives three fields, the last one empty.
TCsvRow dataFields(const std::string& line) {
    TCsvRow fields(1);
    for (char c : line) {
        if (c == ';') fields.emplace_back();
        else fields.back() += c;
    }
    return fields;
}

// With duplicate names the first column wins.
int TCsvTable::column(const std::string& name) const {
    for (std::size_t i = 0; i < header.size(); ++i) {
        if (header[i] == name) return static_cast<int>(i);
    }
    return -1;
}

TCsvTable readCsv(const std::string& path) {
    TCsvTable table;
    bool first = true;
    for (const std::string& line : fileLines(path)) {
        if (line.empty()) continue;
        if (first) {
            table.header = csvFields(line);
            first = false;
        } else {
            table.rows.push_back(csvFields(line));
            if (table.rows.back().size() != table.header.size()) {
                throw EInOutError(path, static_cast<int>(table.rows.size()) + 1, "the row has not as many fields as the header");
            }
        }
    }
    return table;
}

void writeCsv(const std::string& path, const TCsvRow& header, const std::vector<TCsvRow>& rows) {
    std::string text = csvLine(header) + "\n";
    for (const TCsvRow& row : rows) text += csvLine(row) + "\n";
    writeFileAtomically(path, text);
}

namespace {

// What the writer holds before it writes to its file.
constexpr std::size_t csvBufferBytes = 1 << 20;

}  // namespace

// mkstemp replaces the six X in place, so `temporary` holds the real name afterwards.
TCsvWriter::TCsvWriter(const std::string& path, const TCsvRow& header) : path(path), temporary(path + ".XXXXXX") {
    descriptor = ::mkstemp(temporary.data());
    if (descriptor < 0) throw EInOutError(path, std::string("cannot create a temporary file: ") + std::strerror(errno));
    buffer.reserve(csvBufferBytes);
    write(header);
}

TCsvWriter::~TCsvWriter() {
    // A negative descriptor means that commit() has taken the file over, so there is nothing left
    // to remove.
    if (descriptor < 0) return;
    ::close(descriptor);
    ::unlink(temporary.c_str());
}

void TCsvWriter::write(const TCsvRow& row) {
    buffer += csvLine(row);
    buffer += '\n';
    if (buffer.size() >= csvBufferBytes) flush();
}

void TCsvWriter::flush() {
    std::size_t written = 0;
    while (written < buffer.size()) {
        // write() may take only part of the buffer, so the loop goes on from `written` until all
        // of it is out.
        const ssize_t n = ::write(descriptor, buffer.data() + written, buffer.size() - written);
        if (n < 0 && errno == EINTR) continue;
        // A return of 0 sets no errno, so it is reported as a full disk.
        if (n <= 0) throw EInOutError(path, std::string("cannot write: ") + std::strerror(n < 0 ? errno : ENOSPC));
        written += static_cast<std::size_t>(n);
    }
    buffer.clear();
}

void TCsvWriter::commit() {
    // Flushed while the writer still owns the descriptor: if this throws, the destructor closes
    // and removes the temporary file.
    flush();
    const int file = descriptor;
    descriptor = -1;
    // mkstemp makes the file with mode 0600; without this, other users could not read the table.
    const bool readable = ::fchmod(file, 0644) == 0;
    const bool closed = ::close(file) == 0;
    if (!readable || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
        const std::string reason = std::strerror(errno);
        ::unlink(temporary.c_str());
        throw EInOutError(path, "cannot write: " + reason);
    }
}
