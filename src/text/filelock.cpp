#include "text/filelock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>
#include <string>

#include "text/errors.h"

namespace {

pid_t holderOf(int fd) {
    char text[32] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) return 0;
    pid_t pid = 0;
    for (ssize_t i = 0; i < n && std::isdigit(static_cast<unsigned char>(text[i])); ++i) pid = pid * 10 + (text[i] - '0');
    return pid;
}

// The locks this process holds, by path: a lock file opened twice by one process would lock it out of itself.
std::map<std::string, std::weak_ptr<TFileLock>>& heldLocks() {
    static std::map<std::string, std::weak_ptr<TFileLock>> locks;
    return locks;
}

std::string reason() {
    std::string text = std::strerror(errno);
    if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

}  // namespace

std::shared_ptr<TFileLock> TFileLock::tryAcquire(const std::string& path, pid_t& holder) {
    holder = 0;
    if (std::shared_ptr<TFileLock> held = heldLocks()[path].lock()) return held;
    // A holder that releases removes the file: a lock taken on a file that is gone (or replaced by another
    // one) locks nothing, so the lock is taken again on the file the name now gives.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) throw EInOutError(path, "cannot create the lock file: " + reason());
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int failure = errno;
            holder = failure == EWOULDBLOCK ? holderOf(fd) : 0;
            ::close(fd);
            if (failure == EWOULDBLOCK) return nullptr;
            errno = failure;
            throw EInOutError(path, "cannot lock: " + reason());
        }
        struct stat opened {};
        struct stat named {};
        if (::fstat(fd, &opened) == 0 && ::stat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
            opened.st_ino == named.st_ino) {
            const std::string pid = std::to_string(::getpid()) + "\n";
            if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
                const std::string why = reason();
                ::close(fd);
                throw EInOutError(path, "cannot write the lock file: " + why);
            }
            std::shared_ptr<TFileLock> taken(new TFileLock(path, fd));
            heldLocks()[path] = taken;
            return taken;
        }
        ::close(fd);
    }
    throw EInOutError(path, "cannot lock: the lock file keeps being replaced");
}

TFileLock::~TFileLock() {
    // Removed while still held, so that no process takes a lock on a file that is about to go.
    ::unlink(filePath.c_str());
    ::close(fd);
    heldLocks().erase(filePath);
}
