#pragma once
// Writing the bytes of a picture or of an exported table to its file: made or emptied, never through a link
// at the path.

#include <QByteArray>
#include <string>

// Writes `bytes` to `path`, made if missing and emptied if not. A link at the path is refused, not followed,
// whether it points to a file or nowhere, and so is anything there that is not a regular file (a folder, a
// named pipe); an EInOutError names the path and the reason.
void writePictureFile(const std::string& path, const QByteArray& bytes);
