/*
 * Lets several processes, on one host or on many that share a folder, divide the numbered runs of
 * a study with no coordination but the file system. A run is claimed by making its claim folder,
 * since mkdir succeeds for one process only; the owner is recorded inside, and the run works in a
 * subfolder named by that process's token. Finishing renames the work folder to the run's own
 * folder, and then the claim is removed. Owners touch their claims while they work. A claim whose
 * process is gone, or whose touches have stopped, counts as stale and may be taken over, so an
 * owner checks its token again before it publishes, touches or gives up anything.
 */
#include "batch/claims.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <random>
#include <sstream>

#include "batch/files.h"
#include "text/errors.h"
#include "text/strutils.h"

namespace fs = std::filesystem;

namespace {

// The limit for owners that cannot be looked up in this /proc: touchClaim has to run well within
// these 600 seconds, or other hosts take the run over.
constexpr double staleSeconds = 10 * 60;
// The limit for a claim folder that has no owner file yet.
constexpr double unwrittenSeconds = 60;

// The start time of a process in clock ticks since the boot (the 22nd field of /proc/PID/stat), or "" when
// no such process runs (a process that has ended but was not yet reaped runs no more).
std::string processStart(long pid) {
    // Together with the PID the start time identifies one process: a PID given out again later
    // comes with another start time.
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The second field is the command name in parentheses, which may itself hold blanks and ")".
    // Counting therefore starts after the last ")": in "42 (a b) S 1" the text from close + 2
    // begins with "S", the third field.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) return {};
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i) {
        if (i == 3 && (field == "Z" || field == "X")) return {};
        if (i == 22) return field;
    }
    return {};
}

// The id of this boot of the machine ("-" when the system gives none).
const std::string& bootId() {
    static const std::string id = [] {
        std::ifstream file("/proc/sys/kernel/random/boot_id");
        std::string text;
        file >> text;
        return text.empty() ? std::string("-") : text;
    }();
    return id;
}

// The PID namespace of this process, as its inode number ("-" when the system does not say). A namespace
// whose /proc is not its own (unshare --pid without a /proc of its own) gives "-" too: its processes cannot
// be looked up there.
const std::string& pidNamespace() {
    // The link reads "pid:[N]", and N is what is kept. /proc/self names this process as /proc
    // counts it, so a number other than getpid() shows that /proc belongs to another namespace.
    static const std::string name = [] {
        std::error_code error;
        const std::string link = fs::read_symlink("/proc/self/ns/pid", error).string();
        const std::string self = fs::read_symlink("/proc/self", error).string();
        if (self != std::to_string(::getpid())) return std::string("-");
        const std::size_t open = link.find('[');
        const std::size_t close = link.find(']');
        return open == std::string::npos || close == std::string::npos ? std::string("-")
                                                                       : link.substr(open + 1, close - open - 1);
    }();
    return name;
}

// The token of this process's claims, which names its work folders: unique among the processes of all hosts.
const std::string& ownToken() {
    // Drawn once, at the first call, and kept, so workFolder gives the same path throughout the
    // process. Three draws of 32 bits make 24 hex digits; with "work." that is 29 characters,
    // which fit the buffer.
    static const std::string token = [] {
        std::random_device device;
        char text[40];
        std::snprintf(text, sizeof text, "work.%08x%08x%08x", device(), device(), device());
        return std::string(text);
    }();
    return token;
}

// The fields of a claim's owner file, in the order in which ownerText writes them and readOwner
// reads them, separated by blanks. The two functions must change together.
struct TOwner {
    std::string host;
    long pid = 0;
    std::string start;
    std::string boot;
    std::string pidNamespace;
    std::string token;
};

std::string ownerText() {
    const long pid = static_cast<long>(::getpid());
    return hostName() + " " + std::to_string(pid) + " " + processStart(pid) + " " + bootId() + " " + pidNamespace() +
           " " + ownToken() + "\n";
}

// A missing or short file gives no error: the fields not read keep their defaults. The token is
// then empty, which never equals ownToken(), so holdsClaim says no.
TOwner readOwner(const std::string& claim) {
    TOwner owner;
    std::ifstream file(claim + "/owner");
    file >> owner.host >> owner.pid >> owner.start >> owner.boot >> owner.pidNamespace >> owner.token;
    return owner;
}

