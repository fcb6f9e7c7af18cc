#pragma once
// A study on a Slurm cluster: a job array whose every task calls `orlix-batch work` on a chunk of the runs not
// done yet. Slurm starts only a few tasks a second, so each chunk carries about `chunkSeconds` of work: as
// many runs as the runs finished so far took on average (when none is finished, the first pending run is
// carried out here to time it), unless `runsPerChunk` says how many. A cluster takes arrays of fewer tasks
// than its MaxArraySize (1001 unless its configuration says otherwise): more chunks than that are packed into
// as many longer chunks as it takes.

#include <string>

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
};

// The MaxArraySize of `scontrol show config`'s text; 0 when it gives none.
int maxArraySizeOf(const std::string& configuration);
// The cluster's MaxArraySize, as `scontrol show config` gives it, or Slurm's default 1001 when it cannot say.
int clusterMaxArraySize();

// Writes OUT/slurm.sh and OUT/slurm-chunks.txt (one line of run numbers per array task); the script's path.
// An empty text when every run is done.
std::string writeSlurmScript(const TStudy& study, const TPlan& plan, const TStudyFolders& folders,
                             const TSlurmSettings& settings);
// sbatch --parsable SCRIPT; the job's number. An EInOutError when sbatch fails.
std::string submitSlurmScript(const std::string& script);
