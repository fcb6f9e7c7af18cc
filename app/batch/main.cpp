// orlix-batch: studies of many runs of one experiment, on every core, under GNU parallel or on a Slurm
// cluster: plans, runs, resumes and collects them into tables.

#include <sched.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "batch/collect.h"
#include "batch/files.h"
#include "batch/manifest.h"
#include "batch/plan.h"
#include "batch/slurm.h"
#include "batch/sqlitetables.h"
#include "batch/stats.h"
#include "batch/work.h"
#include "experiments/programfolder.h"
#include "text/system.h"
#include "text/textfile.h"

namespace fs = std::filesystem;

namespace {

// Carries out one command on one study: main parses the words into a TCommandLine, finds the
// command in a table of functions and turns its result, or the exception it throws, into the exit
// status. Every command of that table gets its study, folders and plan from openStudy, which also
// brings the written plan up to date where the folder can be written. The `run` command starts
// this same program as worker processes and takes no results from them directly. Coordinator and
// workers meet only in the output folder, through claims, outcomes and the journal, so workers
// started by other means can share the same study.
const std::string usage =
    "usage: orlix-batch COMMAND STUDY.swp [options]\n"
    "\n"
    "commands:\n"
    "  run        plan the study, run every run not done yet on -j N workers, then collect\n"
    "  plan       write the plan (plan.csv) into the output folder\n"
    "  status     count the runs done, failed, running and pending\n"
    "  pending    print the numbers of the runs not done, one a line (--all: every run of the plan)\n"
    "  work       --runs ID... (or --all): carry out those runs in this process\n"
    "  collect    write results.csv, tasks.csv, runs.csv, summary.csv (morris.csv, sobol.csv), manifest.json\n"
    "  repeat     --runs ID --into DIR: carry out one run again in a new program folder DIR of its own\n"
    "  slurm      write a Slurm job array of work chunks (slurm.sh); --submit submits it\n"
    "\n"
    "options:\n"
    "  --home DIR           the program folder (default: see below)\n"
    "  --out DIR            the output folder (default: the study file without its extension)\n"
    "  -j N, --jobs N       run: worker processes (default: the cores it may run on)\n"
    "  --quiet              run: no progress on standard error\n"
    "  --retry-failed       run, work: run the failed runs again\n"
    "  --runs ID...         work: the runs to carry out\n"
    "  --all                work: every run not done yet; pending: list every run\n"
    "  --sqlite             run, collect: also write the tables to results.sqlite\n"
    "  --into DIR           repeat: the new folder to carry the run out in\n"
    "  --chunk-seconds N    slurm: the work of one array task, in seconds (default 600)\n"
    "  --runs-per-chunk N   slurm: the runs of one array task, in place of --chunk-seconds\n"
    "  --partition P        slurm: the partition\n"
    "  --sbatch-arg OPTION  slurm: an option of sbatch for the jobs (--sbatch-arg=--account=X), again for more\n"
    "  --submit             slurm: submit the script with sbatch, and a job that collects once the array ends\n"
    "  --help               print this text\n"
    "  --version            print the version and the program folder in use\n"
    "\n"
    "GNU parallel, resumable after a kill (the same line again):\n"
    "  orlix-batch pending S.swp --all | parallel --joblog S.joblog --resume orlix-batch work S.swp --quiet --runs {}\n"
    "\n" +
    programFolderHelp("orlix-batch") +
    "Exit status: 0 when every run succeeded, 1 when a run failed, 2 on a bad study file or arguments.\n";

// Thrown for a mistake in the words of the command line. main catches it ahead of the general
// handler, prints the usage text after the message and exits with 2.
class EUsage : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The words of the command line, sorted but not yet judged as a whole: whether the command exists,
// or its options fit together, is checked later. Options are keyed by their long name with the
// dashes, so `-j 8` is found under "--jobs". A flag is stored with an empty value, so ask has()
// for it, not value(). An option given twice keeps its last value.
struct TCommandLine {
    std::string command;
    std::string study;
    std::map<std::string, std::string> options;
    // The numbers after --runs, in the order given and with duplicates kept. Several --runs add to
    // the same list.
    std::vector<int64_t> runs;
    // Kept apart from `options` because each one given must survive, where the map would keep only
    // the last.
    std::vector<std::string> sbatchArguments;
    bool has(const std::string& name) const { return options.count(name) != 0; }
    // `otherwise` stands in only for an option that was not given: one given as an empty word
    // returns that empty text.
    std::string value(const std::string& name, const std::string& otherwise = {}) const {
        const auto found = options.find(name);
        return found != options.end() ? found->second : otherwise;
    }
};

// Reads the whole of `text` as a number of type T, or throws. std::from_chars accepts neither a
// leading space nor a plus sign and stops at the first character that does not fit: for "12x" it
// reads 12 but `stop` is short of the end, so the word is refused. A number too large for T is
// refused through `failure`.
template <class T>
T wholeNumber(const std::string& option, const std::string& text, T least) {
    T value{};
    const auto [stop, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || failure != std::errc() || stop != text.data() + text.size() || value < least) {
        throw EUsage(option + " needs a whole number of " + std::to_string(least) + " or more, not \"" + text + "\"");
    }
    return value;
}

// Goes once through the words. Those that start with a dash are options, and the others fill first
// the command, then the study, wherever they stand; a third is refused. A lone "-" counts as an
// ordinary word. Values are taken from the next word, so a form such as --home=DIR is an unknown
// option here; only --sbatch-arg has the form with "=".
TCommandLine parseCommandLine(int argc, char** argv) {
    static const std::set<std::string> withValue = {"--home", "--out", "--jobs", "--chunk-seconds", "--runs-per-chunk",
                                                    "--partition", "--into"};
    static const std::set<std::string> flags = {"--quiet", "--retry-failed", "--all", "--submit", "--sqlite", "--help", "--version",
                                                "--runs"};
    TCommandLine line;
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
        // Renamed first, so that `-j 8` takes the general path for options with a value. The
        // joined form `-j8` is stored directly as "8" by the next test, while `-j-3` passes it by
        // and ends as an unknown option.
        if (word == "-j") word = "--jobs";
        if (word.rfind("-j", 0) == 0 && word.size() > 2 && word[2] != '-') {
            line.options["--jobs"] = word.substr(2);
            continue;
        }
        if (word == "--sbatch-arg" || word.rfind("--sbatch-arg=", 0) == 0) {
            if (word != "--sbatch-arg") {
                // 13 is the length of "--sbatch-arg=", so "--sbatch-arg=--account=X" leaves
                // "--account=X".
                line.sbatchArguments.push_back(word.substr(13));
            } else if (i + 1 < argc) {
                line.sbatchArguments.push_back(argv[++i]);
            } else {
                throw EUsage("option --sbatch-arg needs a value (--sbatch-arg=--account=X)");
            }
            continue;
        }
        if (word.size() > 1 && word[0] == '-') {
            if (withValue.count(word)) {
                if (i + 1 >= argc) throw EUsage("option " + word + " needs a value");
                line.options[word] = argv[++i];
            } else if (flags.count(word)) {
                line.options[word] = "";
                // Takes every following word up to the next one that starts with a dash: `--runs 3
                // 5 --quiet` gives 3 and 5. A study file placed right after the numbers would be
                // read as a number and refused, so it has to come before --runs or after another
                // option.
                if (word == "--runs") {
                    while (i + 1 < argc && argv[i + 1][0] != '-') line.runs.push_back(wholeNumber<int64_t>("--runs", argv[++i], 1));
                }
            } else {
                throw EUsage("unknown option " + word);
            }
        } else if (line.command.empty()) {
            line.command = word;
        } else if (line.study.empty()) {
            line.study = word;
        } else {
            throw EUsage("one study at a time: \"" + word + "\" is one too many");
        }
    }
    return line;
}

