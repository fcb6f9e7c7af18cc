/*
 * Saves and loads whole experiments as text records and drives a series of runs over the global
 * species, simulation and scheduler. A world comes from createExperiment followed by
 * startCreatedExperiment, or from loadExperiment; both ways pass through prepareFiles, which locks
 * the folder and names the files of the current run. The scheduler then calls savingHook, which
 * writes what is due and, at a run's end, lets restart read seed.exp again for the next. The
 * snapshot entry of saves doubles as a parameter: its file name is what fileOutExperiment writes
 * and fileInExperiment reads.
 */
#include "experiments/expmanager.h"

#include <filesystem>
#include <limits>
#include <string>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

#include "display/displaymanager.h"
#include "experiments/datafiles.h"
#include "experiments/nestfile.h"
#include "experiments/startup.h"
#include "kernel/agent.h"
#include "kernel/events.h"
#include "kernel/nestcodes.h"
#include "kernel/place.h"
#include "kernel/scheduler.h"
#include "kernel/secondedition.h"
#include "kernel/simulation.h"
#include "kernel/species.h"
#include "text/errors.h"
#include "text/system.h"
#include "text/textfile.h"

namespace {

// The period of the hook when no interval and no duration can give one.
constexpr int32_t fallbackPeriod = 5000;
// The largest value that the 16-bit run index can hold; restart ends the series there, since
// counting on would wrap to 0.
constexpr int32_t largestIndex = 65535;

std::string toText(int64_t value) { return std::to_string(value); }

// The name under which a file of the program folder is reported.
std::string shownName(const std::string& path) {
    // Cuts the program folder off the front only: with programDir "/p/", "/p/EXP/a" is shown as
    // "EXP/a".
    if (!programDir.empty() && path.rfind(programDir, 0) == 0) return path.substr(programDir.size());
    return path;
}

// Reads lines until one whose keyword is `keyword`; a file without such a record is refused.
std::string findRecord(TTextReader& file, const std::string& keyword) {
    // The search goes forward from where the file stands, so callers rewind first unless the
    // record is known to lie ahead. Afterwards the file stands behind the line returned.
    std::string line;
    while (file.readLine(line)) {
        if (keywordOf(line) == keyword) return line;
    }
    throw EInOutError(file.name(), 0, "no \"" + keyword + "\" record");
}

// Whether a reproductive agent stands in the world, among the agents that live and those still to be admitted.
bool holdsReproductive() {
    // Agents still to be admitted count as well, because the callers ask right after a world is
    // made or loaded, before a cycle has run.
    for (const TAgentRefs* list : {&scheduler->activeAgents, &scheduler->newAgents}) {
        for (const TAgent* agent : *list) {
            if (agent != nullptr && agent->isReproductive()) return true;
        }
    }
    return false;
}

// Shows the progress window for the time of an operation, closing it also when the operation fails.
class TProgressShown {
public:
    explicit TProgressShown(const std::string& caption) {
        progress().setPosition(0);
        progress().show();
        progress().setCaption(caption);
    }
    ~TProgressShown() { progress().close(); }
    TProgressShown(const TProgressShown&) = delete;
    TProgressShown& operator=(const TProgressShown&) = delete;
};

// Puts a value back when the scope ends, whether the work in between succeeded or not.
template <class T>
class TRestore {
public:
    // Takes its copy of the value at construction, so it must be made before the value is changed,
    // and the target must outlive it.
    explicit TRestore(T& target) : target(target), saved(target) {}
    ~TRestore() { target = std::move(saved); }
    TRestore(const TRestore&) = delete;
    TRestore& operator=(const TRestore&) = delete;

private:
    T& target;
    T saved;
};

// --- the encoding of names and comments in the manager record ---

bool isOpener(unsigned char c) { return c == '(' || c == '['; }
bool isCloser(unsigned char c) { return c == ')' || c == ']'; }

// Brackets that do not balance would join the following tokens of the record to this one.
bool bracketsBalance(const std::string& text) {
    int depth = 0;
    for (unsigned char c : text) {
        if (isOpener(c)) ++depth;
        if (isCloser(c)) --depth;
    }
    return depth == 0;
}

std::string escaped(unsigned char c) {
    static const char digits[] = "0123456789ABCDEF";
    // Two upper-case hex digits follow the backquote: '{' is 7B and gives `7B. The parameter is
    // unsigned so that bytes from 128 up index the table with 8 to 15 and not with a negative
    // number.
    return std::string{'`', digits[c >> 4], digits[c & 15]};
}

// Makes a single token that recordBody's tokens and scanKeyValues can carry unharmed. Blanks
// become percent signs in comments and `20 in names: "a b" gives "a%b" or "a`20b".
std::string encodeText(const std::string& text, bool blankAsPercent) {
    if (text.empty()) return "`";  // an empty token would let the next key pass for the value
    const bool balanced = bracketsBalance(text);
    std::string out;
    for (unsigned char c : text) {
        if (c == ' ' && blankAsPercent) {
            out += '%';
        } else if (c <= ' ' || c >= 127 || c == '`' || c == '{' || c == '}' ||
                   (!balanced && (isOpener(c) || isCloser(c)))) {
            out += escaped(c);
        } else {
            out += static_cast<char>(c);
        }
    }
    // A value spelled like a key of the record would be taken for that key by the key/value scan.
    for (const char* key : {"index", "duration", "repeat", "name", "comment"}) {
        // Escaping the first letter is enough to break the likeness: "name" is written as "`6Eame"
        // and decodes back to "name".
        if (out == key) return escaped(static_cast<unsigned char>(out[0])) + out.substr(1);
    }
    return out;
}

// Gives -1 for a character that is no hex digit. Lower case is read too, though escaped writes
// upper case.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string decodeText(const std::string& token) {
    // The counterpart of the single backquote that encodeText writes for an empty text.
    if (token == "`") return {};
    std::string out;
    for (std::size_t i = 0; i < token.size(); ++i) {
        // A backquote without two hex digits behind it is kept as an ordinary character, so a
        // token such as "a`4" passes unchanged.
        if (token[i] == '`' && i + 2 < token.size() && hexValue(token[i + 1]) >= 0 && hexValue(token[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(token[i + 1]) * 16 + hexValue(token[i + 2]));
            i += 2;
        } else {
            out += token[i];
        }
    }
    return out;
}

}  // namespace

