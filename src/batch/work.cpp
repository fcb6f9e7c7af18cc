/*
 * Carries out the planned runs of a study one after another in this process and builds the command
 * lines that repeat them. workRuns claims a run, executeRun makes its program folder, loads the
 * experiment, steps it and turns an exception into a failed outcome, and the outcome is written
 * before the claim becomes a finished run. The species, the simulation, the scheduler and the
 * cycle counter are globals, so one world exists at a time, and both checkStudyBase and executeRun
 * reset it when they are done. Meanwhile a heartbeat thread touches the claim of the current run.
 */
#include "batch/work.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "batch/files.h"
#include "batch/stats.h"
#include "batch/studymeasures.h"
#include "experiments/expmanager.h"
#include "experiments/startup.h"
#include "kernel/scheduler.h"
#include "kernel/simulation.h"
#include "kernel/species.h"
#include "text/system.h"
#include "text/textfile.h"

namespace fs = std::filesystem;

namespace {

// EXP is not among them: a run gets a real EXP folder of its own, so that what it saves stays out
// of the program folder.
constexpr const char* linkedFolders[] = {"PRIVATE", "SPECIES", "NESTS", "IMAGES"};

// Resolved in two steps, first the experiment's folder under the program folder, then the file
// inside the folder found.
std::string baseFile(const TStudy& study, const std::string& home) {
    return resolvePath(resolvePath(home + "/", "EXP/" + study.experiment) + "/", study.file);
}

// The program folder's folder `name` linked into `folder`, under the program folder's spelling of it.
void linkFolder(const std::string& home, const char* name, const std::string& folder) {
    const std::string source = resolvePath(home + "/", name);
    if (directoryExists(source)) {
        // The target is made absolute because a relative one would be looked up from the folder
        // that holds the link, not from the current folder. A source folder that does not exist
        // simply gets no link.
        fs::create_directory_symlink(fs::absolute(source), fs::path(folder) / fs::path(source).filename());
    }
}

void prepareRunFolder(const TStudy& study, const std::string& home, const std::string& folder) {
    for (const char* name : linkedFolders) linkFolder(home, name, folder);
    const std::string base = baseFile(study, home);
    // The folder's name comes from the resolved path and not from the study, so that it is spelled
    // as in the program folder.
    const fs::path experiment = fs::path(folder) / "EXP" / fs::path(base).parent_path().filename();
    fs::create_directories(experiment);
    // Copied, not linked: the run's saves go into this folder. Without an overwrite option
    // copy_file throws when the target exists, so a folder can be prepared once only.
    fs::copy_file(base, experiment / fs::path(base).filename());
}

// The study's settings over those of the file: its duration, its saves, one run.
void applyStudySettings(const TStudy& study, TExpManager& manager) {
    if (study.duration) manager.duration = *study.duration;
    for (const TSaveSetting& save : study.saves) {
        // An interval of 0 switches the kind off but leaves the interval that the file gave; for
        // the snapshot that number still limits savingPeriod.
        manager.saves[save.kind].enabled = save.interval > 0;
        if (save.interval > 0) manager.saves[save.kind].interval = save.interval;
    }
    // repeatOrStop counts this 1 down to 0 and sets seriesOver, so the manager never restarts the
    // world by itself.
    manager.repeat = 1;
}

// Touches the claim of the run being carried out every few seconds, so that other hosts see it alive.
class THeartbeat {
public:
    explicit THeartbeat(std::string outDir) : outDir(std::move(outDir)), thread([this] { beat(); }) {}
    ~THeartbeat() {
        {
            // The flag is set under the mutex: otherwise the thread could test it, find it false
            // and fall asleep just after the notification, and the join would wait out the whole
            // interval.
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        thread.join();
    }
    THeartbeat(const THeartbeat&) = delete;
    THeartbeat& operator=(const THeartbeat&) = delete;
    void setRun(int64_t id) { current = id; }

private:
    void beat() {
        std::unique_lock<std::mutex> lock(mutex);
        // wait_for gives false when the 20 seconds pass without a stop, which is the moment to
        // touch the claim, and true once stopping is set, which ends the thread. The first touch
        // therefore comes up to 20 seconds after setRun.
        while (!wake.wait_for(lock, std::chrono::seconds(20), [this] { return stopping; })) {
            const int64_t id = current;
            if (id > 0) touchClaim(outDir, id);
        }
    }
    std::string outDir;
    // 0 means that no run is being carried out, and nothing is touched. Atomic, since setRun
    // writes it without taking the mutex.
    std::atomic<int64_t> current{0};
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    // Declared last because members are initialised in the order of declaration: the thread starts
    // at once and uses the ones above.
    std::thread thread;
};

}  // namespace

std::string defaultOutFolder(const std::string& studyPath) {
    fs::path path(studyPath);
    // Only the last extension goes: "studies/a.b.txt" gives "studies/a.b".
    return (path.parent_path() / path.stem()).string();
}

// Loads the species into the global world, so it must not be called while a run is in progress. A
// refusal is kept in a string and thrown at the very end, after the world is reset and the scratch
// folder removed.
void checkStudyBase(const TStudy& study, const std::string& home) {
    const std::string base = baseFile(study, home);
    if (!fileExists(base)) {
        throw EStudyError(study.path, study.line, "the experiment " + study.experiment + " has no file " + study.file + " (" + base + ")");
    }
    // The species is read in a program folder of its own, as a run's: the program folder's debug log stays.
    // It is a temporary folder, so that a study whose output folder is read-only can still be looked at.
    std::error_code error;
    const fs::path temporary = fs::temp_directory_path(error);
    std::string scratch = (error ? fs::path("/tmp") : temporary).string() + "/orlix-check.XXXXXX";
    // mkdtemp replaces the six X in place, so from here on scratch holds the name of the folder
    // really made.
    if (::mkdtemp(scratch.data()) == nullptr) {
        throw EInOutError(scratch, std::string("cannot make a folder to check the study in: ") + std::strerror(errno));
    }
    std::string refusal;
    int line = 0;
    try {
        for (const char* name : linkedFolders) linkFolder(home, name, scratch);
        startUp(scratch);
        species = std::make_unique<TSpecies>();
        TTextReader file = TTextReader::open(base);
        species->readFrom(file);
        for (const TVary& vary : study.varies) {
            refusal = parameterRefusal(vary.target, *species);
            // The loop stops at the first target refused, so line is then the line of that vary
            // record.
            line = vary.line;
            if (!refusal.empty()) {
                refusal = vary.target.text + ": " + refusal;
                break;
            }
        }
    } catch (const EInOutError& error) {
        refusal = error.what();
        // The trouble lies in the experiment's own files, so no line of the study is named.
        line = 0;
    }
    resetWorld();
    std::error_code ignored;
    // A scratch folder that cannot be removed does not make the check fail.
    fs::remove_all(scratch, ignored);
    if (!refusal.empty()) throw EStudyError(study.path, line, refusal);
}

TRunOutcome executeRun(const TStudy& study, uint64_t seed, const std::vector<TParameter>& parameters,
                       const std::string& home, const std::string& folder, const std::function<void()>& watch) {
    TRunOutcome outcome;
    auto start = std::chrono::steady_clock::now();
    try {
        prepareRunFolder(study, home, folder);
        // Started again here so that linking and copying are not counted; the first value serves a
        // run whose preparation fails.
        start = std::chrono::steady_clock::now();
        startUp(folder);
        // Seeded before the load, because creating the agents already draws from the generator.
        seedRandom(seed);
        TExpManager manager;
        {
            TTextReader file = TTextReader::open(resolvePath(TExpManager::experimentFolder(study.experiment) + "/", study.file));
            // The manager record is read ahead of the load because loadExperiment keeps the
            // manager's settings and takes none of these from the file. Without this step the
            // constructor's defaults would stand in place of the file's duration and saves.
            manager.fileInManager(file);
        }
        applyStudySettings(study, manager);
        // Set after the record is read, which may carry another name: prepareFiles writes into the
        // folder of this name.
        manager.name = study.experiment;
        // Called at the end of fileInAgents, when both the species and the agents exist for the
        // parameters to act on.
        manager.agentsRead = [&parameters] { applyParameters(parameters); };
        expManager = &manager;
        species = std::make_unique<TSpecies>();
        manager.loadExperiment(study.experiment, study.file);
        int64_t ran = 0;
        if (watch) watch();
        // The study's own measures, every measureEvery cycles and at the end, and its stop conditions on them.
        std::string measured;
        int32_t lastMeasured = -1;
        const TStopCondition* stopped = nullptr;
        const auto measure = [&] {
            std::vector<std::pair<std::string, double>> values;
            // Keeps a cycle from being measured twice: with measureEvery 100 and an end at cycle
            // 300, the loop takes 300 and the closing call adds nothing.
            if (study.measures.empty() || lastMeasured == cycleCount) return values;
            lastMeasured = cycleCount;
            values = takeMeasures(study.measures);
            for (const auto& [name, value] : values) {
                measured += std::to_string(cycleCount) + ";" + name + ";" + figureText(value) + "\n";
            }
            return values;
        };
        // A negative maxCycles sets no limit. The limit counts the cycles stepped here, not the
        // world's time: a file saved at cycle 5000 with a limit of 100 ends at 5100.
        while (!manager.seriesOver && (study.maxCycles < 0 || ran < study.maxCycles) && stopped == nullptr) {
            // A food supply that cannot fit in memory fails the run before the cycle that would make it.
            const std::string refusal = simulation->nextFoodSupplyRefusal();
            if (!refusal.empty()) throw EInOutError("", refusal + "; the run stopped after cycle " + std::to_string(cycleCount));
            headlessStep();
            ++ran;
            if (watch) watch();
            // The interval follows the world's cycle: a start at 5030 with measureEvery 100 is
            // first measured at 5100. Stops are judged only here, so the closing measure cannot
            // change the ending.
            if (study.measureEvery > 0 && cycleCount % study.measureEvery == 0) stopped = metStop(study.stops, measure());
        }
        measure();
        // Reached only when the loop ends without an exception; a run that fails writes no
        // measures.
        if (!study.measures.empty()) writeFileAtomically(folder + "/measures.txt", measured);
        outcome.ok = true;
        // A stop goes first, even when the series ended in the same cycle. With seriesOver false
        // only the cycle limit can have ended the loop.
        outcome.ending = stopped != nullptr       ? "stop"
                         : !manager.seriesOver    ? "max-cycles"
                         : manager.duration == -1 ? "extinction"
                                                  : "duration";
        if (stopped != nullptr) {
            outcome.message = stopped->measure + (stopped->above ? " above " : " below ") + figureText(stopped->bound);
        }
        outcome.cycles = ran;
        outcome.population = scheduler->countByType();
    } catch (const std::exception& error) {
        outcome.ok = false;
        outcome.ending = "failure";
        outcome.message = error.what();
    }
    outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    resetWorld();
    return outcome;
}

namespace {

// A program of Orlix's beside the one running, by its full path.
std::string siblingProgram(const std::string& name) { return (fs::path(executableDir()) / name).lexically_normal().string(); }

}  // namespace

std::string shellWord(const std::string& word) {
    const bool plain = !word.empty() && word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                               "0123456789_-./=:,+@%") == std::string::npos;
    if (plain) return word;
    std::string quoted = "'";
    // Nothing can be escaped inside single quotes, so a quote closes them, adds \' and opens them
    // again: it's becomes 'it'\''s'. An empty word gives ''.
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Must say the same as executeRun with applyStudySettings: a setting added there needs its option
// here, or the command would carry out a different run.
std::string orlixRunCommand(const TStudy& study, const TPlannedRun& run, const std::vector<TParameter>& parameters,
                            const std::string& folder) {
    std::string command = shellWord(siblingProgram("orlix-run")) + " --home " + shellWord(folder) + " --seed " +
                          std::to_string(run.seed) + " --quiet";
    // A limit of 0 is written too; only a negative one means that there is none.
    if (study.maxCycles >= 0) command += " --max-cycles " + std::to_string(study.maxCycles);
    command += " load " + shellWord(study.experiment) + " --file " + shellWord(study.file) + " --repeat 1";
    if (study.duration) command += *study.duration == -1 ? " --until-extinction" : " --duration " + std::to_string(*study.duration);
    for (const TSaveSetting& save : study.saves) {
        command += save.interval > 0 ? " --save " + std::string(saveKindName(save.kind)) + "=" + std::to_string(save.interval)
                                     : " --no-save " + std::string(saveKindName(save.kind));
    }
    for (const TParameter& parameter : parameters) {
        command += " --set " + shellWord(parameter.target.text + "=" + valueText(parameter.value));
    }
    return command;
}

std::string repeatCommand(const TStudy& study, const TPlannedRun& run, const TStudyFolders& folders) {
    // The paths are made absolute so that the command works from whatever folder it is typed in;
    // lexically_normal folds "." and ".." without looking at the disk.
    const auto absolute = [](const std::string& path) { return fs::absolute(path).lexically_normal().string(); };
    return shellWord(siblingProgram("orlix-batch")) + " repeat " + shellWord(absolute(study.path)) + " --home " +
           shellWord(absolute(folders.home)) + " --out " + shellWord(absolute(folders.out)) + " --runs " +
           std::to_string(run.id) + " --into " + shellWord(study.name + "-run-" + std::to_string(run.id));
}

TWorkTally workRuns(const TStudy& study, const TPlan& plan, const TStudyFolders& folders, const std::vector<int64_t>& ids,
                    bool retryFailed, const std::function<void(const TPlannedRun&, const TRunOutcome&)>& afterRun) {
    TWorkTally tally;
    fs::create_directories(runsFolder(folders.out));
    THeartbeat heartbeat(folders.out);
    for (int64_t id : ids) {
        const TPlannedRun* run = plan.runNumbered(id);
        // An id outside the plan is an error and not a run to pass over: the list and the plan do
        // not belong together.
        if (run == nullptr) throw EInOutError(planFile(folders.out), "no run " + std::to_string(id) + " in the plan");
        if (!claimRun(folders.out, id, retryFailed)) continue;
        // Set only once the claim is ours, so that the heartbeat never keeps another worker's
        // claim alive.
        heartbeat.setRun(id);
        const std::string folder = workFolder(folders.out, id);
        const TRunOutcome outcome = executeRun(study, run->seed, plan.parameters(study, *run), folders.home, folder);
        bool finished = false;
        try {
            // A claim released while the run went on (its owner judged gone) is another's now: nothing of this
            // run is kept.
            if (holdsClaim(folders.out, id)) {
                // Written into the work folder before finishRun, so that a finished run has its
                // outcome from the start.
                writeOutcome(folder, outcome);
                finished = finishRun(folders.out, id);
            }
        } catch (const EInOutError&) {
            heartbeat.setRun(0);
            // Asked before abandonRun gives the claim up. An error while the claim is still held
            // is a real one, such as a full disk, and is passed on; with the claim gone the run
            // merely counts as lost.
            const bool held = holdsClaim(folders.out, id);
            abandonRun(folders.out, id);
            if (held) throw;
        }
        heartbeat.setRun(0);
        if (!finished) {
            abandonRun(folders.out, id);
            ++tally.lost;
            continue;
        }
        journalFinished(folders.out, id);
        ++tally.ran;
        // Adds 1 for a failed outcome. Failed runs are part of ran, lost ones are not: 10 ran with
        // 2 failed means 8 good runs.
        tally.failed += !outcome.ok;
        if (afterRun) afterRun(*run, outcome);
    }
    return tally;
}