// The study of the command line, its folders and its plan (made, or extended, when the study asks for it).
struct TContext {
    TStudy study;
    TStudyFolders folders;
    TPlan plan;
    bool writable = false;  // the output folder can be written
};

// A command that writes into the output folder refuses one that is read-only; one that only reads (status,
// pending) looks at it as it is, and plans only where it can write.
enum class TAccess { reads,
                     writes };

// Prepares what the commands work on, in an order that matters: the study and its base are checked
// before any folder is made, and the folder is checked before the plan is written. The study lock
// taken here is local and ends with the function, so a caller that needs it, such as
// collectAndReport, takes its own.
TContext openStudy(const TCommandLine& line, TAccess access) {
    TContext context;
    context.study = readStudy(line.study);
    context.folders.home = openProgramFolder(line.value("--home"), executableDir()).path;
    while (context.folders.home.size() > 1 && context.folders.home.back() == '/') context.folders.home.pop_back();
    context.folders.out = line.value("--out", defaultOutFolder(line.study));
    const std::string& out = context.folders.out;
    checkStudyBase(context.study, context.folders.home);
    std::error_code error;
    if (access == TAccess::writes) {
        fs::create_directories(out, error);
        // An error of file_exists is let through, because the test for a folder just below decides
        // that case.
        if (error && error != std::errc::file_exists) {
            throw EInOutError(out, error == std::errc::read_only_file_system ? "the output folder is read-only"
                                                                             : "cannot make the output folder: " + error.message());
        }
    }
    const bool exists = fs::is_directory(out, error);
    // Zero when the folder can be written, otherwise the reason as an errno value: ENOENT when
    // there is no such folder, or what access() reported. For a reading command the reason is not
    // an error, it only leaves `writable` false.
    const int refused = !exists ? ENOENT : ::access(out.c_str(), W_OK) == 0 ? 0
                                                                            : errno;
    context.writable = refused == 0;
    if (access == TAccess::writes && refused != 0) {
        throw EInOutError(out, refused == EROFS ? "the output folder is read-only"
                                                : std::string("cannot write into the output folder: ") + std::strerror(refused));
    }
    // The journal is appended to by every run finished: one that would be refused is refused before any run.
    struct stat journal {};
    // lstat looks at the link itself where stat would follow it, which is what lets S_ISLNK see
    // one. A journal that does not exist yet makes lstat fail and passes.
    if (access == TAccess::writes && ::lstat((out + "/journal.txt").c_str(), &journal) == 0 && !S_ISREG(journal.st_mode)) {
        throw EInOutError(out + "/journal.txt", S_ISLNK(journal.st_mode) ? "is a link: the journal is not written through links"
                                                                         : "is not a plain file: the journal is not written");
    }
    // Leftover temporaries are removed when the lock is free; a command does not wait for another's collect
    // unless it has a plan to write.
    std::optional<TStudyLock> lock;
    if (context.writable) {
        lock.emplace(out, false);
        if (lock->held()) removeLeftoverTemporaries(out);
    }
    std::string fingerprint;
    // The plan made earlier goes into makePlan together with its fingerprint, so that the new plan
    // is made with knowledge of the old one.
    const TPlan previous = readPlan(out, fingerprint);
    context.plan = makePlan(context.study, previous, fingerprint);
    // The plan is written only when its number of runs has changed; with 40 runs before and 40 now
    // the file stays untouched. Where the folder cannot be written, the plan exists only in memory
    // for this command.
    if (context.writable && context.plan.runs.size() != previous.runs.size()) {
        // emplace first destroys the lock object that did not get the lock, then makes one that
        // waits for it.
        if (!lock->held()) lock.emplace(out);
        writePlan(out, context.plan, context.study);
    }
    // Done for reading commands too when the folder can be written. This form of
    // create_directories throws, so a failure here ends the command.
    if (context.writable) fs::create_directories(runsFolder(out));
    return context;
}