std::string encodeRecordName(const std::string& text) { return encodeText(text, false); }
std::string decodeRecordName(const std::string& token) { return decodeText(token); }
std::string encodeRecordComment(const std::string& text) { return encodeText(text, true); }
// The percent signs are turned into blanks before the escapes are decoded; the other way round, a
// percent sign produced by `25 would be lost as well.
std::string decodeRecordComment(const std::string& token) { return decodeText(replaceChar(token, '%', ' ')); }

// The entries are read as enabled, interval and file name. Only snapshots are on at first; the
// intervals of the others wait for their kind to be enabled. The kinds count from 1.
TExpManager::TExpManager() {
    saves[saveSnapshot] = {true, 5000, {}};
    saves[saveDemography] = {false, 1000, {}};
    saves[savePositions] = {false, 50, {}};
    saves[saveTasks] = {false, 50, {}};
    saves[saveTaskFreq] = {false, 5000, {}};
    saves[saveHierarchy] = {false, 1000, {}};
    saves[saveHistory] = {false, 1000, {}};
}

std::string TExpManager::experimentFolder(const std::string& experimentName) {
    // Checked before the name becomes part of a path, since deleteFormerFiles removes what lies in
    // the folder returned here.
    checkSafeName(experimentName, "experiment name");
    return resolvePath(programDir, "EXP/" + experimentName);
}

// --- whole files and sections ---

void TExpManager::fileOutExperiment() {
    TTextWriter file(saves[saveSnapshot].fileName, TTextWriter::Mode::atomic);
    writeHeaderLines(file, saveSnapshot);
    fileOutNest(file, false);
    fileOutGlobals(file);
    fileOutDemography(file);
    // The display record must come before the manager record: fileInExperiment reads the second by
    // going on from the first without a rewind.
    fileOutDisplay(file);
    fileOutManager(file);
    fileOutSpecies(file);
    file.writeLine("//Begin agents");
    // Agents waiting to be admitted and passive ones are saved too, or a reload would lose them.
    // Those without a place are not written by this loop.
    for (const TAgentRefs* list : {&scheduler->activeAgents, &scheduler->newAgents, &scheduler->passiveAgents}) {
        for (TAgent* agent : *list) {
            if (agent->place != nullptr) agent->writeRecord(file);
        }
    }
    file.writeLine("//End agents");
    writeEditionRecords(file);
    file.close();
}

namespace {

// A whole experiment file holds its demography record after the global record and ends with the line
// "//End agents"; a file cut anywhere lacks one or the other, and would load a part of its world (or, cut
// inside the species, none of it) without a word. It is refused before anything but the nest is read.
void refuseCutFile(TTextReader& file) {
    std::string line;
    bool demography = false;
    bool ended = false;
    while (file.readLine(line)) {
        if (!demography && keywordOf(line) == "agents") demography = true;
        // The end mark must be the whole line, exactly as fileOutExperiment writes it.
        if (line == "//End agents") ended = true;
    }
    if (!demography || !ended) {
        throw EInOutError(file.name(), std::string("is cut short: ") +
                                           (demography ? "its agents have no end mark (the line \"//End agents\")"
                                                       : "it has no demography record (\"agents demography\")") +
                                           "; the file is not complete and is not opened");
    }
    file.rewind();
}

}  // namespace

