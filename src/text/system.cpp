/*
 * Connects the program to its host system: files under the program folder, the debug log,
 * messages, random numbers and an estimate of free memory. Path lookups go through findEntry or
 * the cached listing in TFolderNames, and both use keepFirst to choose between names that differ
 * only in case. The program folder, the keys already logged, the message handler and the random
 * engine are process-wide state. Call setProgramDir before programPath or debugLog, because until
 * then programDir is empty and their paths fall in the current folder.
 */
#include "text/system.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <iostream>
#include <limits>
#include <random>
#include <set>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "text/errors.h"
#include "text/strutils.h"
#include "text/textfile.h"

std::string programDir;

namespace {

// Held in a function so that the set is built on first use, whatever the order in which static
// objects are initialized.
std::set<std::string>& loggedOnce() {
    static std::set<std::string> keys;
    return keys;
}

TMessageHandler& messageHandler() {
    static TMessageHandler handler;
    return handler;
}

// The fixed seed 0 makes unseeded runs draw the same sequence.
std::mt19937_64& generator() {
    static std::mt19937_64 engine(0);
    return engine;
}

// Stands for "no figure" or "no limit". Being the largest value, it drops out of every std::min,
// but nothing may be added to it, since the sum would wrap.
constexpr uint64_t unknownBytes = std::numeric_limits<uint64_t>::max();

// The number after `key` in a file of "key value" lines (/proc/meminfo, /proc/self/status), times `unit`.
uint64_t figureIn(const std::string& path, const std::string& key, uint64_t unit) {
    std::ifstream in(path);
    std::string word;
    while (in >> word) {
        // The key must equal a whole word, colon included: "MemAvailable: 2048 kB" with unit 1024
        // gives 2097152.
        if (word == key) {
            uint64_t value = 0;
            return in >> value ? value * unit : unknownBytes;
        }
    }
    return unknownBytes;
}

// A cgroup file that holds one number ("max", unreadable or absent: none).
uint64_t numberIn(const std::string& path) {
    std::ifstream in(path);
    uint64_t value = 0;
    return in >> value ? value : unknownBytes;
}

// What the memory cgroup of the process leaves, for the unified hierarchy and for the older memory controller.
uint64_t cgroupRoom() {
    std::ifstream in("/proc/self/cgroup");
    std::string line;
    uint64_t room = unknownBytes;
    while (std::getline(in, line)) {
        // Only the first two colons split the line, so the path may contain more. "0::/a" gives no
        // controllers and the path "/a", which is the unified hierarchy.
        const std::size_t first = line.find(':');
        const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos) continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string path = line.substr(second + 1);
        std::string limit, usage;
        if (controllers.empty()) {
            limit = "/sys/fs/cgroup" + path + "/memory.max";
            usage = "/sys/fs/cgroup" + path + "/memory.current";
        } else if (controllers == "memory") {
            limit = "/sys/fs/cgroup/memory" + path + "/memory.limit_in_bytes";
            usage = "/sys/fs/cgroup/memory" + path + "/memory.usage_in_bytes";
        } else {
            continue;
        }
        const uint64_t most = numberIn(limit);
        const uint64_t used = numberIn(usage);
        // A limit counts only when its usage is known too. Usage at or above the limit leaves 0
        // instead of wrapping below zero, and the tightest group wins.
        if (most != unknownBytes && used != unknownBytes) room = std::min(room, most > used ? most - used : 0);
    }
    return room;
}

// What a resource limit leaves beyond `used` bytes.
uint64_t limitRoom(int resource, uint64_t used) {
    struct rlimit limit {};
    if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || used == unknownBytes) {
        return unknownBytes;
    }
    return limit.rlim_cur > used ? limit.rlim_cur - used : 0;
}

bool entryExists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// Calls `take` with the name of every entry of `dir`.
template <class F>
void forEachEntry(const std::string& dir, F take) {
    // A folder that cannot be opened yields no entries, just like an empty one.
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return;
    while (dirent* entry = ::readdir(d)) take(std::string(entry->d_name));
    ::closedir(d);
}