// Each run of the plan is counted in exactly one field, so the four add up to the size of the
// plan.
struct TCounts {
    int done = 0;
    int failed = 0;
    int running = 0;
    int pending = 0;  // stale claims included
};

// The state of every run; finished states are final, so `known` keeps them between two counts.
TCounts countRuns(const TContext& context, std::map<int64_t, TRunState>& known) {
    TCounts counts;
    // One listing serves the whole count, so all the states come from the same look at the folder.
    // Runs already in `known` are not looked up in it.
    const TRunListing listing(context.folders.out);
    for (const TPlannedRun& run : context.plan.runs) {
        auto found = known.find(run.id);
        const TRunState state = found != known.end() ? found->second : listing.state(run.id);
        if (state == TRunState::done || state == TRunState::failed) known[run.id] = state;
        switch (state) {
            case TRunState::done: ++counts.done; break;
            case TRunState::failed: ++counts.failed; break;
            case TRunState::claimed: ++counts.running; break;
            case TRunState::stale:
            case TRunState::pending: ++counts.pending; break;
        }
    }
    return counts;
}

// Writes seconds as M:SS, or H:MM:SS from an hour on: 65 gives "1:05", and 3725 gives 1 hour, 62 %
// 60 = 2 minutes and 5 seconds, so "1:02:05". Infinity and NaN become "?" before lround, which has
// no meaningful result for them.
std::string clockText(double seconds) {
    if (!std::isfinite(seconds)) return "?";
    const long total = std::lround(seconds);
    const long hours = total / 3600;
    const long minutes = total / 60 % 60;
    const long rest = total % 60;
    std::string text = (hours > 0 ? std::to_string(hours) + ":" : "") + (hours > 0 && minutes < 10 ? "0" : "") +
                       std::to_string(minutes) + ":" + (rest < 10 ? "0" : "") + std::to_string(rest);
    return text;
}

