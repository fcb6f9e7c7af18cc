#pragma once
// Whole-file reads and writes for the study's own files.

#include <string>
#include <vector>

// The lines of a file, without their line ends (CR LF or LF); an EInOutError when it cannot be read.
std::vector<std::string> fileLines(const std::string& path);
// Writes the text through a temporary file of the same folder ("PATH.XXXXXX", made exclusively) renamed over
// `path`: a link at `path` is replaced, never written through.
void writeFileAtomically(const std::string& path, const std::string& text, unsigned mode = 0644);

// The output folder's lock (OUT/study.lock), held exclusively while the study's own files are written or its
// leftover temporaries removed, so that nobody removes a temporary file that another is still writing.
class TStudyLock {
public:
    // Waits for the lock, or with `wait` false only tries it (see held()).
    explicit TStudyLock(const std::string& outDir, bool wait = true);
    bool held() const { return descriptor >= 0; }
    ~TStudyLock();
    TStudyLock(const TStudyLock&) = delete;
    TStudyLock& operator=(const TStudyLock&) = delete;

private:
    int descriptor = -1;
};

// Removes the temporary files that writers stopped midway (a signal, a kill) left beside the study's own
// files in the output folder and in its runs/ folder; call it holding the lock.
void removeLeftoverTemporaries(const std::string& outDir);
