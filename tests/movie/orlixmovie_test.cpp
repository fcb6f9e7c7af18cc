// orlix-movie on the demo colony: the data files of a run with a movie are those of orlix-run's run of the same
// seed; a movie of a study's run by its number; a process killed mid-movie leaves no broken movie.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "movie/moviesupport.h"
#include "support/testworld.h"

namespace fs = std::filesystem;

namespace {

std::string contentOf(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The lines of a file, the date lines masked: the only lines that differ between two writings.
std::vector<std::string> linesWithoutDates(const std::string& path) {
    std::vector<std::string> lines;
    std::istringstream text(contentOf(path));
    std::string line;
    while (std::getline(text, line)) lines.push_back(line.rfind("/Date: ", 0) == 0 ? "/Date:" : line);
    return lines;
}

// Every file and folder below `folder`, each with its size and time of change.
std::vector<std::string> listing(const std::string& folder) {
    std::vector<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const auto changed = fs::last_write_time(entry.path()).time_since_epoch().count();
        entries.push_back(entry.path().string() + " " + std::to_string(entry.is_regular_file() ? entry.file_size() : 0) +
                          " " + std::to_string(changed));
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

struct TRun {
    int status = -1;  // the exit status, 128 + the signal when one ended it
    std::string out;
    std::string err;
};

class OrlixMovieTest : public ::testing::Test {
protected:
    void SetUp() override {
        scratch = makeScratchFolder("orlix-movie-program");
        ASSERT_NE(scratch, "");
        for (const char* home : {"/a/", "/b/"}) {
            fs::create_directories(scratch + home);
            copyShippedData(scratch + home, {"PRIVATE", "IMAGES", "SPECIES", "NESTS", "EXP"});
        }
    }
    void TearDown() override { fs::remove_all(scratch); }

    // A program of the build folder on `home` (a or b) with the arguments, started in the background.
    pid_t start(const std::string& program, const std::string& home, std::vector<std::string> arguments) const {
        std::vector<std::string> words = {testProgramDir() + program, "--home", scratch + "/" + home};
        words.insert(words.end(), arguments.begin(), arguments.end());
        const std::string out = scratch + "/" + home + ".out";
        const std::string err = scratch + "/" + home + ".err";
        const pid_t pid = ::fork();
        if (pid == 0) {
            std::vector<char*> argv;
            for (std::string& word : words) argv.push_back(word.data());
            argv.push_back(nullptr);
            ::dup2(::open("/dev/null", O_RDONLY), 0);
            ::dup2(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
            ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        return pid;
    }
    TRun finish(pid_t pid, const std::string& home) const {
        int status = 0;
        ::waitpid(pid, &status, 0);
        TRun run;
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                                                                   : -1;
        run.out = contentOf(scratch + "/" + home + ".out");
        run.err = contentOf(scratch + "/" + home + ".err");
        return run;
    }
    TRun run(const std::string& program, const std::string& home, const std::vector<std::string>& arguments) const {
        return finish(start(program, home, arguments), home);
    }
    // The temporary files of a movie being written at `path`: PATH.PID.N.tmp.
    std::vector<std::string> temporariesOf(const std::string& path) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path())) {
            const std::string name = entry.path().string();
            if (name.rfind(path + ".", 0) == 0 && name.ends_with(".tmp")) names.push_back(name);
        }
        return names;
    }
    // Waits until a movie under way at `path` has a temporary file of `bytes` bytes or more.
    bool waitForFrames(const std::string& path, std::uintmax_t bytes) const {
        for (int k = 0; k < 600; ++k) {
            for (const std::string& name : temporariesOf(path)) {
                std::error_code ignored;
                if (fs::file_size(name, ignored) >= bytes) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    std::string scratch;
};

// The demo for 2,500 cycles with the same seed: orlix-run alone, and orlix-movie with a frame every 100 cycles;
// every file of the experiment is the same, and the movie holds the frames of cycles 0 to 2,500.
TEST_F(OrlixMovieTest, ARunWithAMovieWritesTheSameDataFiles) {
    const std::string movie = scratch + "/demo.mp4";
    const pid_t alone = start("orlix-run", "a", {"--seed", "17", "--max-cycles", "2500", "--quiet", "demo"});
    const TRun filmed = run("orlix-movie", "b", {"--seed", "17", "--max-cycles", "2500", "--quiet", "demo", "--movie", movie, "--frame-every", "100", "--time"});
    const TRun plain = finish(alone, "a");
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_EQ(filmed.status, 0) << filmed.err;
    EXPECT_NE(filmed.out.find("frames: 26\n"), std::string::npos) << filmed.out;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(scratch + "/a/EXP/demo")) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    std::vector<std::string> filmedNames;
    for (const auto& entry : fs::directory_iterator(scratch + "/b/EXP/demo")) filmedNames.push_back(entry.path().filename());
    std::sort(filmedNames.begin(), filmedNames.end());
    EXPECT_EQ(filmedNames, names);
    EXPECT_GT(names.size(), 2u);  // the seed and the run's data files
    for (const std::string& name : names) {
        EXPECT_EQ(linesWithoutDates(scratch + "/b/EXP/demo/" + name), linesWithoutDates(scratch + "/a/EXP/demo/" + name))
            << name;
    }
    const TProbe probe = probeMovie(movie);
    EXPECT_EQ(probe.codec, "h264");
    EXPECT_EQ(probe.frames, 26);
    EXPECT_NEAR(probe.duration, 26 / 25.0, 0.05);
}

// --size fits the nest into the frames; the options that make no movie are refused before anything runs.
TEST_F(OrlixMovieTest, SizeAndRefusedOptions) {
    const std::string movie = scratch + "/demo.gif";
    const TRun sized = run("orlix-movie", "a", {"--seed", "3", "--max-cycles", "20", "demo", "--movie", movie, "--frame-every", "10", "--size", "321x201"});
    ASSERT_EQ(sized.status, 0) << sized.err;
    const TProbe probe = probeMovie(movie);
    EXPECT_EQ(probe.codec, "gif");
    EXPECT_EQ(probe.width, 321);
    EXPECT_EQ(probe.height, 201);
    EXPECT_EQ(probe.frames, 3);

    struct TCase {
        std::vector<std::string> arguments;
        std::string message;
    };
    const std::vector<TCase> refused = {
        {{"demo"}, "--movie FILE is required"},
        {{"demo", "--movie", scratch + "/m.avi"}, "a movie is a .mp4, .webm or .gif file"},
        {{"demo", "--movie", movie, "--size", "30"}, "--size takes WxH"},
        {{"demo", "--movie", movie, "--frame-every", "0"}, "--frame-every needs a whole number of 1 or more"},
        {{"demo", "--movie", movie, "--size", "30x30", "--zoom", "2"}, "--size and --zoom exclude each other"},
        {{"film", "--movie", movie}, "unknown command film"},
        {{"demo", "--movie", movie, "--colour"}, "unknown option --colour"},
    };
    for (const TCase& c : refused) {
        const TRun refusal = run("orlix-movie", "b", c.arguments);
        EXPECT_EQ(refusal.status, 2) << c.message;
        EXPECT_NE(refusal.err.find(c.message), std::string::npos) << refusal.err;
    }
    EXPECT_FALSE(fs::exists(scratch + "/b/EXP/demo/run001.dem"));
}

// Killed at once mid-movie, the process leaves no file of the movie's name; stopped by SIGTERM, it closes the
// movie whole after the cycle under way, and ffprobe reads every frame it says it wrote.
TEST_F(OrlixMovieTest, AKilledRunLeavesNoBrokenMovie) {
    const std::string killed = scratch + "/killed.mp4";
    const pid_t first = start("orlix-movie", "a", {"--max-cycles", "100000000", "--quiet", "demo", "--movie", killed, "--frame-every", "1"});
    ASSERT_TRUE(waitForFrames(killed, 20000));
    ::kill(first, SIGKILL);
    EXPECT_EQ(finish(first, "a").status, 128 + SIGKILL);
    EXPECT_FALSE(fs::exists(killed));

    const std::string stopped = scratch + "/stopped.webm";
    const pid_t second = start("orlix-movie", "b", {"--max-cycles", "100000000", "--quiet", "demo", "--movie", stopped, "--frame-every", "1"});
    ASSERT_TRUE(waitForFrames(stopped, 20000));
    ::kill(second, SIGTERM);
    const TRun ended = finish(second, "b");
    EXPECT_EQ(ended.status, 128 + SIGTERM) << ended.err;
    EXPECT_NE(ended.err.find("stopped by SIGTERM"), std::string::npos) << ended.err;
    const std::size_t at = ended.out.find("frames: ");
    ASSERT_NE(at, std::string::npos) << ended.out;
    const int frames = std::stoi(ended.out.substr(at + 8));
    EXPECT_GT(frames, 1);
    EXPECT_EQ(probeMovie(stopped).frames, frames);
    EXPECT_TRUE(temporariesOf(stopped).empty());
}

// A study's run again by its number: the plan's seed and point, the study's duration; the study's own folder
// is left as it was.
TEST_F(OrlixMovieTest, AStudysRunByItsNumber) {
    const std::string study = scratch + "/a/pair.swp";
    std::ofstream(study) << "study pair {experiment demo seed 5 duration 300 replicates 2}\n"
                            "vary Worker.foodLevel.increment {values -0.002 -0.01}\n";
    const TRun planned = run("orlix-batch", "a", {"plan", study});
    ASSERT_EQ(planned.status, 0) << planned.err;
    const std::string plan = contentOf(scratch + "/a/pair/plan.csv");
    const std::vector<std::string> before = listing(scratch + "/a/pair");
    // The fourth line of the plan is run 3: run, point, replicate, seed, ...
    std::istringstream lines(plan);
    std::string line;
    for (int k = 0; k < 4; ++k) std::getline(lines, line);
    ASSERT_EQ(line.rfind("3,", 0), 0u) << plan;
    const std::string seed = line.substr(line.find(',', line.find(',', 2) + 1) + 1);
    const std::string movie = scratch + "/run3.gif";
    const TRun filmed = run("orlix-movie", "a", {"study", study, "3", "--movie", movie, "--frame-every", "60"});
    ASSERT_EQ(filmed.status, 0) << filmed.err;
    EXPECT_NE(filmed.out.find("run: 3\nseed: " + seed.substr(0, seed.find(',')) + "\n"), std::string::npos)
        << filmed.out << plan;
    EXPECT_EQ(decodeGif(movie).size(), 6u);  // cycles 0 to 300
    EXPECT_EQ(listing(scratch + "/a/pair"), before);

    const TRun missing = run("orlix-movie", "a", {"study", study, "9", "--movie", movie});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("has no run 9"), std::string::npos) << missing.err;
}

}  // namespace