// True when the owner's process can be looked up in this /proc: the same host, boot and PID namespace.
bool ownerIsLocal(const TOwner& owner) {
    // Two values of "-" are equal but prove nothing, so an unknown boot or namespace counts as not
    // local and the claim is judged by its age instead.
    return owner.host == hostName() && owner.boot == bootId() && bootId() != "-" && owner.pidNamespace == pidNamespace() &&
           pidNamespace() != "-";
}

// Negative when `to` is the earlier time; claimIsStale takes the absolute value.
double secondsBetween(const timespec& from, const timespec& to) {
    return static_cast<double>(to.tv_sec - from.tv_sec) + static_cast<double>(to.tv_nsec - from.tv_nsec) * 1e-9;
}

// The time by the clock of the file system that holds `folder`: the date it gives a file made there now (the
// clock that dates the owners' touches), else this host's clock. Asked at most once a second.
timespec fileSystemNow(const std::string& folder) {
    // One offset is kept for all threads, for the folder asked last; asking about another folder
    // makes a new probe.
    static std::mutex mutex;
    static std::string askedOf;
    static timespec offset{};  // the file system's clock less this host's, when last asked
    static std::chrono::steady_clock::time_point asked;
    std::lock_guard<std::mutex> lock(mutex);
    timespec here{};
    ::clock_gettime(CLOCK_REALTIME, &here);
    // The age of the offset is measured on the steady clock, so that setting the host's time
    // neither prolongs nor shortens it.
    const auto steady = std::chrono::steady_clock::now();
    if (askedOf != folder || steady - asked > std::chrono::seconds(1)) {
        offset = {};
        // mkstemp writes the name it chose into this string, which unlink then uses. The leading
        // "." keeps TRunListing from taking the probe for a run.
        std::string probe = folder + "/.clock.XXXXXX";
        const int descriptor = ::mkstemp(probe.data());
        struct stat status {};
        if (descriptor >= 0) {
            if (::fstat(descriptor, &status) == 0) {
                offset.tv_sec = status.st_mtim.tv_sec - here.tv_sec;
                offset.tv_nsec = status.st_mtim.tv_nsec - here.tv_nsec;
            }
            ::close(descriptor);
            ::unlink(probe.c_str());
        }
        // Noted even when the probe failed: the offset is then 0, this host's clock is used, and
        // the next try waits its second too.
        askedOf = folder;
        asked = steady;
    }
    timespec now = here;
    // The nanoseconds may leave the range 0 to 999,999,999. With the host at 10.9 s and the file
    // at 11.1 s the offset is 1 s and -800,000,000 ns; at 11.0 s the result is 12 s and
    // -800,000,000 ns, which secondsBetween still reads as 11.2 s.
    now.tv_sec += offset.tv_sec;
    now.tv_nsec += offset.tv_nsec;
    return now;
}

// A name nobody else takes: where a folder goes to be removed.
std::string asideName(const std::string& folder, const char* why) {
    // The new name stays in the same parent folder, so the rename does not cross file systems. A
    // name such as "7.claim.released.123.456" is neither a number nor ends in ".claim", so the
    // scans of the runs folder pass over it.
    static std::mt19937_64 random(std::random_device{}() ^ static_cast<uint64_t>(::getpid()));
    return folder + "." + why + "." + std::to_string(::getpid()) + "." + std::to_string(random());
}

// Renames the folder aside, then removes it: only one of several removers at once gets it.
void removeAside(const std::string& folder, const char* why) {
    // A remover that comes second finds the folder gone, its rename fails, and it does nothing. A
    // caller is not told which of the two happened.
    const std::string aside = asideName(folder, why);
    std::error_code error;
    fs::rename(folder, aside, error);
    if (!error) fs::remove_all(aside, error);
}

