/*
 * Decides which folder a program works in and, for an installed Orlix, fills the user's own folder
 * with the shipped files it lacks. locateProgramFolder only looks and returns a path, the reason
 * for it and, for a per-user folder, the source of its contents. openProgramFolder hands that
 * result to fillProgramFolder, which walks the source and gives each absent file to copyIfMissing.
 * Files appear under their final names only when complete, so several programs may start at once
 * without a lock.
 */
#include "experiments/programfolder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

#include "orlix_version.h"
#include "text/errors.h"
#include "text/system.h"
#include "text/textfile.h"

namespace {

std::string withSlash(std::string dir) {
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

// This one file stands for the whole contents: a folder without it is not taken for a program
// folder.
bool holdsContents(const std::string& dir) { return fileExists(resolvePath(dir, "PRIVATE/kernel.spc")); }

// An empty HOME counts as unset and falls through to the password database.
std::string homeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr) return entry->pw_dir;
    throw EInOutError("", "no home folder (HOME is not set): give the program folder with --home");
}

std::string systemMessage(int error) { return std::strerror(error); }

// Copies `source` to `target` unless `target` exists: written to a temporary file made exclusively beside it
// (never following a link), then renamed into place without replacing, so that two programs starting at once
// never overwrite each other nor a file the user made meanwhile.
void copyIfMissing(const std::string& source, const std::string& target) {
    // The source is read whole before anything is created, so a failed read leaves no temporary
    // file behind.
    const std::string bytes = TTextReader::open(source).text();
    // The temporary file lies in the target's own folder because a rename cannot cross file
    // systems. For a target "SPECIES/a.spc" and process 4711 the first name is
    // "SPECIES/.orlix-copy.4711.0".
    const std::string stem = target.substr(0, target.rfind('/') + 1) + ".orlix-copy." + std::to_string(::getpid()) + ".";
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        temporary = stem + std::to_string(attempt);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        // A name already taken, such as a leftover of an earlier process with the same number,
        // leads to the next one; numbers 0 to 100 are tried. Any other error ends the search at
        // once.
        if (fd < 0 && (errno != EEXIST || attempt == 100)) {
            throw EInOutError(target, "cannot create: " + systemMessage(errno));
        }
    }
    size_t written = 0;
    int writeError = 0;
    while (written < bytes.size() && writeError == 0) {
        // A write may take only part of the bytes, so the loop goes on from `written`; one
        // interrupted by a signal is simply repeated.
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n > 0) {
            written += static_cast<size_t>(n);
        } else if (n == 0 || errno != EINTR) {
            // A write that returns 0 sets no errno, so it is reported as a full disk rather than
            // tried forever.
            writeError = n < 0 ? errno : ENOSPC;
        }
    }
    // Some file systems report a failed write only on closing; an earlier error is kept, being the
    // first cause.
    if (::close(fd) != 0 && writeError == 0) writeError = errno;
    if (writeError != 0) {
        ::unlink(temporary.c_str());
        throw EInOutError(target, "cannot write: " + systemMessage(writeError));
    }
    int error = ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0 ? 0 : errno;
    if (error == EINVAL || error == ENOSYS) {
        // A file system that cannot rename without replacing: a hard link never replaces either.
        error = ::link(temporary.c_str(), target.c_str()) == 0 ? 0 : errno;
    }
    ::unlink(temporary.c_str());
    // EEXIST means that the target appeared in the meantime: that file stays, and the copy counts
    // as done.
    if (error != 0 && error != EEXIST) throw EInOutError(target, "cannot create: " + systemMessage(error));
}

}  // namespace

TProgramFolder locateProgramFolder(const std::string& home, const std::string& programsFolder) {
    if (!home.empty()) return {withSlash(home), TProgramFolderKind::given, {}};
    const std::string programs = withSlash(programsFolder);
    // Contents in a folder the user may not write to do not settle the matter here; the loop below
    // then makes them the source of a per-user folder.
    if (holdsContents(programs) && ::access(programs.c_str(), W_OK) == 0) {
        return {programs, TProgramFolderKind::programs, {}};
    }
    // With "/usr/bin/" and "../share/orlix" this gives "/usr/share/orlix/"; the path is shortened
    // as text, without following links.
    const std::string installed =
        withSlash((std::filesystem::path(programs) / ORLIX_INSTALLED_CONTENTS).lexically_normal().string());
    for (const std::string& contents : {programs, installed}) {
        if (holdsContents(contents)) return {perUserProgramFolder(), TProgramFolderKind::perUser, contents};
    }
    return {programs, TProgramFolderKind::programs, {}};
}

std::string perUserProgramFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    // A relative or empty XDG_DATA_HOME is ignored, so the folder never depends on the current
    // directory.
    if (data != nullptr && data[0] == '/') return withSlash(data) + "orlix/";
    return withSlash(homeFolder()) + ".local/share/orlix/";
}

void fillProgramFolder(const TProgramFolder& folder) {
    if (folder.kind != TProgramFolderKind::perUser) return;
    namespace fs = std::filesystem;
    std::error_code error;
    fs::create_directories(folder.path, error);
    if (error) throw EInOutError(folder.path, "cannot create the program folder: " + error.message());
    const fs::path contents(folder.contents);
    fs::recursive_directory_iterator entry(contents, error);
    // The walk reaches a folder before its files, so the folder is made in time. Each increment
    // sets `error` anew, so the loop ends on a failure of the walk itself, which is thrown after
    // it.
    for (; !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
        const std::string relative = entry->path().lexically_relative(contents).generic_string();
        // resolvePath matches names without regard to case, so a user's "species/Ant.spc" counts
        // as the shipped "SPECIES/ant.spc".
        const std::string target = resolvePath(folder.path, relative);
        if (entry->is_directory(error)) {
            fs::create_directories(target, error);
            if (error) throw EInOutError(target, "cannot create: " + error.message());
        } else if (relative.find('/') != std::string::npos && entry->is_regular_file(error) &&
                   !fs::exists(fs::symlink_status(target, error))) {
            // Only the files of the folders: beside them stand the programs and the debug log of a build.
            copyIfMissing(entry->path().string(), target);
        }
    }
    if (error) throw EInOutError(folder.contents, "cannot read the installed contents: " + error.message());
}

TProgramFolder openProgramFolder(const std::string& home, const std::string& programsFolder) {
    TProgramFolder folder = locateProgramFolder(home, programsFolder);
    fillProgramFolder(folder);
    return folder;
}

std::string programFolderHelp(std::string_view program) {
    return "The program folder is the folder that holds " + std::string(program) +
           " when it holds PRIVATE/ and may be\n"
           "written to (a build); otherwise (an installed Orlix) the user's own $XDG_DATA_HOME/orlix/ (by\n"
           "default ~/.local/share/orlix/), made from the installed share/orlix/ on the first start; files\n"
           "already there are never overwritten.\n";
}

std::string_view orlixVersion() { return ORLIX_VERSION; }

std::string versionText(std::string_view program, const TProgramFolder& folder) {
    std::string why;
    switch (folder.kind) {
        case TProgramFolderKind::given: why = "given with --home"; break;
        case TProgramFolderKind::programs: why = "the folder of the programs"; break;
        case TProgramFolderKind::perUser: why = "per-user, filled from " + folder.contents; break;
    }
    return versionText(program) + "program folder: " + folder.path + " (" + why + ")\n";
}

std::string versionText(std::string_view program) {
    return std::string(program) + " " + std::string(orlixVersion()) + "\n";
}
