// The experiment commands of orlix-run: nest, create, load and demo, with the settings options, the run
// itself (progress on standard error, the events file, the final summary) and its exit statuses.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands.h"
#include "experiments/expmanager.h"
#include "experiments/nestfile.h"
#include "experiments/parameters.h"
#include "experiments/startup.h"
#include "kernel/agent.h"
#include "kernel/events.h"
#include "kernel/plainpath.h"
#include "kernel/scheduler.h"
#include "kernel/simulation.h"
#include "kernel/species.h"
#include "text/errors.h"
#include "text/outputfile.h"
#include "text/system.h"
#include "text/textfile.h"

namespace {

// Turns parsed command-line arguments into a headless simulation and an exit status. Creating
// builds a world from a species and a nest file, while load and demo share loadAndRun; both ways
// lead to run, which steps the world until something ends it. They work through process-wide state
// (expManager, species, simulation, scheduler), and a TRunScope unhooks the listeners and resets
// the world on the way out. Settings must be complete before checkEnd judges them, and the world
// must stand before run is called. Wrong options travel as EUsage up to guarded; other exceptions
// pass on to the caller.
constexpr int32_t cyclesPerHour = 500;
// 24 hours of 500 cycles each. runTime relies on this product: with another value its hour would
// no longer return to 0 when the day changes.
constexpr int32_t cyclesPerDay = 12000;

// The 2 is the exit status for a wrong command line; guarded hands it on as the command's result.
int usageError(const std::string& message) {
    std::cerr << "orlix-run: " << message << "\n\n" << usageText();
    return 2;
}

// A whole number that fills the whole text, or none.
template <class T>
std::optional<T> wholeNumber(const std::string& text) {
    // from_chars takes no leading space or plus sign and reports a number too large for T as a
    // failure. It stops quietly at the first foreign character, so "12x" parses as 12 and is
    // refused only because stop falls short of the end.
    T value{};
    const char* end = text.data() + text.size();
    auto [stop, failure] = std::from_chars(text.data(), end, value);
    if (failure != std::errc() || stop != end || text.empty()) return std::nullopt;
    return value;
}

// T sets the accepted range: with uint64_t a minus sign is refused, with int32_t a number beyond
// 32 bits is. Both end in the same EUsage.
template <class T>
T numberOption(const TArguments& arguments, const std::string& option) {
    const std::optional<T> value = wholeNumber<T>(arguments.value(option));
    if (!value) throw EUsage(option + " needs a whole number, not \"" + arguments.value(option) + "\"");
    return *value;
}

// A bare file name lives in the program folder's `folder`; a name with a path is used as given.
std::string programFile(const std::string& folder, const std::string& file) {
    if (file.find_first_of("/\\") == std::string::npos) return programPath(folder + "/" + file);
    return file;
}

// --- the settings options, as the launcher's settings group sets them ---

int saveKindNamed(const std::string& kind) {
    // The order of the names is the index into manager.saves, counted from 1: "global" gives 1 and
    // "positions" gives 3.
    static const char* const names[] = {"global", "demography", "positions", "tasks", "taskfreq"};
    for (int k = 1; k <= 5; ++k) {
        if (kind == names[k - 1]) return k;
    }
    throw EUsage("unknown save kind \"" + kind + "\" (global, demography, positions, tasks or taskfreq)");
}

// Changes only what an option names, so whatever the manager held before stays. loadAndRun
// therefore calls it after reading the experiment file, and createCommand calls it on a new
// manager.
void applySettings(const TArguments& arguments, TExpManager& manager) {
    if (arguments.has("--comment")) manager.comment = arguments.value("--comment");
    // Walks the options in the order of arguments.given, so for one kind the later of --save and
    // --no-save wins.
    for (const auto& [option, value] : arguments.given) {
        if (option == "--save") {
            const std::size_t equals = value.find('=');
            if (equals == std::string::npos) throw EUsage("--save takes KIND=INTERVAL, not \"" + value + "\"");
            const int k = saveKindNamed(value.substr(0, equals));
            const std::optional<int32_t> interval = wholeNumber<int32_t>(value.substr(equals + 1));
            if (!interval) throw EUsage("--save " + value + ": the interval must be a whole number");
            // Switches the kind on and replaces its interval, but carries the file name over;
            // leaving it out of the braces would reset it.
            manager.saves[k] = {true, *interval, manager.saves[k].fileName};
        } else if (option == "--no-save") {
            manager.saves[saveKindNamed(value)].enabled = false;
        }
    }
    if (arguments.has("--duration") && arguments.has("--until-extinction")) {
        throw EUsage("--duration and --until-extinction exclude each other");
    }
    if (arguments.has("--duration")) manager.duration = numberOption<int32_t>(arguments, "--duration");
    // A duration of -1 stands for no fixed end, as a repeat of -1 below stands for an endless
    // series. showProgress and checkEnd test for these values.
    if (arguments.has("--until-extinction")) manager.duration = -1;
    if (arguments.has("--repeat") && arguments.has("--infinite")) throw EUsage("--repeat and --infinite exclude each other");
    if (arguments.has("--repeat")) manager.repeat = numberOption<int32_t>(arguments, "--repeat");
    if (arguments.has("--infinite")) manager.repeat = -1;
    if (arguments.has("--no-increment-index")) manager.incrementIndex = false;
}

// --- what the runner shows while it works ---

// The events of the simulation, each line as the events box shows it, appended to a file. The lines are
// gathered and written whole, so a run stopped at once leaves no line cut in two.
class TEventsFile : public TSimulationEvents {
public:
    explicit TEventsFile(const std::string& path)
        : path(path), descriptor(openOutputFile(path, TOutputOpen::append, path)) {}
    // Calls writeGathered and not flush, because flush throws and a destructor must not. The
    // reason for a failure is lost here, which is why run flushes by itself before its summary.
    ~TEventsFile() override {
        writeGathered();
        ::close(descriptor);
    }
    // A copy would write the gathered lines a second time and close the same descriptor twice.
    TEventsFile(const TEventsFile&) = delete;
    TEventsFile& operator=(const TEventsFile&) = delete;

