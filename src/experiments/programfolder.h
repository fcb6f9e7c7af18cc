#pragma once
// Which program folder a program uses, and the user's own program folder of an installed Orlix.
//
// A build (build/orlix/) or an unpacked copy holds its programs beside PRIVATE/, SPECIES/, NESTS/, IMAGES/ and
// EXP/, and is its own program folder. An installed Orlix keeps its programs in a folder the user may not write
// to (/usr/bin) and the program folder's shipped contents in share/orlix/ beside it (/usr/share/orlix/); each user
// then works in a program folder of their own, made from those contents on the first start and never
// overwritten afterwards.

#include <string>
#include <string_view>

enum class TProgramFolderKind {
    given,     // named on the command line (--home)
    programs,  // the folder that holds the programs
    perUser    // the user's own program folder, filled from the installed contents
};

struct TProgramFolder {
    std::string path;  // with a trailing "/"
    TProgramFolderKind kind = TProgramFolderKind::programs;
    std::string contents;  // perUser: the installed contents it is filled from (trailing "/"); otherwise empty
};

// The program folder in use. `home`: the folder given with --home, or empty. `programsFolder`: the folder that
// holds the running program. In this order: `home` when given; `programsFolder` when it holds a program
// folder's contents (PRIVATE/kernel.spc) and may be written to; the per-user folder when `programsFolder` or
// the installed contents beside it (`programsFolder`/../share/orlix/) hold them; otherwise `programsFolder`,
// whose missing files the start-up then reports. Looks only: nothing is made.
TProgramFolder locateProgramFolder(const std::string& home, const std::string& programsFolder);

// The user's own program folder: $XDG_DATA_HOME/orlix/ when XDG_DATA_HOME is an absolute path, else
// ~/.local/share/orlix/ (the home folder from HOME, or from the password database when HOME is not set).
std::string perUserProgramFolder();

// For a per-user folder: makes it when missing and copies into it each file of its installed contents that it
// does not hold yet (names matched without regard to case), each written under a temporary name and renamed into
// place without replacing anything, so a file the user has, changed or made is never touched, and a file added
// to the installed contents by an upgrade arrives at the next start. Nothing for the other kinds. An EInOutError
// naming the file when a folder cannot be made or a file cannot be copied.
void fillProgramFolder(const TProgramFolder& folder);

// locateProgramFolder, then fillProgramFolder: the folder a program starts on.
TProgramFolder openProgramFolder(const std::string& home, const std::string& programsFolder);

// The paragraph of a program's --help that says which program folder it uses (`program`: "orlix-run").
std::string programFolderHelp(std::string_view program);

// The version of Orlix, as the build's project version gives it ("2.0").
std::string_view orlixVersion();

// What --version prints: the program's name and the version, then the program folder in use and why, e.g.
//   orlix-run 2.0
//   program folder: /home/ada/.local/share/orlix/ (per-user, filled from /usr/share/orlix/)
std::string versionText(std::string_view program, const TProgramFolder& folder);
// The first line alone, for a program that uses no program folder.
std::string versionText(std::string_view program);
