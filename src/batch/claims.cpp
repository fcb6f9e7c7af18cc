/*
 * Keeps the state of runs entirely in folders on disk, so that workers in separate processes or on
 * separate hosts can share a study. claimRun looks at the state, clears a stale claim or a failed
 * run out of the way, and then lets mkdir decide between workers that got this far together. The
 * winner works inside the claim folder, calling touchClaim meanwhile, and writes the outcome there
 * before finishRun renames the folder; abandonRun drops it instead. Removal also begins with a
 * rename.
 */
#include "batch/claims.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "batch/files.h"
#include "text/errors.h"
#include "text/strutils.h"

namespace fs = std::filesystem;

namespace {

// Applies to claims owned by other hosts, whose processes cannot be looked up here; touchClaim
// must run well within this time.
constexpr auto staleAfter = std::chrono::minutes(10);

// The start time of a process in clock ticks since the boot (the 22nd field of /proc/PID/stat), or "" when
// no such process runs (a process that has ended but was not yet reaped runs no more).
std::string processStart(long pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The command name stands in parentheses and may itself hold blanks or ')', so counting starts
    // after the last ')'. Skipping that and one blank lands on field 3, the process state. A file
    // that could not be opened leaves the text empty and ends here too.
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

std::string ownerText() {
    const long pid = static_cast<long>(::getpid());
    // One line of three blank-separated fields, which claimIsStale reads back in this order.
    return hostName() + " " + std::to_string(pid) + " " + processStart(pid) + "\n";
}

// A name nobody else takes: where a folder goes to be removed.
std::string asideName(const std::string& folder, const char* why) {
    // Seeded once per process; the process number is mixed in so that the seed does not rest on
    // random_device alone.
    static std::mt19937_64 random(std::random_device{}() ^ static_cast<uint64_t>(::getpid()));
    return folder + "." + why + "." + std::to_string(::getpid()) + "." + std::to_string(random());
}

// Renames the folder aside, then removes it: only one of several removers at once gets it.
void removeAside(const std::string& folder, const char* why) {
    const std::string aside = asideName(folder, why);
    std::error_code error;
    // Whoever comes second finds the folder gone, gets an error and removes nothing. The new name,
    // such as 7.claim.released.4242.99, no longer ends in .claim, so releaseStaleClaims passes
    // over it.
    fs::rename(folder, aside, error);
    if (!error) fs::remove_all(aside, error);
}

bool claimIsStale(const std::string& claim) {
    std::error_code error;
    const std::string owner = claim + "/owner";
    const auto now = fs::file_time_type::clock::now();
    if (!fs::exists(owner, error)) {
        // Made, its owner not yet written: stale only when it stays so.
        const auto made = fs::last_write_time(claim, error);
        // claimRun makes the folder before it writes the owner file; the minute covers that gap. A
        // claim that vanished meanwhile gives an error and counts as not stale.
        return !error && now - made > std::chrono::minutes(1);
    }
    std::ifstream file(owner);
    std::string host;
    long pid = 0;
    std::string start;
    file >> host >> pid >> start;
    // Comparing start times as well catches a process number that was given to a new process after
    // the owner ended. An unreadable number leaves pid at 0, which is stale at once.
    if (host == hostName()) return pid <= 0 || processStart(pid) != start;
    const auto touched = fs::last_write_time(owner, error);
    return !error && now - touched > staleAfter;
}

}  // namespace

void journalFinished(const std::string& outDir, int64_t id) {
    const std::string path = outDir + "/journal.txt";
    const std::string line = std::to_string(id) + " finished by " + hostName() + " " + std::to_string(::getpid()) + "\n";
    // O_APPEND puts each write at the current end of the file, so workers sharing the journal do
    // not overwrite one another.
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    const bool written = descriptor >= 0 && ::write(descriptor, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    if (descriptor >= 0) ::close(descriptor);
    if (!written) throw EInOutError(path, std::string("cannot append: ") + std::strerror(errno));
}

std::string hostName() {
    char name[256] = {};
    // The last byte is held back and stays zero, so a name cut short is still terminated.
    if (::gethostname(name, sizeof name - 1) != 0) return "localhost";
    std::string text = name;
    return text.substr(0, text.find('.'));
}

std::string runsFolder(const std::string& outDir) { return outDir + "/runs"; }
std::string runFolder(const std::string& outDir, int64_t id) { return runsFolder(outDir) + "/" + std::to_string(id); }
std::string claimFolder(const std::string& outDir, int64_t id) { return runFolder(outDir, id) + ".claim"; }

TRunState runState(const std::string& outDir, int64_t id) {
    std::error_code error;
    // The run folder is looked at before the claim, so a finished run counts as finished whatever
    // claim lies beside it.
    if (fs::is_directory(runFolder(outDir, id), error)) {
        return readOutcome(outDir, id).ok ? TRunState::done : TRunState::failed;
    }
    if (fs::is_directory(claimFolder(outDir, id), error)) {
        return claimIsStale(claimFolder(outDir, id)) ? TRunState::stale : TRunState::claimed;
    }
    return TRunState::pending;
}

TRunOutcome readOutcome(const std::string& outDir, int64_t id) {
    // Keys missing from the file keep their defaults, so an outcome without a status line reads as
    // failed. Unknown keys are ignored.
    TRunOutcome outcome;
    for (const std::string& line : fileLines(runFolder(outDir, id) + "/run.txt")) {
        const std::string key = textBefore(line, "=");
        const std::string value = textAfter(line, "=");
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
    std::string message = outcome.message;
    for (char& c : message) {
        // The file holds one key per line; a line break in the message would start a false entry.
        if (c == '\n' || c == '\r') c = ' ';
    }
    std::string population;
    for (const std::string& entry : outcome.population) population += (population.empty() ? "" : " ") + entry;
    char seconds[32];
    // to_chars ignores the locale, so the decimal sign is always a point, and it writes no
    // terminator, hence the byte kept free. 12.5 becomes 12.500000.
    const auto written = std::to_chars(seconds, seconds + sizeof seconds - 1, outcome.seconds, std::chars_format::fixed, 6);
    *written.ptr = '\0';
    writeFileAtomically(folder + "/run.txt", std::string("status=") + (outcome.ok ? "ok" : "failed") + "\nending=" +
                                                 outcome.ending + "\nmessage=" + message + "\ncycles=" +
                                                 std::to_string(outcome.cycles) + "\nseconds=" + seconds +
                                                 "\npopulation=" + population + "\n");
}

bool claimRun(const std::string& outDir, int64_t id, bool retryFailed) {
    const std::string claim = claimFolder(outDir, id);
    switch (runState(outDir, id)) {
        case TRunState::done:
        case TRunState::claimed:
            return false;
        case TRunState::failed:
            if (!retryFailed) return false;
            // Must go before the claim is made: the check after mkdir would find the old run
            // folder and give the claim back.
            discardFailedRun(outDir, id);
            break;
        case TRunState::stale:
            removeAside(claim, "released");
            break;
        case TRunState::pending:
            break;
    }
    // The state seen above may be out of date by now; this call alone decides. EEXIST means
    // another worker was faster, which is no error.
    if (::mkdir(claim.c_str(), 0755) != 0) {
        if (errno == EEXIST) return false;
        throw EInOutError(claim, std::string("cannot make the claim: ") + std::strerror(errno));
    }
    std::error_code error;
    // Finished between the look and the claim: the claim goes back.
    if (fs::exists(runFolder(outDir, id), error)) {
        fs::remove_all(claim, error);
        return false;
    }
    writeFileAtomically(claim + "/owner", ownerText());
    return true;
}

void discardFailedRun(const std::string& outDir, int64_t id) { removeAside(runFolder(outDir, id), "retried"); }

void finishRun(const std::string& outDir, int64_t id) {
    // One rename publishes the whole folder, owner file included. The outcome must already be
    // inside, because runState reads it as soon as the run folder exists.
    if (std::rename(claimFolder(outDir, id).c_str(), runFolder(outDir, id).c_str()) != 0) {
        throw EInOutError(runFolder(outDir, id), std::string("cannot finish the run: ") + std::strerror(errno));
    }
}

void abandonRun(const std::string& outDir, int64_t id) { removeAside(claimFolder(outDir, id), "abandoned"); }

void touchClaim(const std::string& outDir, int64_t id) {
    std::error_code error;
    // Errors are dropped, so a claim that has already been finished or released does no harm here.
    fs::last_write_time(claimFolder(outDir, id) + "/owner", fs::file_time_type::clock::now(), error);
}

int releaseStaleClaims(const std::string& outDir) {
    int released = 0;
    std::error_code error;
    std::vector<std::string> stale;
    // Without a runs folder the loop does not start and the result is 0. Claims are gathered first
    // and removed afterwards, so the folder is not changed while it is being listed.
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
