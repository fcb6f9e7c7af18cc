/*
 * Reads and replaces the study's own files, and guards the output folder with a lock file.
 * writeFileAtomically writes under a temporary name and renames at the end, so a writer killed
 * midway leaves a file "NAME.XXXXXX" behind. removeLeftoverTemporaries finds these by their names
 * alone and cannot tell a leftover from one still being written, which is why both writing and
 * cleaning belong under a TStudyLock.
 */
#include "batch/files.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>

#include "text/errors.h"
#include "text/textfile.h"

std::vector<std::string> fileLines(const std::string& path) {
    TTextReader reader = TTextReader::open(path, path);
    std::vector<std::string> lines;
    std::string line;
    while (reader.readLine(line)) lines.push_back(line);
    return lines;
}

void writeFileAtomically(const std::string& path, const std::string& text, unsigned mode) {
    // A temporary name of its own, made exclusively: writers of the same file at once never share one.
    std::string temporary = path + ".XXXXXX";
    const int descriptor = ::mkstemp(temporary.data());
    if (descriptor < 0) throw EInOutError(path, std::string("cannot create a temporary file: ") + std::strerror(errno));
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(descriptor, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        // Leaves `written` short, which makes `complete` false below and sends the failure through
        // the common cleanup.
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    // fchmod sets the mode exactly, untouched by the umask, and replaces the 0600 that mkstemp
    // gave.
    const bool complete = written == text.size() && ::fchmod(descriptor, static_cast<mode_t>(mode)) == 0;
    // close() stands first so that it runs in every case; the rename happens only when the text is
    // complete and the close succeeded.
    if (::close(descriptor) != 0 || !complete || std::rename(temporary.c_str(), path.c_str()) != 0) {
        const std::string reason = std::strerror(errno);
        ::unlink(temporary.c_str());
        throw EInOutError(path, "cannot write: " + reason);
    }
}

TStudyLock::TStudyLock(const std::string& outDir, bool wait) {
    const std::string path = outDir + "/study.lock";
    // O_CLOEXEC keeps a program started from here from inheriting the descriptor, and with it the
    // lock.
    descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (descriptor < 0) {
        const int reason = errno;
        throw EInOutError(path, reason == ELOOP ? std::string("is a link: the lock is not taken through links")
                                                : std::string("cannot take the lock: ") + std::strerror(reason));
    }
    while (::flock(descriptor, wait ? LOCK_EX : LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        const int reason = errno;
        ::close(descriptor);
        descriptor = -1;
        // Another holder has the lock and the caller only wanted to try: no error, but held() is
        // false.
        if (reason == EWOULDBLOCK && !wait) return;
        throw EInOutError(path, std::string("cannot take the lock: ") + std::strerror(reason));
    }
}

TStudyLock::~TStudyLock() {
    // Closing the descriptor releases the lock. The file study.lock stays in the folder for the
    // next holder.
    if (descriptor >= 0) ::close(descriptor);
}

namespace {

// "NAME.XXXXXX", as mkstemp makes it of NAME.
bool isTemporaryOf(const std::string& file, const std::string& name) {
    // The 7 is the dot and six characters: "plan.csv" has 8, so "plan.csv.a1B2c3" with 15 matches,
    // while "plan.csv.old" does not.
    if (file.size() != name.size() + 7 || file.compare(0, name.size(), name) != 0 || file[name.size()] != '.') return false;
    return std::all_of(file.begin() + static_cast<long>(name.size()) + 1, file.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

void removeTemporariesOf(const std::string& folder, std::initializer_list<const char*> names) {
    std::error_code error;
    // With the error code, a folder that cannot be opened, such as a runs/ not made yet, gives no
    // entries instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string file = entry.path().filename().string();
        const bool temporary = std::any_of(names.begin(), names.end(), [&](const char* name) { return isTemporaryOf(file, name); });
        if (temporary && entry.is_regular_file(error)) std::filesystem::remove(entry.path(), error);
    }
}

}  // namespace

void removeLeftoverTemporaries(const std::string& outDir) {
    // A file written through a temporary name has to be listed here, or its leftovers stay.
    removeTemporariesOf(outDir, {"plan.csv", "study.planned", "study.points", "results.csv", "tasks.csv", "runs.csv", "summary.csv",
                                 "morris.csv", "sobol.csv", "manifest.json", "results.sqlite", "slurm.sh",
                                 "slurm-chunks.txt"});
    removeTemporariesOf(outDir + "/runs", {".clock"});
}