// An owner that can be looked up is judged by its process alone: it is stale as soon as it has
// ended, and never while it runs, however old its last touch. Any other owner is judged by the
// date of its owner file: 700 seconds old is stale, 300 is not. The difference counts in both
// directions, so a date far in the future is stale too. A claim that has vanished meanwhile is not
// stale.
bool claimIsStale(const std::string& claim) {
    const std::string owner = claim + "/owner";
    const std::string runs = fs::path(claim).parent_path().string();
    struct stat status {};
    if (::stat(owner.c_str(), &status) != 0) {
        // Made, its owner not yet written: stale only when it stays so.
        return ::stat(claim.c_str(), &status) == 0 &&
               std::fabs(secondsBetween(status.st_mtim, fileSystemNow(runs))) > unwrittenSeconds;
    }
    const TOwner found = readOwner(claim);
    if (ownerIsLocal(found)) return found.pid <= 0 || processStart(found.pid) != found.start;
    return std::fabs(secondsBetween(status.st_mtim, fileSystemNow(runs))) > staleSeconds;
}

}  // namespace

// The line goes out in a single appending write, so that processes sharing the journal add whole
// lines at its end; a short write is reported as an error.
void journalFinished(const std::string& outDir, int64_t id) {
    const std::string path = outDir + "/journal.txt";
    const std::string line = std::to_string(id) + " finished by " + hostName() + " " + std::to_string(::getpid()) + " at " +
                             std::to_string(static_cast<long long>(std::time(nullptr))) + "\n";
    // Not through a link, and not blocked by a pipe planted there.
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (descriptor < 0 && errno == ELOOP) throw EInOutError(path, "is a link: the journal is not written through links");
    struct stat status {};
    if (descriptor >= 0 && (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))) {
        ::close(descriptor);
        throw EInOutError(path, "is not a plain file: the journal is not written");
    }
    const bool written = descriptor >= 0 && ::write(descriptor, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    // Saved before close, which may change errno.
    const int reason = errno;
    if (descriptor >= 0) ::close(descriptor);
    if (!written) throw EInOutError(path, std::string("cannot append: ") + std::strerror(reason));
}

// The rate over the last `window` finishes, counted by the intervals between them: times 1000,
// 1600 and 2200 give 2 * 3600 / 1200 = 6 per hour. The result is NaN with fewer than two times or
// when all are equal.
double finishesPerHour(const std::vector<std::string>& journal, std::size_t window) {
    std::vector<long long> times;
    for (const std::string& line : journal) {
        const std::size_t at = line.rfind(" at ");
        if (at != std::string::npos) times.push_back(std::atoll(line.c_str() + at + 4));
    }
    if (times.size() > window) times.erase(times.begin(), times.end() - static_cast<std::ptrdiff_t>(window));
    if (times.size() < 2) return std::numeric_limits<double>::quiet_NaN();
    // The lines are dated by the clocks of different hosts, so the first and last line need not
    // hold the earliest and latest time.
    const auto [first, last] = std::minmax_element(times.begin(), times.end());
    if (*last <= *first) return std::numeric_limits<double>::quiet_NaN();
    return static_cast<double>(times.size() - 1) * 3600.0 / static_cast<double>(*last - *first);
}

// Only the part before the first dot is kept: "node7.lab" gives "node7". The buffer starts zeroed
// and its last byte is withheld from gethostname, so the text is terminated even when the name is
// cut.
std::string hostName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return "localhost";
    std::string text = name;
    return text.substr(0, text.find('.'));
}

// For run 7 the paths are runs/7 once finished, runs/7.claim while claimed, and
// runs/7.claim/work.… for the work. As the work lies inside the claim, removing the claim takes
// the work with it, and the token keeps a former owner out of its successor's folder.
std::string runsFolder(const std::string& outDir) { return outDir + "/runs"; }
std::string runFolder(const std::string& outDir, int64_t id) { return runsFolder(outDir) + "/" + std::to_string(id); }
std::string claimFolder(const std::string& outDir, int64_t id) { return runFolder(outDir, id) + ".claim"; }
std::string workFolder(const std::string& outDir, int64_t id) { return claimFolder(outDir, id) + "/" + ownToken(); }

// The run's folder is looked at before the claim because finishRun makes the one before it removes
// the other: while both exist, the run is already finished.
TRunState runState(const std::string& outDir, int64_t id) {
    std::error_code error;
    if (fs::is_directory(runFolder(outDir, id), error)) {
        return readOutcome(outDir, id).ok ? TRunState::done : TRunState::failed;
    }
    if (fs::is_directory(claimFolder(outDir, id), error)) {
        return claimIsStale(claimFolder(outDir, id)) ? TRunState::stale : TRunState::claimed;
    }
    return TRunState::pending;
}

