#pragma once
// A study: many runs of one experiment, over parameter values (its points) and replicates. Its file uses the
// record syntax, with comment lines starting with "/":
//
//   study forage {experiment demo file seed.exp replicates 10 seed 7 duration 12000}
//   vary Worker.foodLevel.increment {values -0.002 -0.004 -0.008}
//   vary Worker.feedme.threshold {from 6 to 14 step 4}
//   save demography 1000
//   design grid
//
// The study record names the experiment of the program folder and its file (default seed.exp); replicates
// (default 1), seed (default 0), duration N or until-extinction (default: the file's), max-cycles N (a cap on
// each run), crn true|false (default true: replicate r has the same seed at every point). "save KIND INTERVAL"
// (KIND global, demography, positions, tasks or taskfreq; INTERVAL a number of cycles or off) overrides the
// file's setting of that kind. The design is grid (default), lhs {samples N}, morris {trajectories R levels P},
// sobol {samples N} or points {file F.csv}: a table of points made by any tool, its header the targets (the
// study then has no vary lines), each row a point, the file named relative to the study file's folder.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "batch/studymeasures.h"
#include "experiments/parameters.h"
#include "text/errors.h"

// A study file that cannot be understood: the file, the line and why.
class EStudyError : public EInOutError {
public:
    using EInOutError::EInOutError;
};

struct TVary {
    TParameterTarget target;
    int line = 0;
    bool isRange = false;
    std::vector<float> values;  // the values listed, or those of the range with its step
    double from = 0;
    double to = 0;
    double step = 0;  // 0 when not given
};

enum class TDesignKind { grid,
                         lhs,
                         morris,
                         sobol,
                         points };

struct TSaveSetting {
    int kind = 0;          // the save kind, 1 to 5
    int32_t interval = 0;  // 0: off
};

struct TStudy {
    std::string path;  // the study file, as given
    int line = 0;  // of the study record
    std::string name;
    std::string experiment;
    std::string file = "seed.exp";
    int32_t replicates = 1;
    uint64_t seed = 0;
    bool crn = true;
    std::optional<int32_t> duration;  // -1: until the last reproductive agent's death
    int64_t maxCycles = -1;           // -1: no cap
    std::vector<TSaveSetting> saves;
    std::vector<TVary> varies;
    TDesignKind design = TDesignKind::grid;
    int32_t samples = 0;       // lhs; sobol: the base rows N
    int32_t trajectories = 0;  // morris
    int32_t levels = 0;        // morris
    std::string pointsFile;    // points: the table, as the design names it
    std::string pointsPath;    // points: the table as read (beside the study file, or the planned copy's)
    std::vector<std::vector<float>> points;  // points: its rows, one value per target (the vary entries)
    std::vector<TStudyMeasure> measures;     // the measure records (batch/studymeasures.h)
    int32_t measureEvery = 0;                // measures {every N}; 0: at the run's end only
    std::vector<TStopCondition> stops;       // the stop records
};

// The most runs a study may have: a study above it is refused as it is read.
constexpr uint64_t maxStudyRuns = 1000000;

// The runs of the study (points times replicates); UINT64_MAX for a count beyond it.
uint64_t studyRunCount(const TStudy& study);

// The planned copy of a points design's table, beside the planned copy of the study (OUT/study.planned), which
// reads it in place of the table the design names.
inline constexpr const char* plannedPointsName = "study.points";

// Reads a study from its text; `fileName` names it in the errors (EStudyError with the line).
TStudy parseStudy(const std::string& text, const std::string& fileName);
// Reads the study file.
TStudy readStudy(const std::string& path);

// Everything of the study that its finished runs depend on, except its replicates and the values of its
// varied targets, as one text: a plan can take a changed study only when this text is the same.
std::string studyFingerprint(const TStudy& study);

// A value as the tables and command lines write it: the shortest text that reads back as the same float.
std::string valueText(float value);
// The name of a save kind (1 to 5), as the study file and orlix-run's --save write it.
const char* saveKindName(int kind);
