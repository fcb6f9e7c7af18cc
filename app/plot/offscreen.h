#pragma once
// orlix-plot draws offscreen: no display, and no runtime folder of its own in /tmp.

#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QtGlobal>
#include <cstdlib>
#include <string>

// Offscreen unless a platform is asked for. Without a session's XDG_RUNTIME_DIR, Qt's start-up (which looks
// for a sandbox's file there) warns and makes a folder /tmp/runtime-USER. Nothing offscreen uses the folder:
// the variable then names a private folder in the user's cache ($XDG_CACHE_HOME/orlix/runtime, by default
// ~/.cache/orlix/runtime), made once with the permissions Qt asks for; without a home, Qt's default stays.
inline void prepareOffscreen() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return;
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    std::string folder;
    if (cache != nullptr && cache[0] == '/') {
        folder = cache;
    } else if (home != nullptr && home[0] == '/') {
        folder = std::string(home) + "/.cache";
    } else {
        return;
    }
    ::mkdir(folder.c_str(), 0700);
    folder += "/orlix";
    ::mkdir(folder.c_str(), 0700);
    folder += "/runtime";
    ::mkdir(folder.c_str(), 0700);
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid() ||
        (status.st_mode & 0777) != 0700) {
        return;
    }
    qputenv("XDG_RUNTIME_DIR", QByteArray(folder.c_str()));
}