    void logEvent(const std::string& event) override {
        // The number in front is the global cycleCount at the moment of the event, so lines carry
        // the right cycle however late they reach the file.
        gathered += intToPadded(cycleCount, 8) + ": " + event + "\r\n";
        // Collects about 64 KB between writes. The flush can throw, so an event logged in the
        // middle of a cycle may end the run with EInOutError.
        if (gathered.size() >= 65536) flush();
    }
    void agentBorn(TAgent& agent) override { logEvent("Birth of one " + agent.typeName()); }
    void agentDied(TAgent& agent) override { logEvent("Death of one " + agent.typeName()); }
    void flush() {
        const std::string failure = writeGathered();
        if (!failure.empty()) throw EInOutError(path, "cannot write: " + failure);
    }

private:
    // Why the file took less, or "": a line written in part is then cut back off.
    std::string writeGathered() {
        // The size before the first write is what a failed write is cut back to. Where it can't be
        // measured or the file can't be truncated, as with a pipe, the message leaves out the part
        // about cutting back.
        struct stat before {};
        const bool measured = ::fstat(descriptor, &before) == 0;
        std::string_view rest = gathered;
        while (!rest.empty()) {
            const ssize_t n = ::write(descriptor, rest.data(), rest.size());
            // A signal that interrupts the write before any byte is taken is no failure; the same
            // rest is offered again.
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                // The reason is taken before ftruncate, which may change errno. A write that takes
                // nothing sets no errno, so it is reported as a full disk.
                std::string reason = std::strerror(n == 0 ? ENOSPC : errno);
                // The text follows "cannot write: " in the message, hence the small first letter.
                reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
                const bool cutBack = measured && ::ftruncate(descriptor, before.st_size) == 0;
                return reason + (cutBack ? "; the file was cut back to its former size" : "");
            }
            rest.remove_prefix(static_cast<std::size_t>(n));
        }
        // Reached only when everything was taken. After a failure the lines stay gathered, and the
        // destructor tries them once more.
        gathered.clear();
        return {};
    }
    std::string path;
    int descriptor;
    std::string gathered;
};

