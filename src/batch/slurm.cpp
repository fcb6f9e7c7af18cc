/*
 * Turns the runs of a study that are still to do into a Slurm job array and a follow-up job, and
 * asks the cluster's own commands for the figures that size them. writeSlurmScript gathers the
 * pending runs, settles how many go into one chunk, and writes one line of run numbers per array
 * task next to a script whose tasks each pick their line by task number. writeSlurmCollectScript
 * writes the job that gathers the tables, and submitSlurmScript hands either script to sbatch.
 * scontrol, sinfo and sbatch are run through commandOutput, and the parsing of the first two's
 * text is kept apart from running them.
 */
#include "batch/slurm.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "batch/claims.h"
#include "batch/files.h"
#include "text/errors.h"

// POSIX leaves this declaration to the program. It is passed to the child, so that Slurm's
// commands see the same environment as this process.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// What a command prints on its standard output (its errors dropped); false when it cannot be started or fails.
bool commandOutput(std::vector<std::string> words, std::string& output) {
    // The child writes into pipe[1] as its standard output and this process reads pipe[0].
    int pipe[2];
    if (::pipe(pipe) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, pipe[0]);
    std::vector<char*> arguments;
    // posix_spawnp wants writable, null-terminated argument strings, which is why `words` is taken
    // by value: these pointers stay valid while it lives and is not changed.
    for (std::string& word : words) arguments.push_back(word.data());
    arguments.push_back(nullptr);
    pid_t child = 0;
    const int started = ::posix_spawnp(&child, arguments[0], &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    char buffer[4096];
    // Reading ends when no process holds the write end any more, so this process's own copy has to
    // be closed first, as above, or the loop would wait for ever. The pipe is emptied before the
    // wait for the child, since a child with more output than the pipe holds would otherwise
    // block.
    for (ssize_t n; started == 0 && (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) output.append(buffer, static_cast<std::size_t>(n));
    ::close(pipe[0]);
    int status = 0;
    if (started != 0) return false;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The #SBATCH lines of the options given for both jobs.
std::string sbatchLines(const TSlurmSettings& settings, const std::string& script) {
    std::string lines;
    if (!settings.partition.empty()) lines += "#SBATCH --partition=" + shellWord(settings.partition) + "\n";
    for (const std::string& option : settings.sbatchArguments) {
        // The option goes into the script unquoted, and a line break in it would end the #SBATCH
        // comment and leave the rest as a shell command.
        if (option.rfind("--", 0) != 0 || option.find_first_of("\r\n") != std::string::npos) {
            throw EInOutError(script, "the sbatch option \"" + option + "\" is not an option of one line (--NAME=VALUE)");
        }
        lines += "#SBATCH " + option + "\n";
    }
    return lines;
}

// The seconds one run takes: the mean of the finished runs, or the time of the first pending run carried out
// here. 0 when every run is done.
double secondsPerRun(const TStudy& study, const TPlan& plan, const TStudyFolders& folders, bool mayTime,
                     std::vector<int64_t>& pending) {
    double total = 0;
    int finished = 0;
    const TRunListing listing(folders.out);
    for (const TPlannedRun& run : plan.runs) {
        // Runs that are neither done, pending nor stale enter neither the mean nor the list.
        const TRunState state = listing.state(run.id);
        if (state == TRunState::done) {
            total += readOutcome(folders.out, run.id).seconds;
            ++finished;
        } else if (state == TRunState::pending || state == TRunState::stale) {
            pending.push_back(run.id);
        }
    }
    // Timing a run carries it out for real, so it happens only without any finished run and with
    // the caller's leave.
    if (finished > 0 || pending.empty() || !mayTime) return finished > 0 ? total / finished : 0;
    double timed = 0;
    workRuns(study, plan, folders, {pending.front()}, false,
             [&](const TPlannedRun&, const TRunOutcome& outcome) { timed = outcome.seconds; });
    // The timed run is no longer to do. If it was the only one, the list is now empty and
    // writeSlurmScript writes nothing.
    pending.erase(pending.begin());
    return timed;
}

}  // namespace

std::string writeSlurmScript(const TStudy& study, const TPlan& plan, const TStudyFolders& folders,
                             const TSlurmSettings& settings) {
    std::vector<int64_t> pending;
    const double perRun = secondsPerRun(study, plan, folders, settings.runsPerChunk == 0, pending);
    if (pending.empty()) return {};
    std::size_t perChunk = static_cast<std::size_t>(settings.runsPerChunk);
    if (perChunk == 0) {
        // With 600 seconds asked for and 7 seconds a run, a chunk gets 85 runs. Without a time per
        // run, all pending runs start as one chunk, which the next bound may shorten.
        perChunk = perRun > 0 ? static_cast<std::size_t>(settings.chunkSeconds / perRun) : pending.size();
        if (settings.leastTasks > 0) {
            const std::size_t least = static_cast<std::size_t>(settings.leastTasks);
            // The division rounds up: 1000 pending runs and 32 tasks allow at most 32 runs a
            // chunk.
            perChunk = std::min(perChunk, (pending.size() + least - 1) / least);
        }
    }
    // A run longer than chunkSeconds gives 0 above, and the loop below would then never advance.
    perChunk = std::max<std::size_t>(1, perChunk);
    // Task numbers from 1 to MaxArraySize - 1.
    const std::size_t mostTasks = static_cast<std::size_t>(std::max(1, settings.maxArraySize - 1));
    // This bound comes last because the cluster refuses a larger array, whatever was asked for:
    // 2500 runs with a MaxArraySize of 1001 need chunks of at least 3.
    perChunk = std::max(perChunk, (pending.size() + mostTasks - 1) / mostTasks);
    std::string chunks;
    std::size_t tasks = 0;
    for (std::size_t i = 0; i < pending.size(); i += perChunk) {
        for (std::size_t j = i; j < std::min(pending.size(), i + perChunk); ++j) {
            if (j > i) chunks += ' ';
            chunks += std::to_string(pending[j]);
        }
        chunks += "\n";
        ++tasks;
    }
    const std::string out = fs::absolute(folders.out).string();
    const std::string chunkFile = out + "/slurm-chunks.txt";
    // Held until the function returns, so that the chunk file and the script that reads it are
    // written under one lock.
    const TStudyLock lock(out);
    fs::create_directories(out + "/slurm-logs");
    writeFileAtomically(chunkFile, chunks);
    // The time limit: twice the chunk's work (as timed, else as asked for), and five minutes more.
    const double chunkWork = perRun > 0 ? perRun * static_cast<double>(perChunk) : settings.chunkSeconds;
    // For 85 runs of 7 seconds, 595 seconds doubled make 20 minutes when rounded up, and the limit
    // is 25.
    const long minutes = static_cast<long>(std::ceil(2 * chunkWork / 60)) + 5;
    std::string script = "#!/bin/bash\n";
    script += "#SBATCH --job-name=" + shellWord("orlix-" + study.name) + "\n";
    script += "#SBATCH --array=1-" + std::to_string(tasks) + "\n";
    script += "#SBATCH --ntasks=1\n#SBATCH --cpus-per-task=1\n";
    script += "#SBATCH --time=" + std::to_string(minutes) + "\n";
    script += "#SBATCH --output=" + shellWord(out + "/slurm-logs/%A_%a.out") + "\n";
    // sbatch stops looking for #SBATCH lines at the first command, so these must stand before the
    // `set` line.
    script += sbatchLines(settings, out + "/slurm.sh");
    script += "# " + std::to_string(pending.size()) + " runs in " + std::to_string(tasks) + " chunks of up to " +
              std::to_string(perChunk) + " runs (about " + std::to_string(static_cast<long>(std::lround(perRun * 1000))) +
              " ms each)\n";
    script += "set -euo pipefail\n";
    // sed prints the line whose number is the task's, which is why tasks count from 1. `$runs` is
    // left unquoted below so that the shell splits it into separate run numbers.
    script += "runs=$(sed -n \"${SLURM_ARRAY_TASK_ID}p\" " + shellWord(chunkFile) + ")\n";
    script += "exec " + shellWord(settings.program) + " work " + shellWord(settings.studyPath) + " --home " +
              shellWord(fs::absolute(folders.home).string()) + " --out " + shellWord(out) + " --quiet --runs $runs\n";
    const std::string path = out + "/slurm.sh";
    writeFileAtomically(path, script, 0755);
    return path;
}

int maxArraySizeOf(const std::string& configuration) {
    std::istringstream lines(configuration);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string key;
        std::string equals;
        int value = 0;
        // Lines whose third word is not a whole number fail the extraction and are passed over.
        if (words >> key >> equals >> value && key == "MaxArraySize" && equals == "=" && value > 0) return value;
    }
    return 0;
}

int clusterMaxArraySize() {
    std::string output;
    const int size = commandOutput({"scontrol", "show", "config"}, output) ? maxArraySizeOf(output) : 0;
    return size > 0 ? size : 1001;
}

int idleCpusOf(const std::string& text) {
    // "A/I/O/T": allocated, idle, other and total CPUs.
    std::istringstream in(text);
    long allocated = 0;
    long idle = -1;
    char slash = 0;
    // "12/4/0/16" gives 4. The cap of 1048576 keeps the conversion to int in range.
    if (in >> allocated >> slash && slash == '/' && in >> idle && idle > 0) return static_cast<int>(std::min(idle, 1L << 20));
    return 0;
}

int clusterIdleCpus() {
    std::string output;
    return commandOutput({"sinfo", "-h", "-o", "%C"}, output) ? idleCpusOf(output) : 0;
}

std::string writeSlurmCollectScript(const TStudy& study, const TStudyFolders& folders, const TSlurmSettings& settings) {
    const std::string out = fs::absolute(folders.out).string();
    const std::string path = out + "/slurm-collect.sh";
    std::string script = "#!/bin/bash\n";
    script += "#SBATCH --job-name=" + shellWord("orlix-" + study.name + "-collect") + "\n";
    script += "#SBATCH --ntasks=1\n#SBATCH --cpus-per-task=1\n#SBATCH --time=60\n";
    script += "#SBATCH --output=" + shellWord(out + "/slurm-logs/collect_%j.out") + "\n";
    script += sbatchLines(settings, path);
    script += "exec " + shellWord(settings.program) + " collect " + shellWord(settings.studyPath) + " --home " +
              shellWord(fs::absolute(folders.home).string()) + " --out " + shellWord(out) + "\n";
    fs::create_directories(out + "/slurm-logs");
    writeFileAtomically(path, script, 0755);
    return path;
}

std::string submitSlurmScript(const std::string& script, const std::vector<std::string>& options) {
    std::vector<std::string> words = {"sbatch", "--parsable"};
    // Options must come before the script, since sbatch passes whatever follows it on to the
    // script.
    words.insert(words.end(), options.begin(), options.end());
    words.push_back(script);
    std::string output;
    if (!commandOutput(words, output)) {
        throw EInOutError(script, "sbatch did not take the script (is Slurm installed and the cluster up?)");
    }
    // sbatch may print the cluster's name after the number: "1234;west" gives "1234".
    return output.substr(0, output.find_first_of(";\n"));
}
