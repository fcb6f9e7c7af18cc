/*
 * Writes a block of bytes through a descriptor from openOutputFile, going on after partial or
 * interrupted writes until nothing is left.
 */
#include "picture/picturefile.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "text/errors.h"
#include "text/outputfile.h"

void writePictureFile(const std::string& path, const QByteArray& bytes) {
    const int file = openOutputFile(path, TOutputOpen::replace, path);
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(file, data, static_cast<std::size_t>(left));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            // A write that takes no bytes sets no errno, so it is reported as a full disk; errno
            // is saved before close can change it.
            const int error = written < 0 ? errno : ENOSPC;
            ::close(file);
            throw EInOutError(path, std::string("cannot write the picture: ") + std::strerror(error));
        }
        data += written;
        left -= written;
    }
    if (::close(file) != 0) {
        throw EInOutError(path, std::string("cannot write the picture: ") + std::strerror(errno));
    }
}