// The progress of loading and creating: the caption and the position on one line of a terminal.
class TTerminalProgress : public TProgress {
public:
    explicit TTerminalProgress(bool shown) : shown(shown) {}
    void show() override {}
    void close() override {
        // Returns to the start of the line and erases it, so that later output does not land
        // behind the caption. Nothing is sent if nothing was drawn.
        if (shown && drawn) std::cerr << "\r\033[K" << std::flush;
        drawn = false;
    }
    void setCaption(const std::string& text) override {
        caption = text;
        draw();
    }
    void setPosition(int value) override {
        // Repeated reports of the same percentage cost no terminal output. The position starts at
        // 0, so a first report of 0 draws nothing by itself.
        if (value == current) return;
        current = value;
        draw();
    }
    int position() const override { return current; }

private:
    void draw() {
        if (!shown) return;
        std::cerr << "\r\033[K" << caption << " " << current << "%" << std::flush;
        drawn = true;
    }
    bool shown;
    bool drawn = false;
    std::string caption;
    int current = 0;
};

struct TRunOptions {
    bool quiet = false;
    int64_t maxCycles = -1;  // -1: no limit
};

// Whatever the run installed or built is taken down when the command ends, on every path.
class TRunScope {
public:
    TRunScope() = default;
    // The hooks go first, while the objects behind them still live: members are destroyed only
    // after this body. The events file then writes its remaining lines in its own destructor,
    // which also covers a run ended by an exception.
    ~TRunScope() {
        setSimulationEvents(nullptr);
        setProgress(nullptr);
        resetWorld();
    }
    TRunScope(const TRunScope&) = delete;
    TRunScope& operator=(const TRunScope&) = delete;

    std::unique_ptr<TEventsFile> events;
    std::unique_ptr<TTerminalProgress> loading;
};

// Fills the options and also installs the listeners, which the scope keeps alive. The scope must
// therefore outlive the run.
TRunOptions runOptions(const TArguments& arguments, TRunScope& scope) {
    TRunOptions options;
    options.quiet = arguments.has("--quiet");
    if (arguments.has("--plain")) setPlainPath(true);
    if (arguments.has("--max-cycles")) options.maxCycles = numberOption<int64_t>(arguments, "--max-cycles");
    if (options.maxCycles < -1) throw EUsage("--max-cycles needs a whole number of 0 or more");
    // Built even when nothing is to be shown, since the commands call scope.loading->close()
    // without testing for null.
    scope.loading = std::make_unique<TTerminalProgress>(!options.quiet && ::isatty(STDERR_FILENO));
    setProgress(scope.loading.get());
    if (arguments.has("--events")) {
        scope.events = std::make_unique<TEventsFile>(arguments.value("--events"));
        setSimulationEvents(scope.events.get());
    }
    return options;
}

// The core's start-up, then the seed: the one given, or the clock's, printed so that the run can be repeated.
void startRun(const TArguments& arguments) {
    // Comes before the start-up, so that a signal during loading is noted too. The seed is parsed
    // next, so a malformed --seed fails before the core is started.
    deferStopSignals();
    const uint64_t seed = arguments.has("--seed") ? numberOption<uint64_t>(arguments, "--seed") : 0;
    const uint64_t clockSeed = startCore(arguments);
    if (arguments.has("--seed")) {
        seedRandom(seed);
    } else {
        std::cout << "seed: " << clockSeed << std::endl;
    }
}

// Days and hours count from 0: cycle 13250 is day 1 (13250 / 12000), and 13250 / 500 = 26, modulo
// 24, gives hour 2.
std::string runTime(int32_t cycle) {
    return "cycle " + std::to_string(cycle) + "  day " + std::to_string(cycle / cyclesPerDay) + " hour " +
           std::to_string((cycle / cyclesPerHour) % 24);
}

