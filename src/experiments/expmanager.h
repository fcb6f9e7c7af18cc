#pragma once
// TExpManager: experiments, their files and their runs. An experiment is a named series of runs of one
// species in one nest; its files live in the folder EXP/ + name of the program folder: seed.exp (the state
// every run starts from), "simul" + NNN + ".exp" (the latest snapshot of run NNN) and the data files of
// run NNN. The manager creates experiments from a species file and a nest file, loads experiment files,
// writes seed and snapshot files, prepares and writes the data files, serves the "Saving data" hook of the
// scheduler, detects the end of a run and starts the next one.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "text/filelock.h"
#include "text/strutils.h"
#include "text/system.h"

class TTextReader;
class TTextWriter;

// One save kind: whether its file is written, every how many cycles, and the file of the current run.
struct TSaveRec {
    bool enabled = false;
    int32_t interval = 0;
    std::string fileName;  // full path
};

// The save kinds, the k of saves[k].
constexpr int saveSnapshot = 1;     // "simul" + NNN + ".exp"
constexpr int saveDemography = 2;   // "demograp." + NNN
constexpr int savePositions = 3;    // "position." + NNN
constexpr int saveTasks = 4;        // "currTask." + NNN
constexpr int saveTaskFreq = 5;     // "taskfreq." + NNN
constexpr int saveHierarchy = 6;    // "hierarch." + NNN
constexpr int saveHistory = 7;      // "history." + NNN
constexpr int saveKindCount = 7;

// The name of the "Saving data" hook in the scheduler's table.
inline constexpr const char* savingHookName = "Saving data";
// The file of an experiment's folder that a process writing into the folder holds locked.
inline constexpr const char* lockFileName = "orlix.lock";

class TExpManager {
public:
    // The defaults: the snapshot every 5000 cycles, the data files off; name "(Name)", comment
    // "(Experiment Comment)", index 1, fileKind 3, runs until the last reproductive agent's death, in an
    // infinite series, each restart with a new index.
    TExpManager();

    std::array<TSaveRec, saveKindCount + 1> saves;  // saves[1 .. 7]; saves[0] is not used
    std::string expDir;                             // programDir + EXP/ + name, set by prepareFiles
    std::string name = "(Name)";
    std::string comment = "(Experiment Comment)";
    uint16_t index = 1;      // the run's number, the NNN of its file names
    uint8_t fileKind = 3;    // written after "manager": 2 in seed.exp, 3 otherwise
    int32_t duration = -1;   // cycles per run; -1: until the last reproductive agent's death
    int32_t repeat = -1;     // runs still to make, this one included; -1: without end
    bool incrementIndex = true;
    bool rewriteFiles = false;

    // True once a run has ended and repeatOrStop started no other: the series is over (the simulation
    // may go on running). Cleared when an experiment is created or loaded.
    bool seriesOver = false;

    // --- whole experiment files and their sections ---
    // Writes saves[1].fileName from scratch, through a temporary file renamed over it.
    void fileOutExperiment();
    // Reads saves[1].fileName: nest, globals (a new simulation), display, manager, species, agents.
    void fileInExperiment();
    void fileOutGlobals(TTextWriter& file) const;
    void fileOutDemography(TTextWriter& file) const;
    void fileOutDisplay(TTextWriter& file) const;
    void fileOutManager(TTextWriter& file) const;
    void fileOutSpecies(TTextWriter& file) const;
    void fileOutNest(TTextWriter& file, bool withHeader) const;
    // The "global" record; with `createSimulation`, first a new simulation with its sources and
    // neighbourhoods. A file without the record is an EInOutError.
    void fileInGlobals(TTextReader& file, bool createSimulation);
    // The "display" record (an EInOutError when missing).
    void fileInDisplay(TTextReader& file);
    // The "manager" record, read on from the current position; nothing changes when the file has none.
    void fileInManager(TTextReader& file);
    void fileInSpecies(TTextReader& file);
    // The agent records between "//Begin agents" and "//End agents".
    void fileInAgents(TTextReader& file);
    void fileInNest(TTextReader& file);
    void reloadNest(TTextReader& file);

    // --- what the launcher asks of a file before loading it (each rewinds the file first) ---
    std::string peekSpeciesName(TTextReader& file);
    // "Worker(TMovingAgent)" for each class record, in file order.
    TStringList peekClasses(TTextReader& file);
    // The tokens of the demography record: type, count, type, count, ... (an EInOutError when missing).
    TStringList peekDemography(TTextReader& file);
    // The "time" of the global record, also stored in cycleCount (an EInOutError when missing).
    int32_t peekTime(TTextReader& file);

