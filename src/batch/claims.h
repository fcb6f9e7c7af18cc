#pragma once
// The runs of a study in its output folder, each in runs/ID/: a run is claimed by making the folder
// runs/ID.claim (mkdir either makes it or finds it made, so one worker alone gets it), carried out in a
// folder of the claimant's own inside it (runs/ID.claim/TOKEN), and that folder is renamed to runs/ID once its
// files and its outcome (run.txt) are complete. So every run is done once, by whichever executor claims it
// first, and a folder runs/ID is always a finished run. A claimant whose claim was released meanwhile (and
// perhaps taken by another) writes only into its own folder, which the release took away, and its result is
// dropped.
//
// A claim names its owner in runs/ID.claim/owner: "HOST PID START BOOT PIDNS TOKEN", the host, the process,
// its start time, the boot's id, the process's PID namespace and the claimant's token; the owner touches the
// file every few seconds, and the file system dates each touch. A claim is stale, and is released, when its
// owner is of this boot and PID namespace and is gone, or when the file was not touched for ten minutes by the
// file system's clock (or is dated more than ten minutes ahead of it). An owner of another boot or PID
// namespace (a container, another machine of the same name) is judged by its touches alone.

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

enum class TRunState { pending, claimed, stale, done, failed };

// What runs/ID/run.txt says of a finished run.
struct TRunOutcome {
    bool ok = false;
    std::string ending;   // "duration", "extinction", "max-cycles" or "failure"
    std::string message;  // the failure's message
    int64_t cycles = 0;
    double seconds = 0;  // the load and the cycles, in the worker's process
    std::vector<std::string> population;  // "type=count", as the scheduler counts them at the end
};

std::string runsFolder(const std::string& outDir);
std::string runFolder(const std::string& outDir, int64_t id);
std::string claimFolder(const std::string& outDir, int64_t id);
// The folder of this process inside its claim of the run, where the run is carried out.
std::string workFolder(const std::string& outDir, int64_t id);

TRunState runState(const std::string& outDir, int64_t id);

// The runs folder as listed once: the states of many runs without looking each run's folders up.
class TRunListing {
public:
    explicit TRunListing(std::string outDir);
    // As runState, for a run as the listing found it.
    TRunState state(int64_t id) const;

private:
    std::string outDir;
    std::unordered_set<int64_t> finished;
    std::unordered_set<int64_t> claimed;
};
// The outcome of a finished run (an EInOutError when it has none).
TRunOutcome readOutcome(const std::string& outDir, int64_t id);
void writeOutcome(const std::string& folder, const TRunOutcome& outcome);

// Claims the run for this process and makes its work folder: true when it got the claim. A stale claim is
// released first; a failed run is claimed again only with `retryFailed`; a finished or claimed run is not.
// When the claim's owner file cannot be written, the claim goes and an EInOutError says why.
bool claimRun(const std::string& outDir, int64_t id, bool retryFailed);
// True while the run's claim is this process's.
bool holdsClaim(const std::string& outDir, int64_t id);
// Takes a failed run's folder away, so that the run is pending again.
void discardFailedRun(const std::string& outDir, int64_t id);
// This process's work folder of the run becomes runs/ID and the claim goes: true when it did; false when the
// claim is no longer this process's or another finished the run first (the work folder is then dropped).
bool finishRun(const std::string& outDir, int64_t id);
// Gives a claim back without a result: the work folder goes, and the claim when it is still this process's.
void abandonRun(const std::string& outDir, int64_t id);
// Touches the owner file of this process's claim of the run; run by a thread of the worker while it works.
void touchClaim(const std::string& outDir, int64_t id);
// Releases every stale claim of the output folder; the number released.
int releaseStaleClaims(const std::string& outDir);
// The runs whose claims name the process `pid` of this host, boot and PID namespace as their owner (asked
// of a worker that has ended, so its start time is not compared).
std::vector<int64_t> claimsHeldBy(const std::string& outDir, long pid);

// Appends "ID finished by HOST PID at SECONDS" (the time since 1970) to OUT/journal.txt in one write: a record
// of who carried out each run, and when. A journal that is a link or not a plain file is refused (an
// EInOutError), never written through.
void journalFinished(const std::string& outDir, int64_t id);

// The pace of a study from its journal's lines: the runs finished an hour over the last `window` finishes
// (NaN with fewer than two timed finishes, or all in one second).
double finishesPerHour(const std::vector<std::string>& journal, std::size_t window = 50);

// This host's short name.
std::string hostName();