// On a terminal it redraws one line; elsewhere each call adds a plain line without the bar.
void showProgress(const TExpManager& manager, const TRunOptions& options, int64_t ran, double cyclesPerSecond,
                  bool terminal) {
    std::string figures = runTime(cycleCount) + "  run " + intToPadded(manager.index, 3) + "  " +
                          std::to_string(static_cast<int64_t>(cyclesPerSecond)) + " cycles/s";
    if (!terminal) {
        std::cerr << figures << std::endl;
        return;
    }
    // Stays -1, and the bar is left out, when neither a duration nor a cycle limit is known. A
    // duration is compared with the simulation's own cycle, --max-cycles with the cycles this
    // command has run.
    double done = -1;
    if (manager.duration > 0) done = static_cast<double>(cycleCount) / manager.duration;
    else if (options.maxCycles > 0) done = static_cast<double>(ran) / static_cast<double>(options.maxCycles);
    std::string bar;
    if (done >= 0) {
        constexpr int width = 30;
        // Cycle 3000 of 12000 gives 0.25 * 30 = 7.5, so 7 marks and 23 dots. The cap at 1.0 keeps
        // the number of dots from going negative.
        const int filled = static_cast<int>(std::min(1.0, done) * width);
        bar = "[" + std::string(filled, '#') + std::string(width - filled, '.') + "] ";
    }
    std::cerr << "\r\033[K" << bar << figures << std::flush;
}

// Steps the simulation until the series is over or --max-cycles cycles have run; then the summary.
int run(TExpManager& manager, const TRunOptions& options, TRunScope& scope) {
    using clock = std::chrono::steady_clock;
    const bool terminal = !options.quiet && ::isatty(STDERR_FILENO);
    // A terminal line can be redrawn five times a second; in a log each report is a new line, so
    // one comes at most every five seconds.
    const auto interval = terminal ? std::chrono::milliseconds(200) : std::chrono::milliseconds(5000);
    const auto start = clock::now();
    auto lastShown = start;
    int64_t ran = 0;
    int64_t ranAtLastShown = 0;
    setActivity("running the experiment " + manager.name);
    // A noted signal is looked at only here, between cycles, so the cycle under way is finished
    // first. If that takes more than a second, the alarm handler ends the process instead. With
    // --max-cycles 0 no cycle runs and the summary follows directly.
    while (!manager.seriesOver && (options.maxCycles < 0 || ran < options.maxCycles) && stopSignal() == 0) {
        // A food supply that cannot fit in memory ends the run before the cycle that would make it.
        const std::string refusal = simulation->nextFoodSupplyRefusal();
        if (!refusal.empty()) {
            // Cancels the alarm a signal may have started, which could otherwise end the process
            // before this error is reported.
            settleStop();
            throw EInOutError("", refusal + "; the run stopped after cycle " + std::to_string(cycleCount));
        }
        headlessStep();
        ++ran;
        // The clock is read once in 256 cycles, to keep its cost out of the stepping.
        if (!options.quiet && (ran & 255) == 0) {
            const auto now = clock::now();
            if (now - lastShown >= interval) {
                // The rate covers the stretch since the last report, not the whole run. It can't
                // divide by zero, because at least one interval has passed.
                const double seconds = std::chrono::duration<double>(now - lastShown).count();
                showProgress(manager, options, ran, static_cast<double>(ran - ranAtLastShown) / seconds, terminal);
                lastShown = now;
                ranAtLastShown = ran;
            }
        }
    }
    // The stepping is over: a pending alarm is cancelled, and a first signal from now on is noted
    // without starting a new one.
    settleStop();
    if (terminal) std::cerr << "\r\033[K" << std::flush;
    // Done before the summary, so that a failed write of the events surfaces as an error and no
    // summary is printed.
    if (scope.events) scope.events->flush();
    const double seconds = std::chrono::duration<double>(clock::now() - start).count();
    std::cout << "cycle: " << cycleCount << "\n";
    std::cout << "run: " << manager.index << "\n";
    std::cout << "population:";
    for (const std::string& entry : scheduler->countByType()) {
        std::cout << " " << entry;
    }
    std::cout << "\n";
    if (!options.quiet) {
        std::cerr << ran << " cycles in " << seconds << " s; the files are in " << manager.expDir << "\n";
    }
    std::cout.flush();
    // The stream keeps its failure state, so one test after the flush covers all the lines above.
    if (!std::cout) {
        std::cerr << "orlix-run: standard output: cannot write the summary\n";
        return 1;
    }
    if (stopSignal() != 0) {
        std::cerr << "orlix-run: stopped by " << (stopSignal() == SIGINT ? "SIGINT" : "SIGTERM") << " after cycle "
                  << cycleCount << "\n";
        // The shell's convention for a run ended by a signal: 130 for SIGINT (2), 143 for SIGTERM
        // (15).
        return 128 + stopSignal();
    }
    return 0;
}