// The order matters: the simulation is built on the nest, and agents can be created only once the
// species holds their classes. The rewinds are needed because the searches for records run forward
// only. An exception leaves a world loaded in part.
void TExpManager::fileInExperiment() {
    TTextReader file = TTextReader::open(saves[saveSnapshot].fileName);
    progress().setCaption("Filing in nest...");
    fileInNest(file);
    refuseCutFile(file);
    progress().setPosition(10);
    progress().setCaption("Filing in global variables...");
    file.rewind();
    fileInGlobals(file, true);
    progress().setPosition(20);
    file.rewind();
    fileInDisplay(file);
    // No rewind here: the manager record is looked for behind the display record.
    fileInManager(file);
    progress().setCaption("Filing in species...");
    file.rewind();
    fileInSpecies(file);
    prepareMarks();
    progress().setPosition(30);
    progress().setCaption("Filing in agents...");
    if (preparePicture) preparePicture();
    file.rewind();
    fileInAgents(file);
    // The marks and the generator's state follow the agents, whose creation draws from the generator.
    file.rewind();
    readEditionRecords(file);
    progress().setPosition(40);
}

void TExpManager::fileOutGlobals(TTextWriter& file) const {
    // This index is the next lineage to give; the number of the run is the index of the manager
    // record.
    file.writeLine("global simulation {time " + toText(cycleCount) + " index " + toText(scheduler->nextLineage) + "}");
}

void TExpManager::fileOutDemography(TTextWriter& file) const {
    std::string line = "agents demography {";
    for (const std::string& entry : scheduler->countByType()) {
        // countByType gives "NAME=COUNT" entries, and the record holds them as pairs: "Worker=12"
        // becomes "Worker 12".
        line += textBefore(entry, "=") + " " + textAfter(entry, "=") + " ";
    }
    file.writeLine(line + "}");
}

void TExpManager::fileOutDisplay(TTextWriter& file) const { displayManager.writeSettings(file); }

void TExpManager::fileOutManager(TTextWriter& file) const {
    std::string line = "manager " + toText(fileKind) + " {index " + toText(index) + " " + "duration " + toText(duration) +
                       " repeat " + toText(repeat) + " " + "name " + encodeRecordName(name) + " " + "comment " +
                       encodeRecordComment(comment) + " ";
    for (int k = 1; k <= saveKindCount; ++k) {
        line += "save_" + toText(k) + " ";
        // A kind that is off is written as 0, so its interval is not kept in the file: reading it
        // back gives a disabled kind with interval 0.
        line += saves[k].enabled ? toText(saves[k].interval) + " " : std::string("0 ");
    }
    file.writeLine(line + "}");
}

void TExpManager::fileOutSpecies(TTextWriter& file) const { species->writeOn(file); }

void TExpManager::fileOutNest(TTextWriter& file, bool withHeader) const { ::fileOutNest(file, withHeader); }

void TExpManager::fileInGlobals(TTextReader& file, bool createNewSimulation) {
    // restart passes false: it keeps the simulation it has and only sets the clock and the lineage
    // back to those of the seed. With true the nest must have been read already.
    if (createNewSimulation) {
        createSimulation();
        simulation->installSources();
        simulation->buildNeighbourhoods();
    }
    const std::string line = findRecord(file, "global");
    const int recordLine = file.lineNumber();
    scanKeyValues(recordBody(line, file), [&](const std::string& key, const std::string& value) {
        if (key == "time") {
            const int32_t time = textToInt(value);
            // The cycle counter could not advance once: the next cycle would overflow it.
            if (time == std::numeric_limits<int32_t>::max()) {
                throw EInOutError(file.name(), recordLine, "time " + value + " leaves no cycle to run");
            }
            cycleCount = time;
        }
        if (key == "index") {
            const int32_t lineage = textToInt(value);
            // Each reproductive agent takes the next lineage and counts it on: the largest value overflows.
            if (lineage == std::numeric_limits<int32_t>::max()) {
                throw EInOutError(file.name(), recordLine, "index " + value + " leaves no lineage to give");
            }
            scheduler->nextLineage = lineage;
        }
    });
}