// Of two entries equal without regard to case, the first in byte order is the one found.
void keepFirst(std::string& best, std::string candidate) {
    // Directory order is unspecified, so the smallest name is kept to make the choice repeatable:
    // "README" wins over "readme", as capitals sort first. An empty `best` means nothing has been
    // found yet.
    if (best.empty() || candidate < best) best = std::move(candidate);
}

// The entry of `dir` that matches `name`: the name itself when it exists, else the first entry
// (in byte order) equal to it without regard to case, else empty.
std::string findEntry(const std::string& dir, const std::string& name) {
    // Plain concatenation, so `dir` must be empty or end with "/". An exact match also spares
    // reading the folder.
    if (entryExists(dir + name)) return name;
    std::string best;
    forEachEntry(dir, [&](std::string candidate) {
        if (sameText(candidate, name)) keepFirst(best, std::move(candidate));
    });
    return best;
}

}  // namespace

void setProgramDir(std::string dir) {
    if (dir.empty()) dir = "./";
    if (dir.back() != '/') dir += '/';
    programDir = std::move(dir);
    // The log is emptied below, so messages already logged once may appear in it again.
    loggedOnce().clear();
    TTextWriter log(programDir + "debug.txt", TTextWriter::Mode::create);
    // Closing with nothing written is what empties the file. The explicit call lets a failure
    // throw, where the destructor would swallow it.
    log.close();
}

std::string executableDir() {
    char buffer[4096];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return "./";
    // readlink does not terminate the text, so its length comes from `n`.
    std::string path(buffer, static_cast<size_t>(n));
    return path.substr(0, path.rfind('/') + 1);
}

std::string resolvePath(const std::string& base, std::string_view relative) {
    std::string result = base;
    bool resolving = true;
    size_t i = 0;
    while (i < relative.size()) {
        size_t j = relative.find_first_of("/\\", i);
        if (j == std::string_view::npos) j = relative.size();
        std::string component(relative.substr(i, j - i));
        i = j + 1;
        // Leading and doubled separators give empty components, which are dropped: "/a//b"
        // resolves like "a/b" under `base`.
        if (component.empty()) continue;
        if (resolving) {
            std::string found = findEntry(result, component);
            if (found.empty()) {
                // Nothing can exist below a missing component, so the rest is appended as written
                // without further folder reads.
                resolving = false;
            } else {
                component = found;
            }
        }
        result += component;
        if (j < relative.size()) result += '/';
    }
    return result;
}

std::string programPath(std::string_view relative) { return resolvePath(programDir, relative); }

std::string TFolderNames::resolve(const std::string& folder, const std::string& name) {
    // Checked on disk at every call, so a file created under this exact name since the listing is
    // still found.
    if (entryExists(folder + name)) return folder + name;
    // Only one folder is remembered; alternating between two folders reads each of them again at
    // every switch that misses the exact name.
    if (!listed || folder != listedFolder) {
        byFoldedName.clear();
        listedFolder = folder;
        listed = true;
        forEachEntry(folder, [this](std::string candidate) {
            // A new key starts with an empty string, which keepFirst takes as no entry yet.
            std::string& found = byFoldedName[lowerCase(candidate)];
            keepFirst(found, std::move(candidate));
        });
    }
    // A name no entry matches is kept as written, and remembered: the caller is about to create it.
    const auto [entry, added] = byFoldedName.try_emplace(lowerCase(name), name);
    // If neither exists, asking for "Run1.txt" and then "RUN1.TXT" gives "Run1.txt" both times, so
    // the two spellings share one file.
    return folder + entry->second;
}

void TFolderNames::forget() {
    listed = false;
    listedFolder.clear();
    byFoldedName.clear();
}

bool isSafeName(std::string_view name) {
    if (name.empty() || name.size() > 200) return false;
    if (name.find("..") != std::string_view::npos) return false;
    for (char c : name) {
        // Where char is signed, bytes from 128 up would be negative and fail the test below; the
        // cast lets accented and UTF-8 names through.
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 32 || u == 127 || c == '/' || c == '\\' || c == ':') return false;
    }
    return name != ".";
}

