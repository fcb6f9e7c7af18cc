#include "text/outputfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "text/errors.h"

int openOutputFile(const std::string& path, TOutputOpen how, const std::string& displayName) {
    // Without blocking, so that a named pipe with no reader is refused rather than waited on; a named pipe or a
    // device ignores O_TRUNC, so nothing is emptied before the check below.
    const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC |
                      (how == TOutputOpen::append ? O_APPEND : O_TRUNC);
    int fd = -1;
    do {
        fd = ::open(path.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int cause = errno;
        struct stat found {};
        if (cause == ELOOP && ::lstat(path.c_str(), &found) == 0 && S_ISLNK(found.st_mode)) {
            throw EInOutError(displayName, "cannot open for writing: it is a symbolic link");
        }
        if (cause == ENXIO) throw EInOutError(displayName, "cannot open for writing: it is not a regular file");
        std::string reason = std::strerror(cause);
        if (!reason.empty()) reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
        throw EInOutError(displayName, "cannot open for writing: " + reason);
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        throw EInOutError(displayName, "cannot open for writing: it is not a regular file");
    }
    // The descriptor is handed out as an ordinary blocking one.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}