void TExpManager::fileInDisplay(TTextReader& file) {
    const std::string line = findRecord(file, "display");
    // The switch is the record's name, not a key of its body; a name other than "on" turns the
    // display off.
    displayManager.displayOn = recordName(line) == "on";
    displayManager.readSettings(recordBody(line, file));
}

void TExpManager::fileInManager(TTextReader& file) {
    std::string line;
    bool found = false;
    // Unlike the other records this one may be absent: the settings then stay as they are, without
    // an error.
    while (!found && !file.onlyBlanksRemain()) {
        file.readLine(line);
        found = keywordOf(line) == "manager";
    }
    if (!found || file.onlyBlanksRemain()) return;
    const int32_t kind = textToInt(recordName(line));
    // 2 marks a seed and 3 a snapshot, as writeSeed and writeSnapshot set them; other kinds leave
    // fileKind unchanged.
    if (kind == 2 || kind == 3) fileKind = static_cast<uint8_t>(kind);
    scanKeyValues(recordBody(line, file), [this](const std::string& key, const std::string& value) {
        if (key == "index") {
            const int32_t v = textToInt(value);
            // A value outside 0 to 65535 is passed over, because the cast would wrap it: 65536
            // would become run 0.
            if (v >= 0 && v <= largestIndex) index = static_cast<uint16_t>(v);
        } else if (key == "duration") {
            duration = textToInt(value);
        } else if (key == "repeat") {
            repeat = textToInt(value);
        } else if (key == "name") {
            name = decodeRecordName(value);
        } else if (key == "comment") {
            comment = decodeRecordComment(value);
        } else if (key.find("save") != std::string::npos) {
            // The number behind the underscore is the kind: "save_4" sets saves[4]. Numbers
            // outside the table are ignored.
            const int32_t k = textToInt(textAfter(key, "_"));
            if (k >= 1 && k <= saveKindCount) {
                // Only the text "0" switches a kind off. A negative interval leaves it enabled,
                // but savingHook skips it and reportUnservedSettings warns of it.
                saves[k].enabled = value != "0";
                saves[k].interval = textToInt(value);
            }
        }
    });
}

void TExpManager::fileInSpecies(TTextReader& file) { species->readFrom(file); }

// Adds the agents between the two marks to the present world; restart therefore clears the old
// agents first. Other records between the marks are passed over.
void TExpManager::fileInAgents(TTextReader& file) {
    std::string line;
    bool begun = false;
    while (!begun && !file.onlyBlanksRemain()) {
        file.readLine(line);
        begun = line == "//Begin agents";
    }
    while (begun && !file.onlyBlanksRemain()) {
        file.readLine(line);
        if (line == "//End agents") break;
        if (keywordOf(line) != "agent") continue;
        const std::string className = recordName(line);
        progress().setCaption("Filing in " + className + "...");
        TAgentPtr agent = species->createAgent(className, className == "Food" ? 20 : 0);
        if (!agent) {
            debugLog("Filing in agents: " + file.name() + " line " + toText(file.lineNumber()) +
                     ": no class \"" + className + "\" in the species; the record is skipped");
            // One unknown class costs only its own records; the rest of the file is still loaded.
            continue;
        }
        // readAgentRecord takes the ownership, so a plain pointer is kept to reach the agent
        // afterwards. It is used only when nothing was handed back; an agent handed back found no
        // home in the world and is discarded.
        TAgent* placed = agent.get();
        TAgentPtr unplaced = readAgentRecord(std::move(agent), recordBody(line, file), file, true);
        if (unplaced) {
            discardUnborn(std::move(unplaced));
        } else if (placed->place != nullptr) {
            placed->place->withdrawAgentStimuli(*placed);
            placed->place->emitAgentStimuli(*placed);
        }
    }
    // Runs after a restart as well as after a load, so that what the callback changes is applied
    // to the agents of each run.
    if (agentsRead) agentsRead();
}

void TExpManager::fileInNest(TTextReader& file) { ::fileInNest(file); }

void TExpManager::reloadNest(TTextReader& file) { ::reloadNest(file); }

// --- questions about a file ---

std::string TExpManager::peekSpeciesName(TTextReader& file) {
    file.rewind();
    std::string line;
    while (file.readLine(line)) {
        if (keywordOf(line) == "species") return recordName(line);
    }
    // A file without a species record gives an empty name, where findRecord would throw.
    return {};
}

TStringList TExpManager::peekClasses(TTextReader& file) {
    file.rewind();
    TStringList classes;
    std::string line;
    while (file.readLine(line)) {
        if (keywordOf(line) != "class") continue;
        const TStringList tokens = recordBody(line, file);
        std::string system;
        // The bound leaves room for the value behind the key, and the first "system" wins. A class
        // without one is listed with empty brackets, as "Worker()".
        for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
            if (tokens[i] == "system") {
                system = tokens[i + 1];
                break;
            }
        }
        classes.push_back(recordName(line) + "(" + system + ")");
    }
    return classes;
}

