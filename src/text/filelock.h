#pragma once
// An exclusive lock on a file (flock), held by the process for as long as one of its holders keeps it. The
// kernel releases it when the process ends in whatever way, so a crash never leaves a stale lock behind. The
// file holds the id of the process that holds the lock, for the message of a process that is refused; it is
// removed on release.

#include <memory>
#include <string>
#include <sys/types.h>

class TFileLock {
public:
    // The lock on `path` (the file is created when missing), shared with the holders of this process that hold
    // it already; none when another process holds it: then `holder` is that process's id (0 when it cannot be
    // told). An EInOutError when the file cannot be made.
    static std::shared_ptr<TFileLock> tryAcquire(const std::string& path, pid_t& holder);
    ~TFileLock();
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;

    const std::string& path() const { return filePath; }

private:
    TFileLock(std::string path, int fd) : filePath(std::move(path)), fd(fd) {}
    std::string filePath;
    int fd;
};