// Reads the runs folder once, so that the states of many runs do not each cost a search on disk. A
// folder that cannot be opened gives an empty listing, in which every run is pending.
TRunListing::TRunListing(std::string outDir) : outDir(std::move(outDir)) {
    std::error_code error;
    // The parameter of the same name has been moved from by now; the member holds the path.
    for (const auto& entry : fs::directory_iterator(runsFolder(this->outDir), error)) {
        const std::string name = entry.path().filename().string();
        int64_t id = 0;
        const auto [stop, failure] = std::from_chars(name.data(), name.data() + name.size(), id);
        if (failure != std::errc() || id <= 0) continue;
        const std::string rest(stop, name.data() + name.size());
        // "12" is a finished run and "12.claim" a claimed one; "12.claim.released.5.9", a folder
        // on its way to removal, is neither.
        if (rest.empty()) finished.insert(id);
        else if (rest == ".claim") claimed.insert(id);
    }
}

// A claimed run is looked up again, since it may have finished or gone stale since the listing. A
// pending one is reported as it was then, which is enough because claimRun looks for itself.
TRunState TRunListing::state(int64_t id) const {
    if (finished.count(id) != 0) return readOutcome(outDir, id).ok ? TRunState::done : TRunState::failed;
    if (claimed.count(id) != 0) return runState(outDir, id);
    return TRunState::pending;
}

TRunOutcome readOutcome(const std::string& outDir, int64_t id) {
    TRunOutcome outcome;
    const std::string path = runFolder(outDir, id) + "/run.txt";
    std::error_code error;
    // Only a file known to be absent is treated this way; when the look itself fails, reading goes
    // on below.
    if (!fs::exists(path, error) && !error) {
        // A finished run's folder without its outcome (taken away by hand): a failure, which --retry-failed runs
        // again, rather than a fault of every command of the study.
        outcome.ending = "failure";
        outcome.message = "the run's folder has no run.txt";
        return outcome;
    }
    for (const std::string& line : fileLines(path)) {
        const std::string key = textBefore(line, "=");
        const std::string value = textAfter(line, "=");
        // Anything but "ok" counts as failed. Keys not listed here are skipped, and keys that are
        // absent leave the defaults.
        if (key == "status") outcome.ok = value == "ok";
        else if (key == "ending") outcome.ending = value;
        else if (key == "message") outcome.message = value;
        else if (key == "cycles") outcome.cycles = std::atoll(value.c_str());
        else if (key == "seconds") outcome.seconds = std::atof(value.c_str());
        else if (key == "population" && !value.empty()) outcome.population = splitTokens(value);
    }
    return outcome;
}

void writeOutcome(const std::string& folder, const TRunOutcome& outcome) {
    // The record holds one key per line, so a line break in the message would let its next line be
    // read as a key of its own, for example a second "status=".
    std::string message = outcome.message;
    for (char& c : message) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    std::string population;
    for (const std::string& entry : outcome.population) population += (population.empty() ? "" : " ") + entry;
    char seconds[32];
    // to_chars writes a "." whatever the locale, 1.5 becoming "1.500000", but no terminator; one
    // byte is held back for it.
    const auto written = std::to_chars(seconds, seconds + sizeof seconds - 1, outcome.seconds, std::chars_format::fixed, 6);
    *written.ptr = '\0';
    writeFileAtomically(folder + "/run.txt", std::string("status=") + (outcome.ok ? "ok" : "failed") + "\nending=" +
                                                 outcome.ending + "\nmessage=" + message + "\ncycles=" +
                                                 std::to_string(outcome.cycles) + "\nseconds=" + seconds +
                                                 "\npopulation=" + population + "\n");
}

