// orlix-movie: the movie of a colony's run, without a window. It runs an experiment as orlix-run does (the
// same data files for the same seed) or a study's run again by its number, and writes one frame of the nest
// picture, drawn by the simulation window's own code, every N cycles.

#include <unistd.h>

#include <QGuiApplication>
#include <charconv>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "batch/plan.h"
#include "batch/study.h"
#include "batch/work.h"
#include "experiments/expmanager.h"
#include "experiments/programfolder.h"
#include "experiments/startup.h"
#include "kernel/simulation.h"
#include "kernel/species.h"
#include "movie/moviewriter.h"
#include "offscreen.h"
#include "picture/nestpicture.h"
#include "recorder/colonyrecorder.h"
#include "text/errors.h"
#include "text/system.h"
#include "text/textfile.h"

namespace fs = std::filesystem;

namespace {

// Turns a command line into one recorded run and an exit status. main parses the words, answers
// --help and --version, then sets up the stop signals and Qt before runCommand picks loadAndRun or
// studyRun. loadAndRun steps the world itself, while studyRun hands the run to executeRun with a
// callback; both call TMovieOfRun's watch as the run goes on and finish once it has ended. The
// signal handler shares one flag, stopSignal, with these loops and with stoppedStatus, which turns
// it into the exit status.
const std::string usage =
    "usage: orlix-movie [options] COMMAND [operands] --movie FILE\n"
    "\n"
    "commands:\n"
    "  load NAME            load an experiment file of NAME (--file, default seed.exp) and run it\n"
    "  demo                 run the bundled experiment demo afresh\n"
    "  study STUDY.swp ID   run ID of the study again, alone in a scratch folder that is removed after it\n"
    "\n"
    "options:\n"
    "  --movie FILE         the movie: .mp4 (H.264), .webm (VP9) or .gif (required)\n"
    "  --frame-every N      a frame at every cycle that N divides (default 9, the window's picture refresh)\n"
    "  --size WxH           frames of W x H pixels, the nest at the largest whole zoom that fits, on white\n"
    "  --zoom N             the nest's pixels N times larger, without --size (default 1)\n"
    "  --fps N              frames a second of the movie (default 25)\n"
    "  --time               the day, the hour and the cycle burnt into each frame\n"
    "  --max-cycles N       stop after N cycles\n"
    "  --seed N             load, demo: the random generator's seed (default the clock's, printed)\n"
    "  --file FILE          load: the experiment file (default seed.exp)\n"
    "  --out DIR            study: the study's output folder (default the study file without its extension)\n"
    "  --quiet              no line on standard error at the end\n"
    "  --home DIR           the program folder (default: see below)\n"
    "  --help               print this text\n"
    "  --version            print the version and the program folder in use\n"
    "\n"
    "load and demo write the experiment's data files as orlix-run does with the same seed. A study's run has\n"
    "its seed and parameters from the study's plan; its own files are left as they are. SIGINT or SIGTERM\n"
    "stops after the cycle under way and closes the movie whole; a movie is written under a temporary name\n"
    "and has its name only once closed.\n"
    "\n" +
    programFolderHelp("orlix-movie") +
    "Exit status: 0 on success, 1 on an input/output error or a failed run, 2 on bad arguments,\n"
    "128 + the signal when stopped by one.\n";

// Bad arguments: main prints the message followed by the whole usage text and returns 2, so the
// message need not explain the syntax.
class EUsage : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Raised by the frame watch of a study's run when a stop signal has come, to end the run there.
class EStopped : public std::runtime_error {
public:
    EStopped() : std::runtime_error("stopped") {}
};

// Zero means no signal yet, otherwise the signal's number. volatile sig_atomic_t is the type that
// a handler may write while ordinary code reads it.
volatile std::sig_atomic_t stopSignal = 0;

// The first signal is only recorded, and the run ends at its next check. A second one ends the
// process at once, for a cycle that takes too long. It uses _exit because exit would run
// destructors and flush streams, which a handler must not do; the movie is then not closed by
// finish.
extern "C" void noteStopSignal(int signal) {
    if (stopSignal != 0) ::_exit(128 + signal);
    stopSignal = signal;
}

void deferStopSignals() {
    struct sigaction action {};
    action.sa_handler = noteStopSignal;
    sigemptyset(&action.sa_mask);
    // System calls interrupted by the signal are restarted where the system allows it, so a read
    // or write under way does not fail with EINTR merely because a stop was asked for.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// Options are keyed by their full spelling, dashes included. A flag is stored with an empty value,
// so has() is the test for it, not value().
struct TCommandLine {
    std::vector<std::string> words;  // the command and its operands
    std::map<std::string, std::string> options;
    bool has(const std::string& name) const { return options.count(name) != 0; }
    std::string value(const std::string& name, const std::string& otherwise = {}) const {
        const auto found = options.find(name);
        return found != options.end() ? found->second : otherwise;
    }
};

TCommandLine parseCommandLine(int argc, char** argv) {
    static const std::set<std::string> withValue = {"--movie", "--frame-every", "--size", "--zoom", "--fps",
                                                    "--max-cycles", "--seed", "--file", "--out", "--home"};
    static const std::set<std::string> flags = {"--time", "--quiet", "--help", "--version"};
    TCommandLine line;
    for (int k = 1; k < argc; ++k) {
        const std::string word = argv[k];
        if (withValue.count(word) != 0) {
            if (k + 1 >= argc) throw EUsage(word + " needs a value");
            // The next word is taken as the value whatever it looks like, and ++k keeps the loop
            // from reading it again. An option given twice keeps its last value.
            line.options[word] = argv[++k];
        } else if (flags.count(word) != 0) {
            line.options[word] = "";
        } else if (word.rfind("--", 0) == 0) {
            throw EUsage("unknown option " + word);
        } else {
            // Only words that begin with two dashes are refused as unknown; a word such as \"-5\"
            // lands here as an operand, to be judged by the command.
            line.words.push_back(word);
        }
    }
    return line;
}

// Reads an option's value as T, or returns `otherwise` when the option is absent; `otherwise` is
// not checked against `least`, so -1 can stand for no limit.
template <class T>
T wholeNumber(const TCommandLine& line, const std::string& option, T least, T otherwise) {
    if (!line.has(option)) return otherwise;
    const std::string text = line.value(option);
    T value{};
    const auto [stop, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed and fit T: \"12a\" stops at the a, \"3000000000\" overflows
    // an int32_t, and \"-1\" is no uint64_t. All of them are refused, as is a leading plus or
    // space, which from_chars does not skip.
    if (text.empty() || failure != std::errc() || stop != text.data() + text.size() || value < least) {
        throw EUsage(option + " needs a whole number of " + std::to_string(least) + " or more, not \"" + text + "\"");
    }
    return value;
}

// --size WxH: both sides 1 or more; none without the option.
std::optional<QSize> sizeOption(const TCommandLine& line) {
    if (!line.has("--size")) return std::nullopt;
    const std::string text = line.value("--size");
    const std::size_t x = text.find('x');
    int width = 0;
    int height = 0;
    const bool read = x != std::string::npos &&
                      std::from_chars(text.data(), text.data() + x, width).ptr == text.data() + x &&
                      std::from_chars(text.data() + x + 1, text.data() + text.size(), height).ptr == text.data() + text.size();
    // For \"640x480\" both reads must end exactly at the x and at the end of the text. A number
    // too large for int leaves its side at 0, so the test for less than 1 refuses it too, and
    // \"640x480x2\" fails because the second read stops at the second x.
    if (!read || x == 0 || x + 1 == text.size() || width < 1 || height < 1 || width > 8192 || height > 8192) {
        throw EUsage("--size takes WxH, each from 1 to 8192, not \"" + text + "\"");
    }
    return QSize(width, height);
}

// What the movie shows and how; the recorder is made once the world is built, when the nest's size is known.
struct TMovieOptions {
    TRecording recording;
    std::optional<QSize> size;
    int zoom = 1;
    bool quiet = false;
};

// Checks the picture options before any run starts, so that a mistyped one costs no simulation and
// touches no experiment files.
TMovieOptions movieOptions(const TCommandLine& line) {
    if (!line.has("--movie")) throw EUsage("--movie FILE is required");
    TMovieOptions options;
    options.recording.path = line.value("--movie");
    if (!movieKindOf(options.recording.path)) {
        throw EUsage("--movie " + options.recording.path + ": a movie is a .mp4, .webm or .gif file");
    }
    options.recording.frameEvery = wholeNumber<int32_t>(line, "--frame-every", 1, 9);
    options.recording.framesPerSecond = wholeNumber<int>(line, "--fps", 1, 25);
    options.recording.showTime = line.has("--time");
    options.size = sizeOption(line);
    // A size chooses its own zoom, so a zoom given beside it would contradict it; the default zoom
    // of 1 is still stored below.
    if (options.size && line.has("--zoom")) throw EUsage("--size and --zoom exclude each other");
    options.zoom = wholeNumber<int>(line, "--zoom", 1, 1);
    if (options.zoom > 16) throw EUsage("--zoom is at most 16");
    options.quiet = line.has("--quiet");
    return options;
}

// The nest of the world in force, as the window draws it after a full refresh.
TNestFrame worldFrame(const TMovieOptions& options) {
    TNestFrame frame;
    frame.base = drawWorldNest();
    frame.layout = worldLayout();
    frame.zoom = options.zoom;
    // Without --size the frame keeps its default size, and the zoom alone is set by the options.
    if (options.size) frame.size = *options.size;
    return frame;
}

// The movie of the world in force: started at the first frame, when the world's nest gives the frame's size.
class TMovieOfRun {
public:
    explicit TMovieOfRun(TMovieOptions options) : options(std::move(options)) {}

    void watch() {
        // The world must be built before the first call, since its nest is drawn here to get the
        // size. That size is fixed for the recorder from then on.
        if (!recorder) recorder = std::make_unique<TColonyRecorder>(options.recording, frameSize(worldFrame(options)));
        // The drawing is passed as a function, not as a finished image, and reads the world at the
        // time it is called, so it must run before the world changes again.
        recorder->offer(cycleCount, [this] { return frameImage(worldFrame(options)); });
    }
    // Closes the movie whole; the summary on standard output.
    void finish() {
        // There is no recorder when watch was never called, for instance when a study's run is
        // stopped before its first frame; the count is then 0.
        if (recorder) recorder->finish();
        const int frames = recorder ? recorder->frameCount() : 0;
        std::cout << "movie: " << options.recording.path << "\n"
                  << "frames: " << frames << "\n";
        if (!options.quiet && frames == 0) std::cerr << "orlix-movie: no frame: no movie was written\n";
    }

private:
    TMovieOptions options;
    std::unique_ptr<TColonyRecorder> recorder;
};

// Returns 0 for a run that ended by itself, else 128 plus the signal: 130 for SIGINT (2), 143 for
// SIGTERM (15).
int stoppedStatus() {
    if (stopSignal == 0) return 0;
    std::cerr << "orlix-movie: stopped by " << (stopSignal == SIGINT ? "SIGINT" : "SIGTERM") << " after cycle "
              << cycleCount << "\n";
    return 128 + stopSignal;
}

// The program folder, the core's start-up and the seed, as orlix-run starts a run.
void startRun(const TCommandLine& line) {
    const uint64_t clockSeed = startUp(openProgramFolder(line.value("--home"), executableDir()).path);
    if (line.has("--seed")) {
        // Comes after startUp, so that the given seed replaces the one taken from the clock. The
        // least value is 0, so every uint64_t is accepted.
        seedRandom(wholeNumber<uint64_t>(line, "--seed", 0, 0));
    } else {
        // std::endl flushes the line before the run begins, so the seed needed to repeat the run
        // is out even if the process is ended early.
        std::cout << "seed: " << clockSeed << std::endl;
    }
}

// orlix-run's load (and, `afresh`, demo), with a frame after the load and after each cycle.
int loadAndRun(const TCommandLine& line, const std::string& name, const std::string& fileName, bool afresh) {
    TMovieOptions options = movieOptions(line);
    // -1 means no limit. 0 is a valid limit: the experiment is loaded and its first frame offered,
    // but no cycle is run.
    const int64_t maxCycles = wholeNumber<int64_t>(line, "--max-cycles", 0, -1);
    startRun(line);
    TMovieOfRun movie(options);
    TExpManager manager;
    manager.holdExperiment(name);
    // Must come before the experiment file is read below, so that the demo starts without what an
    // earlier run left.
    if (afresh) manager.deleteFormerFiles(name, true);
    {
        // The name comes from the command line, so it is checked before it is joined to the
        // experiment's folder. The block closes the reader before loadExperiment is given the same
        // file name.
        checkSafeName(fileName, "experiment file name");
        TTextReader file = TTextReader::open(resolvePath(TExpManager::experimentFolder(name) + "/", fileName));
        manager.fileInManager(file);
    }
    manager.name = name;
    // repeat is known only once the file has been read, so this check cannot stand with the other
    // option checks. Any limit of 0 or more satisfies it.
    if (manager.repeat == -1 && maxCycles < 0) throw EUsage("an infinite series (repeat -1) needs --max-cycles N");
    // The global points at a local object, so whatever uses expManager has to be done before this
    // function returns.
    expManager = &manager;
    species = std::make_unique<TSpecies>();
    manager.loadExperiment(name, fileName);
    movie.watch();
    int64_t ran = 0;
    // ran counts the cycles stepped here, not cycleCount, so the limit applies to this call. The
    // signal is looked at only between cycles, so a cycle under way is completed and its frame
    // offered.
    while (!manager.seriesOver && (maxCycles < 0 || ran < maxCycles) && stopSignal == 0) {
        headlessStep();
        ++ran;
        movie.watch();
    }
    movie.finish();
    std::cout << "cycle: " << cycleCount << "\n";
    resetWorld();
    return stoppedStatus();
}

// A study's run again, by its number in the study's plan, in a scratch folder of its own.
int studyRun(const TCommandLine& line) {
    TMovieOptions options = movieOptions(line);
    if (line.has("--seed") || line.has("--file")) throw EUsage("a study's run has its own seed and file");
    const std::string studyPath = line.words[1];
    // Puts the operand in a throwaway command line under the name \"run\", so that it gets the
    // same checks as an option: \"0\" gives `run needs a whole number of 1 or more, not \"0\"`.
    const int64_t id = [&] {
        TCommandLine number;
        number.options["run"] = line.words[2];
        return wholeNumber<int64_t>(number, "run", 1, 0);
    }();
    const TStudy study = readStudy(studyPath);
    const std::string out = line.value("--out", defaultOutFolder(studyPath));
    std::string fingerprint;
    const TPlan previous = readPlan(out, fingerprint);
    // The number is looked up in a plan made from the study file and from the plan read from the
    // output folder, so --out can matter to which run is found.
    const TPlan plan = makePlan(study, previous, fingerprint);
    const TPlannedRun* run = plan.runNumbered(id);
    if (run == nullptr) throw EUsage("the study " + studyPath + " has no run " + std::to_string(id));
    const std::string home = locateProgramFolder(line.value("--home"), executableDir()).path;
    // Only this copy gets the new limit; the run's parameters are still derived from the study as
    // it was read.
    TStudy alone = study;
    if (line.has("--max-cycles")) alone.maxCycles = wholeNumber<int64_t>(line, "--max-cycles", 0, -1);

    std::string scratch = (fs::temp_directory_path() / "orlix-movie.XXXXXX").string();
    // mkdtemp replaces the six X's in the string itself, so scratch holds the real folder name
    // afterwards and cannot be const.
    if (::mkdtemp(scratch.data()) == nullptr) throw EInOutError(scratch, "cannot make a folder for the run");
    TMovieOfRun movie(options);
    const TRunOutcome outcome = executeRun(alone, run->seed, plan.parameters(study, *run), home, scratch, [&movie] {
        // Checked before the frame is offered, so no frame is added once a stop has been asked
        // for. Throwing is how the callback ends a loop that it does not control.
        if (stopSignal != 0) throw EStopped();
        movie.watch();
    });
    std::error_code ignored;
    // The error code keeps a failed removal from throwing, so it does not change the outcome of
    // the run.
    fs::remove_all(scratch, ignored);
    // A run that is not ok after a signal counts as stopped, not failed: it goes on to close the
    // movie and returns 128 plus the signal. A run that failed by itself returns 1 without calling
    // finish.
    if (!outcome.ok && stopSignal == 0) {
        std::cerr << "orlix-movie: run " << id << " failed: " << outcome.message << "\n";
        return 1;
    }
    movie.finish();
    std::cout << "run: " << id << "\n"
              << "seed: " << run->seed << "\n";
    return stoppedStatus();
}

// The operand counts include the command word, so load needs 2 words and study 3. studyRun indexes
// words 1 and 2 without a check of its own and relies on this.
int runCommand(const TCommandLine& line) {
    const std::string command = line.words.empty() ? std::string() : line.words[0];
    if (command == "load") {
        if (line.words.size() != 2) throw EUsage("load takes NAME");
        return loadAndRun(line, line.words[1], line.value("--file", "seed.exp"), false);
    }
    if (command == "demo") {
        if (line.words.size() != 1) throw EUsage("demo takes no operand");
        if (line.has("--file")) throw EUsage("demo always starts from the demo's seed.exp");
        return loadAndRun(line, "demo", "seed.exp", true);
    }
    if (command == "study") {
        if (line.words.size() != 3) throw EUsage("study takes STUDY.swp ID");
        return studyRun(line);
    }
    throw EUsage(command.empty() ? "no command given" : "unknown command " + command);
}

}  // namespace

int main(int argc, char** argv) {
    TCommandLine line;
    try {
        line = parseCommandLine(argc, argv);
    } catch (const EUsage& error) {
        std::cerr << "orlix-movie: " << error.what() << "\n\n"
                  << usage;
        return 2;
    }
    // Follows a full parse, so an unknown option beside --help still ends with status 2.
    if (line.has("--help")) {
        std::cout << usage;
        return 0;
    }
    try {
        if (line.has("--version")) {
            std::cout << versionText("orlix-movie", locateProgramFolder(line.value("--home"), executableDir()));
            return 0;
        }
        deferStopSignals();
        // Has to precede QGuiApplication, which chooses its platform when it is constructed.
        prepareOffscreen();
        QGuiApplication application(argc, argv);
        return runCommand(line);
    } catch (const EUsage& error) {
        std::cerr << "orlix-movie: " << error.what() << "\n\n"
                  << usage;
        return 2;
    } catch (const EStudyError& error) {
        std::cerr << "orlix-movie: " << error.what() << "\n";
        return 2;
    } catch (const EInOutError& error) {
        std::cerr << "orlix-movie: " << error.what() << "\n";
        return 1;
    }
}