void checkSafeName(std::string_view name, std::string_view what) {
    if (isSafeName(name)) return;
    throw EInOutError(std::string(what),
                      "refused name \"" + std::string(name) +
                          "\": a name must be 1 to 200 characters without \"/\", \"\\\", \":\", \"..\" or control characters");
}

bool fileExists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool directoryExists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void debugLog(const std::string& message) {
    // The log is opened and closed for each message, so the text has been handed to the file by
    // the time this returns.
    TTextWriter log(programDir + "debug.txt", TTextWriter::Mode::append);
    log.writeLine("(" + intToPadded(cycleCount, 8) + ")" + message);
    log.close();
}

void debugLogOnce(const std::string& key, const std::string& message) {
    if (loggedOnce().insert(key).second) debugLog(message);
}

void setMessageHandler(TMessageHandler handler) { messageHandler() = std::move(handler); }

void showWarning(const std::string& message) {
    // Each function is tested by itself, so a handler may supply one and leave the other to the
    // console.
    if (messageHandler().warning) {
        messageHandler().warning(message);
        return;
    }
    std::cerr << "Warning: " << message << std::endl;
}

bool askConfirmation(const std::string& message) {
    if (messageHandler().confirmation) return messageHandler().confirmation(message);
    std::cerr << message << " [y/N] " << std::flush;
    // Without a terminal the answer is No and nothing is read, so an unattended run neither waits
    // nor loses piped input.
    if (!::isatty(STDIN_FILENO)) {
        std::cerr << "No" << std::endl;
        return false;
    }
    std::string answer;
    std::getline(std::cin, answer);
    return !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y');
}

int32_t randomInt(int32_t n) {
    if (n <= 0) return 0;
    // Lemire's unbiased multiply-and-shift: the same sequence on every platform for a given seed.
    const uint64_t range = static_cast<uint64_t>(n);
    // The high 64 bits of the product are the result and the low 64 bits tell whether the draw
    // must be rejected. For n = 6, a draw of 2^63 gives high part 3 and low part 0.
    unsigned __int128 m = static_cast<unsigned __int128>(generator()()) * range;
    uint64_t low = static_cast<uint64_t>(m);
    if (low < range) {
        // This is 2^64 mod range, computed by unsigned wraparound; it is 4 for n = 6, so a low
        // part of 0 is drawn again. The outer test avoids the division in most calls, as the
        // threshold is always below `range`.
        const uint64_t threshold = (0 - range) % range;
        while (low < threshold) {
            m = static_cast<unsigned __int128>(generator()()) * range;
            low = static_cast<uint64_t>(m);
        }
    }
    return static_cast<int32_t>(m >> 64);
}

void seedRandom(uint64_t seed) { generator().seed(seed); }

std::string randomState() {
    std::ostringstream text;
    text << generator();
    return text.str();
}

bool setRandomState(const std::string& state) {
    std::istringstream text(state);
    // Parsed into a separate engine, so a bad text cannot leave the shared one half overwritten.
    std::mt19937_64 engine;
    text >> engine;
    if (text.fail()) return false;
    generator() = engine;
    return true;
}

uint64_t seedRandomFromClock() {
    uint64_t seed = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    seedRandom(seed);
    return seed;
}

TDate currentDate() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    // tm_mon counts from 0 and tm_year from 1900: 0 and 100 become month 1 of 2000.
    return {local.tm_mday, local.tm_mon + 1, local.tm_year + 1900};
}

uint64_t memoryAvailable() {
    uint64_t room = figureIn("/proc/meminfo", "MemAvailable:", 1024);
    const uint64_t swap = figureIn("/proc/meminfo", "SwapFree:", 1024);
    // Added only when both figures are known, since adding swap to unknownBytes would wrap to a
    // small number.
    if (room != unknownBytes && swap != unknownBytes) room += swap;
    room = std::min(room, cgroupRoom());
    // Each limit is set against its own usage: address space against VmSize here, data against
    // VmData below.
    room = std::min(room, limitRoom(RLIMIT_AS, figureIn("/proc/self/status", "VmSize:", 1024)));
    return std::min(room, limitRoom(RLIMIT_DATA, figureIn("/proc/self/status", "VmData:", 1024)));
}
