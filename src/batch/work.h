#pragma once
// Carrying out a study's runs in this process. Each run has a program folder of its own (its claim folder,
// later runs/ID): the PRIVATE/, SPECIES/, NESTS/ and IMAGES/ folders of the program folder linked, the base
// experiment's file copied into EXP/NAME/. The run is what `orlix-run --seed S load NAME` does there, with
// the study's settings and its point's parameters over the file's, in one run; the world is reset after it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "batch/claims.h"
#include "batch/plan.h"
#include "batch/study.h"

// The folders of a study: the program folder its runs link to and the output folder.
struct TStudyFolders {
    std::string home;
    std::string out;
};

// The output folder of a study file without --out: the file's path without its extension.
std::string defaultOutFolder(const std::string& studyPath);

// Checks that the base experiment's file exists and that its species has every varied target: an
// EStudyError naming the study file and the line. The species is read in a temporary folder of its own,
// removed afterwards; the world is reset.
void checkStudyBase(const TStudy& study, const std::string& home);

// Makes the run's program folder in `folder` and runs it; a run that fails gives a failed outcome. Its
// seconds are those of the load and the cycles. `watch`, when given, is called once the experiment is loaded
// and after each cycle (a movie of the run); an exception it throws ends the run as failed.
TRunOutcome executeRun(const TStudy& study, uint64_t seed, const std::vector<TParameter>& parameters,
                       const std::string& home, const std::string& folder, const std::function<void()>& watch = {});

// A word for the shell: as it is when it holds only letters, digits and _-./=:,+@%, else in single quotes.
std::string shellWord(const std::string& word);

// The orlix-run command line (the program named by its full path, beside this one) that carries out the run in
// the program folder `folder` made for it.
std::string orlixRunCommand(const TStudy& study, const TPlannedRun& run, const std::vector<TParameter>& parameters,
                            const std::string& folder);
// The command line that repeats a run of the study alone: `orlix-batch repeat` (by its full path), which makes a
// program folder of its own for it, STUDY-run-ID in the folder where it is typed, and never writes into the
// study's output folder.
std::string repeatCommand(const TStudy& study, const TPlannedRun& run, const TStudyFolders& folders);

struct TWorkTally {
    int ran = 0;
    int failed = 0;
    int lost = 0;  // claims released while the run went on: their results dropped
};

// Claims, runs and finishes each of the runs in turn (those another worker has or had are passed over).
// `afterRun` is told of each run carried out.
TWorkTally workRuns(const TStudy& study, const TPlan& plan, const TStudyFolders& folders, const std::vector<int64_t>& ids,
                    bool retryFailed, const std::function<void(const TPlannedRun&, const TRunOutcome&)>& afterRun);