TStringList TExpManager::peekDemography(TTextReader& file) {
    file.rewind();
    const std::string line = findRecord(file, "agents");
    return recordBody(line, file);
}

int32_t TExpManager::peekTime(TTextReader& file) {
    file.rewind();
    const std::string line = findRecord(file, "global");
    const TStringList tokens = recordBody(line, file);
    // Takes the second token without looking at its key, relying on fileOutGlobals writing the
    // time first: "time 500 index 3" gives 500. It also sets the global cycle counter, so this is
    // no mere question while a world is running.
    cycleCount = tokens.size() >= 2 ? textToInt(tokens[1]) : 0;
    return cycleCount;
}

// --- experiments and runs ---

void TExpManager::createSimulation() {
    // Destroyed before the new one is built: the assignment alone would construct the second
    // simulation while the first still existed.
    simulation.reset();
    simulation = std::make_unique<TSimulation>(species->classes.atKey("Simulation"), nestCodes);
    // The hook's period is fixed here from the settings of this moment. During a load this comes
    // before the file's manager record is read, so the settings that the caller made before
    // loadExperiment are the ones that count.
    registerSavingHook();
}

// Builds a world without files; startCreatedExperiment must follow before anything can be saved.
// The order is that of a load: species, nest, simulation, sources, neighbourhoods, marks.
void TExpManager::createExperiment(const std::string& speciesPath, const std::string& nestPath) {
    TProgressShown shown("Creating Species...");
    seriesOver = false;
    // Warnings about unusable settings may appear again for the new experiment.
    reported = 0;
    // The new experiment has no files until prepareFiles makes them: nothing may still name those of the
    // experiment run before, where a save would write the new world.
    expDir.clear();
    for (TSaveRec& save : saves) save.fileName.clear();
    runFolder.forget();
    // The world of an earlier experiment goes before the classes its agents refer to.
    simulation.reset();
    if (species) species->reset();
    else species = std::make_unique<TSpecies>();
    {
        TTextReader file = TTextReader::open(speciesPath);
        fileInSpecies(file);
    }
    progress().setPosition(20);
    progress().setCaption("Creating Nest...");
    {
        TTextReader file = TTextReader::open(nestPath);
        fileInNest(file);
    }
    progress().setPosition(30);
    createSimulation();
    simulation->installSources();
    progress().setPosition(50);
    progress().setCaption("Initializing environment...");
    simulation->buildNeighbourhoods();
    prepareMarks();
    progress().setPosition(100);
}

void TExpManager::loadExperiment(const std::string& experimentName, const std::string& fileName) {
    const std::string folder = experimentFolder(experimentName);
    checkSafeName(fileName, "experiment file name");
    // Locks the folder of name, where this run will write, which may differ from the experiment
    // read. Done before the old world is dropped, so that a refusal leaves it as it was.
    holdExperiment(name);
    TProgressShown shown("Loading Experiment " + experimentName + "...");
    seriesOver = false;
    reported = 0;
    runFolder.forget();
    // The loaded file brings its own species: the world of the experiment before goes first, then the
    // classes, pictures and tables it was made of, so that none of them survive into the loaded one.
    simulation.reset();
    if (species) species->reset();
    else species = std::make_unique<TSpecies>();
    {
        // The run keeps the settings as they were set; only index and fileKind come from the file.
        const TSettings kept = settings();
        // fileInExperiment reads from this name. prepareFiles later points it to the run's own
        // snapshot file, when snapshots are enabled.
        saves[saveSnapshot].fileName = resolvePath(folder + "/", fileName);
        try {
            fileInExperiment();
        } catch (...) {
            // The file's manager record may already have replaced the settings when the load
            // fails, so they are put back on this path too.
            applySettings(kept);
            throw;
        }
        applySettings(kept);
    }
    // Only a start from the seed is checked; another file of the experiment is loaded whatever
    // agents it holds.
    if (sameText(fileName, "seed.exp")) checkSeriesStart();
    progress().setPosition(60);
    prepareFiles();
    // A seed is written before the first food is supplied, so a world at cycle 0 still needs it;
    // one saved later goes on with what it has.
    if (cycleCount == 0) simulation->supplyFood();
}