// Estimates the time left from the pace since this command started. With 30 runs finished in 60
// seconds the rate is 0.5 runs/s, and 100 runs left take 200 seconds, shown as "3:20". Until a
// first run finishes the rate is 0 and the time is "?", which also avoids dividing by zero.
std::string progressText(const TCounts& counts, int finishedHere, double seconds) {
    const double rate = seconds > 0 ? finishedHere / seconds : 0;
    // A run under way counts as a whole run left, since how far it has got is not known here.
    const int left = counts.pending + counts.running;
    char figures[64];
    std::snprintf(figures, sizeof figures, "%.2f runs/s", rate);
    return std::to_string(counts.done) + " done, " + std::to_string(counts.failed) + " failed, " +
           std::to_string(counts.running) + " running, " + std::to_string(counts.pending) + " pending, " + figures +
           ", " + (rate > 0 ? clockText(left / rate) : std::string("?")) + " left";
}

// Lists the failed runs with their messages; true when there is none.
bool reportFailures(const TContext& context) {
    bool none = true;
    const TRunListing listing(context.folders.out);
    for (const TPlannedRun& run : context.plan.runs) {
        if (listing.state(run.id) != TRunState::failed) continue;
        none = false;
        std::cerr << "orlix-batch: run " << run.id << " (point " << run.point << ", replicate " << run.replicate
                  << ") failed: " << readOutcome(context.folders.out, run.id).message << "\n";
    }
    return none;
}

int collectAndReport(const TContext& context, bool sqlite) {
    // The lambda limits the lock to the writing of the tables and the manifest: it is released
    // before the failures are listed. writeSqliteTables is given only the folder, so it has to
    // come after collectStudy.
    const TCollectTally tally = [&] {
        const TStudyLock lock(context.folders.out);
        const TCollectTally collected = collectStudy(context.study, context.plan, context.folders);
        writeManifest(context.study, context.plan, context.folders.home, context.folders.out);
        if (sqlite) writeSqliteTables(context.folders.out);
        return collected;
    }();
    const bool clean = reportFailures(context);
    if (tally.missing > 0) std::cerr << "orlix-batch: " << tally.missing << " runs are not done yet\n";
    // Missing runs alone make the status 1 as well: with no failure and 3 runs not done, the
    // tables are written and the command still returns 1.
    return clean && tally.missing == 0 ? 0 : 1;
}

// The cores this process may run on (as nproc counts them: a batch system may give it fewer than the machine's).
int usableCores() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    // sched_getaffinity fails when the machine has more processors than cpu_set_t can hold. The
    // fallback below may answer 0 for "unknown", so both ways are held to at least 1.
    if (::sched_getaffinity(0, sizeof cores, &cores) == 0) return std::max(1, CPU_COUNT(&cores));
    return std::max(1u, std::thread::hardware_concurrency());
}

// A worker process of this program: `work STUDY --all`, killed with its coordinator.
pid_t startWorker(const TCommandLine& line, const TContext& context) {
    // The worker is given the home and output folders already settled here, so it does not have to
    // work out the defaults again. The first word is only the name it sees as argv[0]; the program
    // executed is the running one, through /proc/self/exe.
    std::vector<std::string> words = {"orlix-batch", "work", line.study, "--all", "--quiet",
                                      "--home", context.folders.home, "--out", context.folders.out};
    // Taken before the fork, for the child to compare with.
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child != 0) return child;
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The death signal covers only a parent that dies after prctl was called. If the coordinator
    // ended between fork and prctl, the child already has another parent and leaves here, rather
    // than working on with no coordinator.
    if (::getppid() != parent) ::_exit(1);
    // These pointers lead into the strings of `words`, which must not change or go away before
    // execv. execv needs the null pointer at the end.
    std::vector<char*> arguments;
    for (std::string& word : words) arguments.push_back(word.data());
    arguments.push_back(nullptr);
    ::execv("/proc/self/exe", arguments.data());
    ::_exit(127);
}