    // --- experiments and runs ---
    // A new simulation of the species' class "Simulation" on nestCodes, with the "Saving data" hook.
    void createSimulation();
    // Species (kernel classes and the species file), nest, simulation, sources and neighbourhoods of a
    // new experiment. The first agents are placed afterwards; then prepareFiles, writeSeed, supplyFood.
    void createExperiment(const std::string& speciesPath, const std::string& nestPath);
    // Loads EXP/name/fileName with the settings as they stand (only index and fileKind come from the
    // file), prepares the run's files, and adds the first food when the file is at cycle 0. Names that
    // would lead out of the experiment's folder are refused.
    void loadExperiment(const std::string& experimentName, const std::string& fileName);
    // Creates the folder, takes its lock, sets the file names of the current run and writes the missing
    // headers (all of them with rewriteFiles).
    void prepareFiles();
    // Takes the lock of the experiment's folder when the folder exists (prepareFiles takes it when it makes
    // the folder), and keeps it until another experiment's is taken or the manager goes; nothing is done when
    // it is held already. A second process is refused with an EInOutError naming the experiment and the
    // process that holds it, before it touches anything. Taking it removes the temporary files that writers
    // killed on their way left in the folder.
    void holdExperiment(const std::string& experimentName);
    // Refuses (an EInOutError naming the experiment) a series under "until the last reproductive agent's
    // death" whose starting state, the world as it stands, holds no reproductive agent: each of its runs
    // would end at its first saving and the next would start at once.
    void checkSeriesStart() const;
    // The start of a created experiment, once its first agents are placed: checkSeriesStart, prepareFiles,
    // writeSeed and the first food.
    void startCreatedExperiment();
    void writeSeed();
    void writeSnapshot();
    // Registers "Saving data" with the largest period that divides every interval to serve (never above
    // the smallest) and makes historyHook log to this manager. Intervals and a duration below 1 are left
    // out, and said once.
    void registerSavingHook();
    // The hook's action: the files that are due, then the end of the run.
    void savingHook();
    bool endReached() const;
    void repeatOrStop();
    // The next run, from seed.exp, with the nest's sources put back. A run that would end at its first saving
    // (a seed without a reproductive agent, or at or past the duration) ends the series instead of
    // restarting it without end.
    void restart();
    // Whether the end of the run holds in the world as it stands, before any cycle has run.
    bool endsAtOnce() const;
    // Whether simul001.exp exists in the experiment's folder.
    bool hasRunFiles(const std::string& experimentName) const;
    // Deletes the files of the experiment's folder (all but seed.exp with `keepSeed`), holding its lock.
    void deleteFormerFiles(const std::string& experimentName, bool keepSeed = false);
    // The questions before an existing experiment is created again: whether to overwrite it and, when it
    // has run files, whether to delete them (they are deleted on Yes). False on either No.
    bool confirmRecreation(const std::string& experimentName);

    // --- the data files (datafiles.cpp) ---
    // Creates saves[k].fileName with its header lines.
    void writeHeader(int kind) const;
    void writeDemographyLine() const;
    void writePositionsLine() const;
    void writeTaskLines() const;
    void writeTaskFrequencies() const;
    // "At T cycles: text" in the history file, when it is enabled.
    void logHistory(const std::string& text) const;

    // The period "Saving data" gets from the settings as they stand.
    int32_t savingPeriod() const;
    // The folder of an experiment: programDir + EXP/ + name (names leading elsewhere are refused).
    static std::string experimentFolder(const std::string& experimentName);

    // The simulation window's preparation of its nest picture, run when the agents of an experiment file are
    // about to be read (it switches the display on); none without a window.
    std::function<void()> preparePicture;
    // Run when the agents of an experiment file have been read (at a load, and at each restart from the seed),
    // before the run's files are prepared: the place to change the starting state (parameters of a study).
    std::function<void()> agentsRead;

private:
    // What the launcher sets: kept across the load of a file.
    struct TSettings {
        std::string name;
        std::string comment;
        std::array<std::pair<bool, int32_t>, saveKindCount + 1> saves;
        bool incrementIndex;
        int32_t duration;
        int32_t repeat;
    };
    TSettings settings() const;
    void applySettings(const TSettings& kept);
    void writeDue(int kind);
    void writeHeaderLines(TTextWriter& file, int kind) const;
    // Moves the lines of the data file of kind k that were written past cycleCount (by a part of the run
    // that its snapshot does not hold) to the end of the side file, so that the run goes on with one history.
    void setAsideLinesPast(int kind, const std::string& sidePath) const;
    void appendLines(int kind, const TStringList& lines) const;
    void reportUnservedSettings();
    uint32_t reported = 0;  // the settings below 1 already said (bit k for kind k, bit 0 for the duration)
    std::shared_ptr<TFileLock> lock;  // of the experiment folder written into
    // The names of the run files in the experiment's folder: each restart names its files without reading the
    // folder again, however many files it holds.
    TFolderNames runFolder;
};

// The record text of a name and of a comment in the manager record, and back. A comment's blanks are
// written "%"; bytes that would break the one-line record (control characters, line breaks, bytes above
// 126, braces, brackets that do not balance) and "`" itself are written "`" + two hexadecimal digits, in
// names and comments alike (a name's blanks too); an empty text is written "`", and a text spelled like a
// key of the record has its first letter escaped. Texts without such characters are written unchanged.
std::string encodeRecordName(const std::string& text);
std::string decodeRecordName(const std::string& token);
std::string encodeRecordComment(const std::string& text);
std::string decodeRecordComment(const std::string& token);