// An infinite series ends only with --max-cycles.
void checkEnd(const TExpManager& manager, const TRunOptions& options) {
    if (manager.repeat == -1 && options.maxCycles < 0) {
        throw EUsage("an infinite series (repeat -1) needs --max-cycles N");
    }
}

struct TAgentToPlace {
    std::string className;
    int32_t x;
    int32_t y;
};

// Splits at the last @, so the class name may itself contain one: "a@b@10,20" gives class "a@b", x
// 10 and y 20. The comma is sought after that @. Whether the place exists is left to refusalAt,
// once there is a world.
TAgentToPlace agentOption(const std::string& text) {
    const std::size_t at = text.rfind('@');
    const std::size_t comma = text.find(',', at == std::string::npos ? 0 : at);
    if (at == std::string::npos || at == 0 || comma == std::string::npos) {
        throw EUsage("--agent takes CLASS@X,Y, not \"" + text + "\"");
    }
    const std::optional<int32_t> x = wholeNumber<int32_t>(text.substr(at + 1, comma - at - 1));
    const std::optional<int32_t> y = wholeNumber<int32_t>(text.substr(comma + 1));
    if (!x || !y) throw EUsage("--agent " + text + ": X and Y must be whole numbers");
    return {text.substr(0, at), *x, *y};
}

// Asks, as the launcher does, before an existing experiment is created again.
bool confirmOverwrite(TExpManager& manager, const std::string& name) {
    return !fileExists(resolvePath(TExpManager::experimentFolder(name) + "/", "seed.exp")) ||
           manager.confirmRecreation(name);
}

// The --set options: each a parameter over the starting state.
std::vector<TParameter> parameterOptions(const TArguments& arguments) {
    std::vector<TParameter> parameters;
    for (const auto& [option, value] : arguments.given) {
        if (option != "--set") continue;
        const std::size_t equals = value.find('=');
        // The first equals sign divides target from value. An empty `why` or refusal means
        // success, and parameterValueRefusal fills parameter.value as it checks.
        if (equals == std::string::npos) throw EUsage("--set takes TARGET=VALUE, not \"" + value + "\"");
        std::string why;
        TParameter parameter{parseParameterTarget(value.substr(0, equals), why), 0.0f};
        if (!why.empty()) throw EUsage("--set " + value + ": " + why);
        const std::string refusal = parameterValueRefusal(value.substr(equals + 1), parameter.value);
        if (!refusal.empty()) throw EUsage("--set " + value + ": " + refusal);
        parameters.push_back(parameter);
    }
    return parameters;
}

// Loads the experiment file and runs it; `afresh`, the former run files of the experiment go first (the seed stays).
int loadAndRun(const TArguments& arguments, const std::string& name, const std::string& fileName, bool afresh) {
    TRunScope scope;
    const TRunOptions options = runOptions(arguments, scope);
    TExpManager manager;
    setActivity("loading the experiment file " + fileName + " of " + name);
    // No other process may write into the experiment while this one reads and writes it.
    manager.holdExperiment(name);
    // Deleting waits until the experiment is held, so it can't take files from under another
    // process that holds it.
    if (afresh) manager.deleteFormerFiles(name, true);
    {
        // The file's settings, as the loading page shows them, and the command line's over them.
        checkSafeName(fileName, "experiment file name");
        TTextReader file = TTextReader::open(resolvePath(TExpManager::experimentFolder(name) + "/", fileName));
        manager.fileInManager(file);
    }
    applySettings(arguments, manager);
    const std::vector<TParameter> parameters = parameterOptions(arguments);
    // Loading calls this hook, so the parameters are parsed beforehand and a wrong --set stops the
    // command before the world is built. The lambda keeps its own copy of the list.
    if (!parameters.empty()) manager.agentsRead = [parameters] { applyParameters(parameters); };
    // Set after the file's settings are read, so the name the command was given holds whatever the
    // file contains.
    manager.name = name;
    // Must follow both sources of settings, since the endless repeat may come from the file as
    // well as from --infinite.
    checkEnd(manager, options);
    expManager = &manager;
    species = std::make_unique<TSpecies>();
    manager.loadExperiment(name, fileName);
    scope.loading->close();
    return run(manager, options, scope);
}