void TExpManager::prepareFiles() {
    const std::string folderPath = experimentFolder(name);
    std::error_code failure;
    std::filesystem::create_directories(folderPath, failure);
    if (failure || !directoryExists(folderPath)) {
        throw EInOutError(shownName(folderPath), "cannot create the folder: " + failure.message());
    }
    // Comes after the folder is made, since holdExperiment takes no lock where there is no folder.
    holdExperiment(name);
    expDir = folderPath;
    const std::string folder = expDir + "/";
    // Run 7 gets the files "simul007.exp", "demograp.007" and so on.
    const std::string nnn = intToPadded(index, 3);
    if (saves[saveSnapshot].enabled) {
        saves[saveSnapshot].fileName = runFolder.resolve(folder, "simul" + nnn + ".exp");
        // An existing snapshot is left alone when a run is continued; restart sets rewriteFiles to
        // replace it. A new one is written at once, with the world as it stands now.
        if (rewriteFiles || !fileExists(saves[saveSnapshot].fileName)) writeSnapshot();
    }
    for (int k = saveDemography; k <= saveKindCount; ++k) {
        if (!saves[k].enabled) continue;
        saves[k].fileName = runFolder.resolve(folder, dataFileBaseName(k) + nnn);
        if (rewriteFiles || !fileExists(saves[k].fileName)) {
            writeHeader(k);
        } else {
            // The data file is continued, so lines of cycles past the present one must go first.
            // With a world at cycle 5000 and a file that runs to 8000, those after 5000 would
            // otherwise be followed by the same cycles again.
            setAsideLinesPast(k, runFolder.resolve(folder, dataFileBaseName(k) + nnn + ".discarded"));
        }
    }
}

void TExpManager::holdExperiment(const std::string& experimentName) {
    const std::string folder = experimentFolder(experimentName);
    const std::string path = folder + "/" + lockFileName;
    // Nothing to do when the lock is already ours, or when the folder does not exist yet;
    // prepareFiles calls again once it has made it.
    if ((lock && lock->path() == path) || !directoryExists(folder)) return;
    pid_t holder = 0;
    std::shared_ptr<TFileLock> taken = TFileLock::tryAcquire(path, holder);
    if (!taken) {
        // The holder stays 0 when its process number could not be learned.
        throw EInOutError(shownName(folder), "the experiment " + experimentName + " is in use by " +
                                                 (holder > 0 ? "process " + toText(holder) : "another process") +
                                                 "; nothing was done");
    }
    // The former lock is let go only here, once the new one is held, so a refusal above leaves the
    // manager with the lock it had.
    lock = std::move(taken);
    // No other process writes here now: a temporary file is what a writer killed on its way left behind.
    std::error_code failure;
    for (std::filesystem::directory_iterator entry(folder, failure), end; !failure && entry != end;
         entry.increment(failure)) {
        // Failing to remove a leftover is ignored, and an error in listing ends the clearing
        // quietly: neither prevents the run.
        std::error_code ignored;
        if (isTemporaryFileName(entry->path().filename().string())) std::filesystem::remove(entry->path(), ignored);
    }
}

void TExpManager::checkSeriesStart() const {
    // A duration of -1 means that the run lasts until the last reproductive agent dies. Both
    // callers ask before prepareFiles, so a refused start creates no files.
    if (duration != -1 || holdsReproductive()) return;
    throw EInOutError(shownName(experimentFolder(name)),
                      "the experiment " + name + " holds no reproductive agent: a series that lasts until the last "
                      "reproductive agent's death would end each run at once; place a reproductive agent or give "
                      "the runs a duration");
}

void TExpManager::startCreatedExperiment() {
    checkSeriesStart();
    prepareFiles();
    // The seed is written before the food is supplied, because loading it at cycle 0 supplies the
    // food itself.
    writeSeed();
    simulation->supplyFood();
}

void TExpManager::writeSeed() {
    if (expDir.empty()) throw EInOutError("EXP/" + name + "/seed.exp", "the experiment's folder is not prepared");
    // The file name and the kind are put back even if the writing fails. The index is not: it
    // stays 1, the first run of the series.
    TRestore<std::string> keptFile(saves[saveSnapshot].fileName);
    saves[saveSnapshot].fileName = runFolder.resolve(expDir + "/", "seed.exp");
    index = 1;
    TRestore<uint8_t> keptKind(fileKind);
    // Goes into the manager record as "manager 2", which marks the file as a seed.
    fileKind = 2;
    fileOutExperiment();
}

void TExpManager::writeSnapshot() {
    fileKind = 3;
    fileOutExperiment();
}

