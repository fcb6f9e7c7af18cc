#pragma once
// Record files are small: a reader holds the whole file in memory and reads it through a cursor;
// a writer gathers its lines (ended with CR LF) and commits them to disk when closed.

#include <cstddef>
#include <string>
#include <string_view>

class TTextReader {
public:
    // Reads the whole file; an EInOutError naming `displayName` (or the path) when it cannot be read.
    static TTextReader open(const std::string& path, const std::string& displayName = {});
    // A reader over text already in memory (tests, the species browser's edit boxes).
    static TTextReader fromText(std::string text, std::string displayName);

    // The next line without its CR LF or LF; false at the end of the file.
    bool readLine(std::string& line);
    // The next byte; false at the end of the file.
    bool readChar(char& c);
    bool eof() const { return pos >= content.size(); }
    // True when nothing but bytes 0..32 remain to be read.
    bool onlyBlanksRemain() const;
    void rewind();
    // Whether the lines end with CR alone: the reader then sees the whole file as one line.
    bool hasCrOnlyLineEnds() const;
    // For a file in which no record was found: " (...)" saying how to mend it when it looks like UTF-16
    // text or its lines end with CR alone; empty otherwise.
    std::string formHint() const;
    // A position of the cursor, to come back to after reading ahead.
    struct TMark {
        std::size_t pos;
        int line;
        bool lineStarted;
    };
    TMark mark() const { return {pos, line, lineStarted}; }
    void restore(const TMark& at) {
        pos = at.pos;
        line = at.line;
        lineStarted = at.lineStarted;
    }

    const std::string& name() const { return displayName; }
    // The number of the line the cursor is in (1-based): the last line read, or the one a character read is in.
    int lineNumber() const { return line; }
    const std::string& text() const { return content; }

private:
    TTextReader(std::string content, std::string displayName);
    std::string content;
    std::string displayName;
    std::size_t pos = 0;
    int line = 0;
    bool lineStarted = false;
};

class TTextWriter {
public:
    // Create and append never write through a symbolic link at the file's name, nor to anything but a regular
    // file (see openOutputFile).
    enum class Mode {
        create,  // replaces the file when closed
        append,  // appends to the file when closed, creating it when missing
        atomic   // writes a temporary file of a unique name in the same folder, created exclusively and never
                 // through a link, and renames it over the file when closed
    };
    TTextWriter(std::string path, Mode mode, std::string displayName = {});
    // A writer to a descriptor open already (the standard output), which it adds to and leaves open.
    TTextWriter(int descriptor, std::string displayName);
    TTextWriter(const TTextWriter&) = delete;
    TTextWriter& operator=(const TTextWriter&) = delete;
    ~TTextWriter();  // a writer that was not closed commits nothing in atomic mode, what it has otherwise

    void write(std::string_view text);
    void writeLine(std::string_view text = {});  // text + CR LF
    // Commits the text to disk; an EInOutError naming the file when that fails. An append that fails leaves
    // the file as it was before it; an atomic write that fails leaves the file untouched and no temporary file.
    void close();

    const std::string& path() const { return filePath; }

private:
    void commit();
    void commitCreate();
    void commitAppend();
    void commitAtomic();
    void commitToDescriptor();
    std::string filePath;
    int descriptor = -1;
    std::string displayName;
    Mode mode;
    std::string buffer;
    bool closed = false;
};

// Whether a file name is one that an atomic write gives its temporary file (NAME.PID.N.tmp).
bool isTemporaryFileName(std::string_view name);

// Removes the temporary file of an atomic write under way, if any: for a process that stops at once (a signal
// handler; it only calls unlink).
void removeTemporaryFileNow();