// Only EUsage is caught, so an error in reading or writing is not answered with the usage text.
int guarded(const std::function<int()>& command) {
    try {
        return command();
    } catch (const EUsage& error) {
        return usageError(error.what());
    }
}

}  // namespace

// Reads a nest and writes it out again. The two calls share no argument, so the nest passes
// between them through state outside this function. As in the other commands, operands[0] must
// exist before the call.
int nestCommand(const TArguments& arguments) {
    startCore(arguments);
    TTextReader file = TTextReader::open(programFile("NESTS", arguments.operands[0]));
    fileInNest(file);
    TTextWriter out(STDOUT_FILENO, "standard output");
    fileOutNest(out, false);
    out.close();
    return 0;
}

int createCommand(const TArguments& arguments) {
    return guarded([&] {
        if (!arguments.has("--species") || !arguments.has("--nest")) {
            throw EUsage("create needs --species FILE and --nest FILE");
        }
        std::vector<TAgentToPlace> agents;
        // Parsed before the start-up, so a malformed --agent fails while no experiment has been
        // touched.
        for (const auto& [option, value] : arguments.given) {
            if (option == "--agent") agents.push_back(agentOption(value));
        }
        TExpManager manager;
        applySettings(arguments, manager);
        const std::string& name = arguments.operands[0];
        manager.name = name;
        TRunScope scope;
        const TRunOptions options = runOptions(arguments, scope);
        checkEnd(manager, options);
        startRun(arguments);
        TExpManager::experimentFolder(name);
        manager.holdExperiment(name);
        // Asked while the experiment is held, so the answer still fits what is on disk. A refusal
        // returns 1 before createExperiment runs.
        if (!confirmOverwrite(manager, name)) {
            std::cerr << "orlix-run: the experiment " << name << " exists already and was not created again\n";
            return 1;
        }
        expManager = &manager;
        setActivity("creating the experiment " + name);
        manager.createExperiment(programFile("SPECIES", arguments.value("--species")),
                                 programFile("NESTS", arguments.value("--nest")));
        // Every agent is checked before the first one is placed.
        for (const TAgentToPlace& agent : agents) {
            // This check needs the species and the grid, so it can only come after
            // createExperiment.
            if (species->classes.atKey(agent.className) == nullptr) {
                throw EUsage("--agent " + agent.className + ": the species has no such class");
            }
            const std::string refusal = simulation->refusalAt(agent.x, agent.y);
            if (!refusal.empty()) {
                throw EUsage("--agent " + agent.className + "@" + std::to_string(agent.x) + "," +
                             std::to_string(agent.y) + ": " + refusal);
            }
        }
        for (const TAgentToPlace& agent : agents) {
            TAgentPtr made = species->createAgent(agent.className, 0);
            if (!made) throw EUsage("--agent " + agent.className + ": no agent can be made of this class");
            // Ownership moves into the call, so `made` must not be used afterwards. All agents are
            // placed before startCreatedExperiment begins the run.
            simulation->placeAgent(std::move(made), agent.x, agent.y);
        }
        manager.startCreatedExperiment();
        scope.loading->close();
        return run(manager, options, scope);
    });
}

int loadCommand(const TArguments& arguments) {
    return guarded([&] {
        startRun(arguments);
        return loadAndRun(arguments, arguments.operands[0], arguments.value("--file", "seed.exp"), false);
    });
}

int demoCommand(const TArguments& arguments) {
    return guarded([&] {
        // Refused openly, because loadAndRun is given a fixed file name below and would silently
        // ignore the option.
        if (arguments.has("--file")) throw EUsage("demo always starts from the demo's seed.exp");
        startRun(arguments);
        // Every demo run starts afresh: the former run files go, the seed stays.
        return loadAndRun(arguments, "demo", "seed.exp", true);
    });
}