// Finds the longest period that meets every usable interval and the duration. With snapshots every
// 5000 cycles, positions every 50 and a duration of 120, the search starts at 50 and comes down to
// 10, the first number that divides them all.
int32_t TExpManager::savingPeriod() const {
    // Only intervals and a duration of 1 or more take part: the others could only divide by zero.
    auto served = [this](int k) { return saves[k].enabled && saves[k].interval >= 1; };
    const bool timed = duration != -1 && duration >= 1;
    int32_t p = 0;
    auto consider = [&p](int32_t value) {
        if (p == 0 || value < p) p = value;
    };
    // The snapshot's interval bounds the period even when snapshots are off. At 30, with only a
    // demography every 1000 in use, the search starts at 30 and ends at 25.
    if (saves[saveSnapshot].interval >= 1) consider(saves[saveSnapshot].interval);
    for (int k = 1; k <= saveKindCount; ++k) {
        if (served(k)) consider(saves[k].interval);
    }
    if (timed) consider(duration);
    if (p == 0) return fallbackPeriod;
    auto dividesAll = [&](int32_t n) {
        for (int k = 1; k <= saveKindCount; ++k) {
            if (served(k) && saves[k].interval % n != 0) return false;
        }
        return !timed || duration % n == 0;
    };
    // p is 1 or more here, and 1 divides everything, so the search always ends.
    int32_t n = p;
    while (!dividesAll(n)) --n;
    return n;
}

void TExpManager::reportUnservedSettings() {
    static const char* const kindNames[] = {"", "snapshot", "demography", "positions", "tasks",
                                            "task frequency", "hierarchy", "history"};
    auto say = [this](uint32_t bit, const std::string& message) {
        // Each message has a bit of its own, bit k for kind k and bit 0 for the duration. As
        // restart registers the hook again, the same warning would otherwise come with every run.
        if ((reported & bit) != 0) return;
        reported |= bit;
        debugLog(message);
        showWarning(message);
    };
    for (int k = 1; k <= saveKindCount; ++k) {
        if (saves[k].enabled && saves[k].interval < 1) {
            say(1u << k, "Saving data: the " + std::string(kindNames[k]) + " interval " + toText(saves[k].interval) +
                             " is below 1 cycle; that file is not written");
        }
    }
    if (duration != -1 && duration < 1) {
        say(1u, "Saving data: the duration " + toText(duration) +
                    " is below 1 cycle; it is left out of the saving period and every run ends at its first saving");
    }
}

void TExpManager::registerSavingHook() {
    // Both hooks hold a pointer to this manager, which must therefore live as long as they can be
    // called.
    scheduler->registerHook(savingPeriod(), savingHookName, [this] { savingHook(); });
    historyHook = [this](const std::string& text) { logHistory(text); };
    reportUnservedSettings();
}

void TExpManager::writeDue(int kind) {
    switch (kind) {
        case saveSnapshot: writeSnapshot(); break;
        case saveDemography: writeDemographyLine(); break;
        case savePositions: writePositionsLine(); break;
        case saveTasks: writeTaskLines(); break;
        case saveTaskFreq: writeTaskFrequencies(); break;
        // Hierarchy and history have no periodic write: history lines come through historyHook,
        // and prepareFiles writes the header of either file.
        default: break;
    }
}

void TExpManager::savingHook() {
    for (int k = 1; k <= saveKindCount; ++k) {
        // The hook comes more often than most files are due, hence the test: at a period of 10,
        // positions with interval 50 are written at 50, 100 and so on.
        if (saves[k].enabled && saves[k].interval >= 1 && cycleCount % saves[k].interval == 0) writeDue(k);
    }
    // Comes after the writes, so that the last cycle is saved before restart clears the world. The
    // end is looked for only here: an extinction is noticed at the next call of the hook, up to a
    // whole period later.
    if (endReached()) repeatOrStop();
}

bool TExpManager::endsAtOnce() const {
    if (duration != -1) return cycleCount >= duration;
    // Looks at the agents not yet admitted too, unlike endReached: right after a restart the
    // seed's agents may still be waiting.
    return !holdsReproductive();
}

bool TExpManager::endReached() const {
    if (duration != -1) return cycleCount >= duration;
    return !scheduler->hasReproductive();
}

void TExpManager::repeatOrStop() {
    // -1 repeats without end. Otherwise repeat counts the runs left, the present one included:
    // from 3 it goes to 2 and to 1 with a restart each time, and at 0 the series is over.
    if (repeat == -1) {
        restart();
    } else if (repeat > 0) {
        --repeat;
        if (repeat > 0) restart();
        else seriesOver = true;
    } else {
        seriesOver = true;
    }
}

