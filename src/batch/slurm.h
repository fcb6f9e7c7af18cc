#pragma once
// A study on a Slurm cluster: a job array whose every task calls `orlix-batch work` on a chunk of the runs not
// done yet. Slurm starts only a few tasks a second, so each chunk carries about `chunkSeconds` of work: as
// many runs as the runs finished so far took on average (when none is finished, the first pending run is
// carried out here to time it), unless `runsPerChunk` says how many. A cluster takes arrays of fewer tasks
// than its MaxArraySize (1001 unless its configuration says otherwise): more chunks than that are packed into
// as many longer chunks as it takes. So that the cluster's cores all take part, chunks are also made shorter
// until the array has at least `leastTasks` of them (the cluster's idle CPUs, as sinfo counts them, or 32 when
// it cannot say), unless `runsPerChunk` is given. A second job, which starts once the array has ended, collects
// the tables.

#include <string>
#include <vector>

#include "batch/plan.h"
#include "batch/study.h"
#include "batch/work.h"

struct TSlurmSettings {
    int chunkSeconds = 600;
    int runsPerChunk = 0;   // 0: from chunkSeconds
    std::string partition;  // none: the cluster's default
    std::string program;    // orlix-batch, with its full path
    std::string studyPath;  // the study file, with its full path
    int maxArraySize = 1001;  // the cluster's MaxArraySize: the array's task numbers stay below it
    int leastTasks = 0;       // the array's tasks at least, where the runs allow (0: no such bound)
    // Options of sbatch for both jobs ("--account=X", "--qos=Y", "--mem=2G", ...), each written as an #SBATCH
    // line of the scripts: an option starts with "--" and holds no line break (an EInOutError otherwise).
    std::vector<std::string> sbatchArguments;
};

// The number of idle CPUs of the cluster, as `sinfo -h -o %C` gives them ("allocated/idle/other/total"); 0 when
// it cannot say.
int clusterIdleCpus();
// The number of idle CPUs of sinfo's "%C" text; 0 when it gives none.
int idleCpusOf(const std::string& text);
// The array's tasks at least when the cluster cannot say how many of its CPUs are idle.
constexpr int defaultLeastTasks = 32;

// The MaxArraySize of `scontrol show config`'s text; 0 when it gives none.
int maxArraySizeOf(const std::string& configuration);
// The cluster's MaxArraySize, as `scontrol show config` gives it, or Slurm's default 1001 when it cannot say.
int clusterMaxArraySize();

// Writes OUT/slurm.sh and OUT/slurm-chunks.txt (one line of run numbers per array task); the script's path.
// An empty text when every run is done.
std::string writeSlurmScript(const TStudy& study, const TPlan& plan, const TStudyFolders& folders,
                             const TSlurmSettings& settings);
// Writes OUT/slurm-collect.sh, which collects the study's tables; its path.
std::string writeSlurmCollectScript(const TStudy& study, const TStudyFolders& folders, const TSlurmSettings& settings);
// sbatch --parsable [OPTION...] SCRIPT; the job's number. An EInOutError when sbatch fails.
std::string submitSlurmScript(const std::string& script, const std::vector<std::string>& options = {});
