#pragma once
// The program folder, paths inside it, the debug log, message boxes and the shared random generator.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

// The folder of the running program, with a trailing "/".
extern std::string programDir;

// Sets `programDir` (a trailing "/" is added when missing) and empties debug.txt in it.
void setProgramDir(std::string dir);
// The folder that holds the running executable.
std::string executableDir();

// Resolves a relative path written with "\" or "/" under `base`, matching each component without
// regard to case; components that do not exist are kept as written. `base` ends with "/".
std::string resolvePath(const std::string& base, std::string_view relative);
// resolvePath(programDir, relative).
std::string programPath(std::string_view relative);

// The files a process keeps creating in one folder, found as resolvePath finds them without reading the
// whole folder again for each name: the folder is listed at the first name that does not exist as written,
// and the names given out since are remembered. So the cost of a name does not grow with the number of files
// in the folder. The listing holds what the folder held then: forget() it when its files may have changed
// otherwise (they were deleted, or another experiment was opened).
class TFolderNames {
public:
    // folder + the name itself when it exists; else + the first entry of the listing (in byte order) equal to it
    // without regard to case; else + the name as written. `folder` ends with "/".
    std::string resolve(const std::string& folder, const std::string& name);
    void forget();

private:
    bool listed = false;
    std::string listedFolder;
    std::unordered_map<std::string, std::string> byFoldedName;  // lower-cased name -> the entry found for it
};
// A name from outside that becomes a file or folder name: no path separator, no "..", no drive,
// no control character, not empty, at most 200 characters.
bool isSafeName(std::string_view name);
// Throws an EInOutError naming `what` when the name is not safe.
void checkSafeName(std::string_view name, std::string_view what);
bool fileExists(const std::string& path);
bool directoryExists(const std::string& path);

// Appends "(" + cycle padded to 8 digits + ")" + message to debug.txt in the program folder.
void debugLog(const std::string& message);
// The same, only the first time a given key is met in this run of the program.
void debugLogOnce(const std::string& key, const std::string& message);

// Modal message boxes through a replaceable handler; the console default prints the message
// (and for a confirmation reads y/n from a terminal, answering No otherwise).
struct TMessageHandler {
    std::function<void(const std::string&)> warning;
    std::function<bool(const std::string&)> confirmation;
};
void setMessageHandler(TMessageHandler handler);  // empty functions restore the console default
void showWarning(const std::string& message);
bool askConfirmation(const std::string& message);

// The shared pseudo-random generator: uniform whole numbers from 0 to n - 1 (0 when n <= 0).
int32_t randomInt(int32_t n);
void seedRandom(uint64_t seed);
// Seeds from the clock; returns the seed so that the run can be repeated.
uint64_t seedRandomFromClock();
// The generator's whole state as text, and the generator set back to a state so written (false, and the generator
// unchanged, for a text that is no such state).
std::string randomState();
bool setRandomState(const std::string& state);

// The bytes of memory this process may still take: the least of what the system has available (swap
// included), what the limits of its memory cgroup and of its address space and data leave; UINT64_MAX when
// none of them can be read.
uint64_t memoryAvailable();

// Today's date as shown in file headers.
struct TDate { int day, month, year; };
TDate currentDate();
