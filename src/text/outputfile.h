#pragma once
// Opening a file that a program creates or adds to, so that nobody can turn the write aside: a symbolic link
// planted at the file's name is refused rather than followed (which would empty or lengthen its target), and
// so is anything at the name that is not a regular file (a folder, a named pipe that would block the writer, a
// device).

#include <string>

enum class TOutputOpen {
    replace,  // empties the file, creating it when missing
    append    // writes after its end, creating it when missing
};

// A descriptor for writing to `path` (made with the mode 0666 less the umask, closed on exec); an EInOutError
// naming `displayName` when the file cannot be opened, with "it is a symbolic link" or "it is not a regular file"
// for the names refused. The caller closes the descriptor.
int openOutputFile(const std::string& path, TOutputOpen how, const std::string& displayName);