void TExpManager::restart() {
    // Without incrementIndex the run number stays, and the next run replaces the files of the one
    // just ended.
    if (incrementIndex) {
        if (index == largestIndex) {
            const std::string message = "The experiment " + name + " has reached run " + toText(largestIndex) +
                                        ", the last run number: the series ends here";
            debugLog(message);
            simulationEvents().logEvent(message);
            showWarning(message);
            repeat = 0;
            seriesOver = true;
            return;
        }
        ++index;
    }
    // The simulation, the nest and the species stay; only what belongs to a single run is made
    // anew.
    simulation->clearAgents();
    // The sources belong to the nest, not to the agents: they come back, and emit at once since the places
    // are ready, so that every run feels the nest as the first one did.
    simulation->installSources();
    {
        TTextReader file = TTextReader::open(runFolder.resolve(expDir + "/", "seed.exp"));
        // Of the seed only the global record and the agents are read. Its manager record would put
        // back the old run number and settings.
        fileInGlobals(file, false);
        fileInAgents(file);
    }
    // Files that an earlier series left under this run number are replaced, not continued. The
    // flag is cleared on failure too, or a later load would overwrite files that it should go on
    // with.
    rewriteFiles = true;
    try {
        prepareFiles();
    } catch (...) {
        rewriteFiles = false;
        throw;
    }
    rewriteFiles = false;
    registerSavingHook();
    // A seed saved at cycle 1000 with a duration of 1000, for example, would end again at the
    // first saving, and an endless series would fill the folder with empty runs.
    if (endsAtOnce()) {
        const std::string message =
            "The experiment " + name + " stops its series: run " + intToPadded(index, 3) + " would end at once, " +
            (duration == -1 ? std::string("its starting state holds no reproductive agent")
                            : "its starting state is at cycle " + toText(cycleCount) + ", not before the duration " +
                                  toText(duration));
        debugLog(message);
        simulationEvents().logEvent(message);
        showWarning(message);
        repeat = 0;
        seriesOver = true;
    }
}

// Holds what the user sets. The file names, the run index and fileKind are left out, since
// loadExperiment takes those from elsewhere.
TExpManager::TSettings TExpManager::settings() const {
    TSettings kept{name, comment, {}, incrementIndex, duration, repeat};
    for (int k = 1; k <= saveKindCount; ++k) kept.saves[k] = {saves[k].enabled, saves[k].interval};
    return kept;
}

void TExpManager::applySettings(const TSettings& kept) {
    name = kept.name;
    comment = kept.comment;
    // Assigns the pair to the enabled flag and the interval; the entry's file name is not touched,
    // so the name of the file loaded survives.
    for (int k = 1; k <= saveKindCount; ++k) std::tie(saves[k].enabled, saves[k].interval) = kept.saves[k];
    incrementIndex = kept.incrementIndex;
    duration = kept.duration;
    repeat = kept.repeat;
}

bool TExpManager::hasRunFiles(const std::string& experimentName) const {
    // The snapshot of run 1 stands for the whole series; other files are not looked for.
    return fileExists(resolvePath(experimentFolder(experimentName) + "/", "simul001.exp"));
}

bool TExpManager::confirmRecreation(const std::string& experimentName) {
    // Either refusal gives false with nothing deleted. The second question is asked only when
    // there are run files, and agreeing to it deletes the files here, before the caller has
    // started anything.
    if (!askConfirmation("This experiment already exists. Do you want to overwrite it?")) return false;
    if (hasRunFiles(experimentName)) {
        if (!askConfirmation("Delete all the former experiment files ?")) return false;
        deleteFormerFiles(experimentName);
    }
    return true;
}

void TExpManager::deleteFormerFiles(const std::string& experimentName, bool keepSeed) {
    const std::string folder = experimentFolder(experimentName);
    if (!directoryExists(folder)) return;
    // The lock is taken before the listing, so that files of an experiment running in another
    // process are not deleted under it.
    holdExperiment(experimentName);
    runFolder.forget();
    std::error_code failure;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, failure)) {
        if (!entry.is_regular_file()) continue;
        const std::string file = entry.path().filename().string();
        // The lock file is passed over because this process is holding it at that moment.
        if ((keepSeed && sameText(file, "seed.exp")) || file == lockFileName) continue;
        // The names are collected first and deleted afterwards, since removing entries during the
        // listing could change what it yields.
        files.push_back(entry.path());
    }
    // A listing that failed stops here, before the first deletion.
    if (failure) throw EInOutError(shownName(folder), "cannot list the folder: " + failure.message());
    for (const std::filesystem::path& path : files) {
        std::filesystem::remove(path, failure);
        // The first file that cannot be deleted ends the work; those before it are already gone.
        if (failure) throw EInOutError(shownName(path.string()), "cannot delete: " + failure.message());
    }
}
