#pragma once
// The runs of a study in its output folder, each in runs/ID/: a run is claimed by making the folder
// runs/ID.claim (mkdir either makes it or finds it made, so one worker alone gets it), carried out there, and
// renamed to runs/ID once its files and its outcome (run.txt) are complete. So every run is done once, by
// whichever executor claims it first, and a folder runs/ID is always a finished run.
//
// A claim names its owner in runs/ID.claim/owner: the host, the process and the process's start time; the
// owner touches the file every few seconds. A claim is stale, and is released, when its owner was on this host
// and is gone, or when the file was not touched for ten minutes.

#include <cstdint>
#include <string>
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

TRunState runState(const std::string& outDir, int64_t id);
// The outcome of a finished run (an EInOutError when it has none).
TRunOutcome readOutcome(const std::string& outDir, int64_t id);
void writeOutcome(const std::string& folder, const TRunOutcome& outcome);

// Claims the run for this process: true when it got the claim. A stale claim is released first; a failed
// run is claimed again only with `retryFailed`; a finished or claimed run is not.
bool claimRun(const std::string& outDir, int64_t id, bool retryFailed);
// Takes a failed run's folder away, so that the run is pending again.
void discardFailedRun(const std::string& outDir, int64_t id);
// The claimed run's folder becomes runs/ID.
void finishRun(const std::string& outDir, int64_t id);
// Gives a claim back without a result (its folder goes).
void abandonRun(const std::string& outDir, int64_t id);
// Touches the owner files of this process's claims; run by a thread of the worker while it works.
void touchClaim(const std::string& outDir, int64_t id);
// Releases every stale claim of the output folder; the number released.
int releaseStaleClaims(const std::string& outDir);

// Appends "ID finished by HOST PID" to OUT/journal.txt in one write: a record of who carried out each run.
void journalFinished(const std::string& outDir, int64_t id);

// This host's short name.
std::string hostName();