// How a worker ended, for the messages: "exited with status N" or "was killed by signal N (NAME)".
std::string workerEnd(int status) {
    if (WIFSIGNALED(status)) {
        return "was killed by signal " + std::to_string(WTERMSIG(status)) + " (" + ::strsignal(WTERMSIG(status)) + ")";
    }
    // The -1 is a fallback for a status that is neither an exit nor a signal; waitpid, called
    // without WUNTRACED, does not report stopped children.
    return "exited with status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

// A run whose workers died on it this often is recorded as failed.
constexpr int workerTries = 3;

// A worker that ended holding claims died on those runs (one that ends by itself gives its claims back): each
// such run has a try more, and is recorded as failed, with the reason, once it had `workerTries`.
void countWorkerDeath(const TContext& context, pid_t worker, int status, std::map<int64_t, int>& tries) {
    for (int64_t id : claimsHeldBy(context.folders.out, static_cast<long>(worker))) {
        const std::string reason = "its worker " + workerEnd(status);
        std::cerr << "orlix-batch: run " << id << ": " << reason << "\n";
        // On the first and second death the test 1 < 3 or 2 < 3 holds, and the claim is left for
        // releaseStaleClaims in runCommand. On the third the coordinator claims the run itself,
        // and goes on to record the failure only if it got the claim.
        if (++tries[id] < workerTries || !claimRun(context.folders.out, id, false)) continue;
        TRunOutcome outcome;
        outcome.ending = "failure";
        outcome.message = reason + " (" + std::to_string(tries[id]) + " tries)";
        try {
            // The outcome has to be in the work folder before finishRun is called, and the journal
            // gets its line only when finishRun reports success.
            writeOutcome(workFolder(context.folders.out, id), outcome);
            if (finishRun(context.folders.out, id)) journalFinished(context.folders.out, id);
        } catch (const EInOutError&) {
            // The coordinator holds the claim at this point, so it gives the run up before the
            // error goes on to the caller.
            abandonRun(context.folders.out, id);
            throw;
        }
    }
}

// Coordinates the workers in a polling loop: take in those that ended, count the states in the
// output folder, start new workers once none is left, show progress, sleep. It carries out no run
// itself. The exit status comes from collectAndReport and so covers the whole study, with failures
// from earlier commands included.
int runCommand(const TCommandLine& line) {
    // Read before the study is opened, so a bad number is refused before anything is written.
    const int jobs = line.has("--jobs") ? wholeNumber<int>("-j", line.value("--jobs"), 1) : usableCores();
    TContext context = openStudy(line, TAccess::writes);
    if (line.has("--retry-failed")) {
        // The coordinator takes the failures away; its workers then find those runs pending.
        const TRunListing listing(context.folders.out);
        for (const TPlannedRun& run : context.plan.runs) {
            if (listing.state(run.id) == TRunState::failed) discardFailedRun(context.folders.out, run.id);
        }
    }
    // Must start empty after the failed runs were discarded: countRuns keeps a failure it has seen
    // as final, and would go on reporting those runs as failed.
    std::map<int64_t, TRunState> known;
    const TCounts before = countRuns(context, known);
    std::vector<pid_t> children;
    std::map<int64_t, int> tries;  // the deaths of workers on each run
    int finishedAtStart = -1;  // the runs finished when the workers were last started
    const bool quiet = line.has("--quiet");
    const bool terminal = !quiet && ::isatty(STDERR_FILENO);
    const auto start = std::chrono::steady_clock::now();
    // Starting from `start` puts the first plain progress line five seconds in, so a short study
    // prints only the closing one.
    auto lastLine = start;
    while (true) {
        // The loop header has no increment because erase already returns the next child; only a
        // child still running is stepped over by hand.
        for (auto child = children.begin(); child != children.end();) {
            int status = 0;
            // With WNOHANG waitpid returns 0 while the child still runs, and the child's own
            // number once it has ended.
            if (::waitpid(*child, &status, WNOHANG) != *child) {
                ++child;
                continue;
            }
            // Has to come before releaseStaleClaims further down: the dead worker is tied to its
            // runs only by the claims that carry its process number.
            countWorkerDeath(context, *child, status, tries);
            child = children.erase(child);
        }
        // Counted after the ended workers were dealt with, so a run just recorded as failed is
        // already in the figures.
        TCounts counts = countRuns(context, known);
        if (children.empty()) {
            // Workers for what is pending: at the start, and again when claims of workers that died were
            // released since, as long as the last workers got on.
            const int released = releaseStaleClaims(context.folders.out);
            if (released > 0) counts = countRuns(context, known);
            const int finished = counts.done + counts.failed;
            // Keeps workers that achieve nothing from being started for ever. If 12 runs were
            // finished at the last start, still 12 are when the workers have ended, and no claim
            // was released, none is started again even with runs pending.
            if (counts.pending > 0 && (finishedAtStart < 0 || finished > finishedAtStart || released > 0)) {
                finishedAtStart = finished;
                // No more workers than pending runs: with 8 jobs and 3 runs pending, 3 are
                // started.
                for (int i = 0; i < std::min(jobs, counts.pending); ++i) children.push_back(startWorker(line, context));
            } else if (counts.running == 0) {
                break;  // nothing left that this coordinator can do, and no other worker holds a run
            }
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Runs finished before this command are taken off, or a resumed study would show far too
        // high a pace: 80 finished before and 95 now count as 15. Runs that other workers finish
        // meanwhile are included.
        const int finishedHere = counts.done + counts.failed - before.done - before.failed;
        const auto now = std::chrono::steady_clock::now();
        if (terminal) {
            const int total = static_cast<int>(context.plan.runs.size());
            const int width = 30;
            // Integer division rounds down: 45 of 100 runs fill 45 * 30 / 100 = 13 of the 30
            // places. An empty plan shows a full bar and avoids dividing by zero.
            const int filled = total > 0 ? (counts.done + counts.failed) * width / total : width;
            // Returns to the start of the line and erases it, so that a shorter text leaves
            // nothing of a longer one behind.
            std::cerr << "\r\033[K[" << std::string(filled, '#') << std::string(width - filled, '.') << "] "
                      << progressText(counts, finishedHere, seconds) << std::flush;
        } else if (!quiet && now - lastLine >= std::chrono::seconds(5)) {
            std::cerr << progressText(counts, finishedHere, seconds) << std::endl;
            lastLine = now;
        }
        // The short sleep notices an ended worker soon. The long one applies when this coordinator
        // has no workers and only waits for runs claimed by others.
        std::this_thread::sleep_for(std::chrono::milliseconds(children.empty() ? 500 : 20));
    }
    if (terminal) std::cerr << "\r\033[K" << std::flush;
    if (!quiet) {
        const TCounts counts = countRuns(context, known);
        std::cerr << progressText(counts, counts.done + counts.failed - before.done - before.failed,
                                  std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count())
                  << "\n";
    }
    return collectAndReport(context, line.has("--sqlite"));
}

// The plan is made and written inside openStudy; what remains is to report its size and place.
int planCommand(const TCommandLine& line) {
    const TContext context = openStudy(line, TAccess::writes);
    std::cout << context.plan.points.size() << " points, " << context.plan.runs.size() << " runs: "
              << planFile(context.folders.out) << "\n";
    return 0;
}

int statusCommand(const TCommandLine& line) {
    const TContext context = openStudy(line, TAccess::reads);
    std::map<int64_t, TRunState> known;
    const TCounts counts = countRuns(context, known);
    std::cout << "runs " << context.plan.runs.size() << "\ndone " << counts.done << "\nfailed " << counts.failed
              << "\nrunning " << counts.running << "\npending " << counts.pending << "\n";
    // The pace of the last finishes in the journal, whoever carried them out (workers, GNU parallel, Slurm).
    const std::string journal = context.folders.out + "/journal.txt";
    // NaN stands for "no pace known" when there is no journal, and leaves out the two lines below.
    const double perHour = fs::is_regular_file(journal) ? finishesPerHour(fileLines(journal)) : std::nan("");
    if (std::isfinite(perHour)) {
        // With 50 runs left at 200 an hour this is 0.25 hours, 900 seconds, printed as 0:15:00.
        const long left = std::lround(static_cast<double>(counts.pending + counts.running) / perHour * 3600.0);
        char text[64];
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", left / 3600, left / 60 % 60, left % 60);
        std::cout << "rate " << figureText(perHour) << " runs an hour\nleft " << text << "\n";
    }
    return 0;
}

int pendingCommand(const TCommandLine& line) {
    const TContext context = openStudy(line, TAccess::reads);
    const TRunListing listing(context.folders.out);
    for (const TPlannedRun& run : context.plan.runs) {
        const TRunState state = listing.state(run.id);
        // Without --all, failed runs and those being carried out are left out. With --all the list
        // does not depend on the states, which GNU parallel's --resume needs: it recognises
        // finished jobs by their position in the input.
        if (line.has("--all") || state == TRunState::pending || state == TRunState::stale) std::cout << run.id << "\n";
    }
    return 0;
}

int workCommand(const TCommandLine& line) {
    // Exactly one of the two must be given. With neither, both sides are true; with both, both are
    // false; either way they are equal and the command is refused.
    if (line.runs.empty() == !line.has("--all")) throw EUsage("work takes --runs ID... or --all");
    const TContext context = openStudy(line, TAccess::writes);
    std::vector<int64_t> ids = line.runs;
    // All the numbers are checked before the first run starts, so one wrong number stops the whole
    // command with no run carried out.
    for (int64_t id : ids) {
        if (context.plan.runNumbered(id) == nullptr) throw EUsage("the plan has no run " + std::to_string(id));
    }
    // `ids` is still empty here, since --all excludes --runs. Finished runs go in as well:
    // workRuns sorts out what is left to do, and several workers can be given this same full list
    // because each run has to be claimed.
    if (line.has("--all")) {
        for (const TPlannedRun& run : context.plan.runs) ids.push_back(run.id);
    }
    const bool quiet = line.has("--quiet");
    const TWorkTally tally = workRuns(context.study, context.plan, context.folders, ids, line.has("--retry-failed"),
                                      [&](const TPlannedRun& run, const TRunOutcome& outcome) {
                                          // Failures are printed even with --quiet, which silences
                                          // only the lines of successful runs.
                                          if (!outcome.ok) {
                                              std::cerr << "orlix-batch: run " << run.id << " failed: " << outcome.message << "\n";
                                          } else if (!quiet) {
                                              std::cerr << "run " << run.id << ": " << outcome.ending << " after "
                                                        << outcome.cycles << " cycles\n";
                                          }
                                      });
    if (tally.lost > 0) {
        std::cerr << "orlix-batch: " << tally.lost << (tally.lost == 1 ? " run" : " runs")
                  << " lost the claim while running (released by another that judged this worker gone): "
                     "the results are dropped and the run is left to the claim's new owner\n";
    }
    // Lost runs do not affect the status, as their result is now up to another worker.
    return tally.failed > 0 ? 1 : 0;
}

int collectCommand(const TCommandLine& line) {
    return collectAndReport(openStudy(line, TAccess::writes), line.has("--sqlite"));
}

// Whether `path` lies in `folder` (or is it), after resolving links and "..".
bool liesIn(const std::string& path, const std::string& folder) {
    // weakly_canonical resolves the part of the path that exists and keeps the rest, so `path`
    // need not exist yet.
    const fs::path inside = fs::weakly_canonical(fs::absolute(path));
    const fs::path outer = fs::weakly_canonical(fs::absolute(folder));
    // Compares folder by folder, not letter by letter: /a/out/x lies in /a/out because all of the
    // outer path is matched, while /a/out2 does not, since "out2" differs from "out".
    const auto [end, unused] = std::mismatch(outer.begin(), outer.end(), inside.begin(), inside.end());
    return end == outer.end();
}

// Carries out one planned run outside the study's bookkeeping: executeRun is called directly, with
// no claim, recorded outcome or journal line, so the state of that run in the study stays as it
// was.
int repeatCommand(const TCommandLine& line) {
    if (line.runs.size() != 1 || !line.has("--into")) throw EUsage("repeat takes --runs ID (one run) and --into DIR");
    const TContext context = openStudy(line, TAccess::reads);
    const TPlannedRun* run = context.plan.runNumbered(line.runs.front());
    if (run == nullptr) throw EUsage("the plan has no run " + std::to_string(line.runs.front()));
    // Made absolute so that the folder in the orlix-run line printed at the end does not depend on
    // the current folder.
    const std::string into = fs::absolute(line.value("--into")).lexically_normal().string();
    std::error_code error;
    if (liesIn(into, context.folders.out)) throw EInOutError(into, "is inside the study's output folder: repeat elsewhere");
    if (fs::exists(into, error) && !fs::is_empty(into, error)) throw EInOutError(into, "is not empty: repeat in a new folder");
    fs::create_directories(into);
    // The parameters and the seed both come from the plan, which is what makes this the same run
    // again.
    const std::vector<TParameter> parameters = context.plan.parameters(context.study, *run);
    const TRunOutcome outcome = executeRun(context.study, run->seed, parameters, context.folders.home, into);
    if (!outcome.ok) {
        std::cerr << "orlix-batch: run " << run->id << " failed: " << outcome.message << "\n";
        return 1;
    }
    std::cout << "run " << run->id << ": " << outcome.ending << " after " << outcome.cycles << " cycles; its files are in "
              << (fs::path(into) / "EXP" / context.study.experiment).string() << "\n"
              << "the same run with orlix-run: "
              << orlixRunCommand(context.study, *run, parameters, into) << "\n";
    return 0;
}

int slurmCommand(const TCommandLine& line) {
    TContext context = openStudy(line, TAccess::writes);
    TSlurmSettings settings;
    if (line.has("--chunk-seconds")) settings.chunkSeconds = wholeNumber<int>("--chunk-seconds", line.value("--chunk-seconds"), 0);
    if (line.has("--runs-per-chunk")) settings.runsPerChunk = wholeNumber<int>("--runs-per-chunk", line.value("--runs-per-chunk"), 1);
    settings.partition = line.value("--partition");
    settings.maxArraySize = clusterMaxArraySize();
    settings.sbatchArguments = line.sbatchArguments;
    // A least number of tasks matters only when chunks are sized by time. It follows the idle
    // processors of the cluster, or the default when clusterIdleCpus gives no positive number.
    if (!line.has("--runs-per-chunk")) {
        const int idle = clusterIdleCpus();
        settings.leastTasks = idle > 0 ? idle : defaultLeastTasks;
    }
    // Resolved to the real path because /proc/self/exe written into a script would mean whichever
    // process reads it there. The study path is made absolute as well, so that the jobs do not
    // depend on the folder they start in.
    settings.program = fs::canonical("/proc/self/exe").string();
    settings.studyPath = fs::absolute(line.study).string();
    const std::string script = writeSlurmScript(context.study, context.plan, context.folders, settings);
    // An empty name means that there was nothing to put into a script, which counts as success.
    if (script.empty()) {
        std::cout << "every run is done\n";
        return 0;
    }
    std::cout << script << "\n";
    if (!line.has("--submit")) return 0;
    const std::string job = submitSlurmScript(script);
    // Printed before the second submission, so the number of the array job is known even if
    // submitting the collect job fails.
    std::cout << "job " << job << "\n";
    // The tables once every task has ended, those with a failed run too (runs.csv then lists the failures).
    const std::string collect = writeSlurmCollectScript(context.study, context.folders, settings);
    std::cout << "collect job " << submitSlurmScript(collect, {"--dependency=afterany:" + job}) << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // A file that may grow no more (a file size limit) fails its write with a message, as a full disk does,
    // rather than killing the process.
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        const TCommandLine line = parseCommandLine(argc, argv);
        // Answered before a command or study is asked for, but after parsing: an unknown option
        // next to --help is still an error.
        if (line.has("--help")) {
            std::cout << usage;
            return 0;
        }
        if (line.has("--version")) {
            std::cout << versionText("orlix-batch", locateProgramFolder(line.value("--home"), executableDir()));
            return 0;
        }
        static const std::map<std::string, int (*)(const TCommandLine&)> commands = {
            {"run", runCommand}, {"plan", planCommand}, {"status", statusCommand}, {"pending", pendingCommand}, {"work", workCommand}, {"collect", collectCommand}, {"slurm", slurmCommand}, {"repeat", repeatCommand}};
        const auto command = commands.find(line.command);
        // The command is checked before the study, so `orlix-batch S.swp` is answered with
        // "unknown command S.swp" and not with a missing study.
        if (command == commands.end()) {
            throw EUsage(line.command.empty() ? "no command given" : "unknown command " + line.command);
        }
        if (line.study.empty()) throw EUsage(line.command + " needs the study file");
        const int status = command->second(line);
        // What a pipe (GNU parallel reading `pending`) takes must have reached it.
        std::cout.flush();
        // A failed write, to a full disk for instance, may show only when the buffers are flushed.
        // It makes the status 1 even if the command succeeded, so that a cut-off list of runs is
        // not taken for a complete one.
        if (!std::cout || std::fflush(stdout) != 0 || std::ferror(stdout)) {
            std::cerr << "orlix-batch: standard output: cannot write\n";
            return 1;
        }
        return status;
    } catch (const EUsage& error) {
        std::cerr << "orlix-batch: " << error.what() << "\n\n" << usage;
        return 2;
    } catch (const EStudyError& error) {
        // A bad study file also ends with 2 but without the usage text, as the command line itself
        // was understood. Any other exception falls to the last handler and ends with 1.
        std::cerr << "orlix-batch: " << error.what() << "\n";
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "orlix-batch: " << error.what() << "\n";
        return 1;
    }
}