// Returns true when this process now owns the run with an empty work folder, false when the run is
// not to be had. The look at the state only clears the way; what decides between processes is the
// mkdir.
bool claimRun(const std::string& outDir, int64_t id, bool retryFailed) {
    const std::string claim = claimFolder(outDir, id);
    switch (runState(outDir, id)) {
        case TRunState::done:
        case TRunState::claimed:
            return false;
        case TRunState::failed:
            if (!retryFailed) return false;
            discardFailedRun(outDir, id);
            break;
        case TRunState::stale:
            removeAside(claim, "released");
            break;
        case TRunState::pending:
            break;
    }
    if (::mkdir(claim.c_str(), 0755) != 0) {
        // Another process made the claim after the look above: it has the run, and this is no
        // error.
        if (errno == EEXIST) return false;
        throw EInOutError(claim, std::string("cannot make the claim: ") + std::strerror(errno));
    }
    std::error_code error;
    // Finished between the look and the claim: the claim goes back.
    if (fs::exists(runFolder(outDir, id), error)) {
        fs::remove_all(claim, error);
        return false;
    }
    // If the owner or the work folder cannot be written, the claim is taken back at once, so that
    // the run does not stay blocked until the claim counts as stale.
    try {
        writeFileAtomically(claim + "/owner", ownerText());
        if (::mkdir(workFolder(outDir, id).c_str(), 0755) != 0) {
            throw EInOutError(workFolder(outDir, id), std::string("cannot make the run's folder: ") + std::strerror(errno));
        }
    } catch (const EInOutError&) {
        removeAside(claim, "unwritten");
        throw;
    }
    return true;
}

// Compares the token and not the PID, so a process whose claim was released and taken by another
// sees that it has lost it.
bool holdsClaim(const std::string& outDir, int64_t id) { return readOwner(claimFolder(outDir, id)).token == ownToken(); }

// Does not check the outcome: the caller must know that the run failed, as claimRun does.
void discardFailedRun(const std::string& outDir, int64_t id) { removeAside(runFolder(outDir, id), "retried"); }

// Returns true when this process's results became the run's. Everything that belongs to the run,
// run.txt included, must be in the work folder before the call, because the rename makes it
// visible to all at once.
bool finishRun(const std::string& outDir, int64_t id) {
    const std::string work = workFolder(outDir, id);
    if (!holdsClaim(outDir, id)) {
        std::error_code error;
        fs::remove_all(work, error);
        return false;
    }
    if (std::rename(work.c_str(), runFolder(outDir, id).c_str()) != 0) {
        const int reason = errno;
        // The run's folder is there already and not empty: another process finished first, its
        // results stay and these are dropped.
        if (reason == EEXIST || reason == ENOTEMPTY) {
            removeAside(work, "dropped");
            return false;
        }
        throw EInOutError(runFolder(outDir, id), std::string("cannot finish the run: ") + std::strerror(reason));
    }
    removeAside(claimFolder(outDir, id), "finished");
    return true;
}

// Gives the run back, so that it is pending again. When the claim is no longer this process's,
// only its own work folder goes and the new owner's claim is left alone.
void abandonRun(const std::string& outDir, int64_t id) {
    if (holdsClaim(outDir, id)) {
        removeAside(claimFolder(outDir, id), "abandoned");
    } else {
        std::error_code error;
        fs::remove_all(workFolder(outDir, id), error);
    }
}

void touchClaim(const std::string& outDir, int64_t id) {
    // Dated by the file system (UTIME_NOW), so that a host whose clock is off does not seem gone.
    if (holdsClaim(outDir, id)) ::utimensat(AT_FDCWD, (claimFolder(outDir, id) + "/owner").c_str(), nullptr, 0);
}

int releaseStaleClaims(const std::string& outDir) {
    int released = 0;
    std::error_code error;
    // Collected first and removed afterwards, so that the folder is not changed while it is being
    // iterated.
    std::vector<std::string> stale;
    for (const auto& entry : fs::directory_iterator(runsFolder(outDir), error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > 6 && name.compare(name.size() - 6, 6, ".claim") == 0 && claimIsStale(entry.path().string())) {
            stale.push_back(entry.path().string());
        }
    }
    for (const std::string& claim : stale) {
        removeAside(claim, "released");
        ++released;
    }
    return released;
}

// The same PID on another host, boot or PID namespace is another process, so only local owners
// count. The id is the number before the dot: "12.claim" gives 12.
std::vector<int64_t> claimsHeldBy(const std::string& outDir, long pid) {
    std::vector<int64_t> ids;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(runsFolder(outDir), error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() <= 6 || name.compare(name.size() - 6, 6, ".claim") != 0) continue;
        const TOwner owner = readOwner(entry.path().string());
        if (owner.pid == pid && ownerIsLocal(owner)) ids.push_back(std::atoll(name.c_str()));
    }
    return ids;
}
