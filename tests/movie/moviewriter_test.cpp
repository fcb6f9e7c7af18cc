// The movie writer: movies read back by FFmpeg's own programs (ffprobe, ffmpeg) and GIFs by giflib.

#include "movie/moviewriter.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "movie/moviesupport.h"
#include "support/testworld.h"
#include "text/errors.h"

namespace fs = std::filesystem;

namespace {

// A picture like a nest's: a white ground, grey walls, and a few coloured squares that move with the frame.
TPixels nestLikeFrame(int width, int height, int number) {
    TPixels picture(width, height, 0xFFFFFF);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; x += 12) picture.set(x, y, 0x808080);
    }
    const uint32_t colours[] = {0xC00000, 0x00A000, 0x0000C0, 0xE0C000};
    for (int k = 0; k < 4; ++k) {
        const int left = (7 * number + 19 * k) % std::max(1, width - 8);
        const int top = (5 * number + 11 * k) % std::max(1, height - 8);
        for (int y = top; y < std::min(height, top + 8); ++y) {
            for (int x = left; x < std::min(width, left + 8); ++x) picture.set(x, y, colours[k]);
        }
    }
    return picture;
}

std::string writeMovie(const std::string& path, TMovieKind kind, int width, int height, int frames, int rate) {
    TMovieWriter writer(path, kind, width, height, rate);
    for (int n = 0; n < frames; ++n) writer.addFrame(nestLikeFrame(width, height, n).frame());
    writer.finish();
    return path;
}

class MovieWriterTest : public ::testing::Test {
protected:
    void SetUp() override { folder = makeScratchFolder("orlix-movie"); }
    void TearDown() override { fs::remove_all(folder); }
    std::string file(const std::string& name) const { return folder + "/" + name; }
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        return names;
    }
    std::string folder;
};

TEST_F(MovieWriterTest, KindsFollowTheExtensionInAnyCase) {
    EXPECT_EQ(movieKindOf("a/colony.mp4"), TMovieKind::mp4);
    EXPECT_EQ(movieKindOf("colony.WebM"), TMovieKind::webm);
    EXPECT_EQ(movieKindOf("colony.GIF"), TMovieKind::gif);
    EXPECT_EQ(movieKindOf("colony.avi"), std::nullopt);
    EXPECT_EQ(movieKindOf("film.mp4/colony"), std::nullopt);
}

// Each kind read back by ffprobe: its codec, its frames counted by decoding them, its size and duration.
TEST_F(MovieWriterTest, FfprobeReadsCodecFramesSizeAndDuration) {
    struct TCase {
        const char* name;
        TMovieKind kind;
        int width, height, frames, rate;
        const char* codec;
        int codedWidth, codedHeight;
        double duration;
    };
    const TCase cases[] = {
        {"colony.mp4", TMovieKind::mp4, 120, 80, 30, 10, "h264", 120, 80, 3.0},
        {"colony.webm", TMovieKind::webm, 96, 64, 25, 25, "vp9", 96, 64, 1.0},
        {"colony.gif", TMovieKind::gif, 60, 40, 12, 4, "gif", 60, 40, 3.0},
        // An odd size is encoded one column and one row larger.
        {"odd.mp4", TMovieKind::mp4, 33, 21, 5, 5, "h264", 34, 22, 1.0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TProbe probe = probeMovie(writeMovie(file(c.name), c.kind, c.width, c.height, c.frames, c.rate));
        EXPECT_EQ(probe.codec, c.codec);
        EXPECT_EQ(probe.frames, c.frames);
        EXPECT_EQ(probe.width, c.codedWidth);
        EXPECT_EQ(probe.height, c.codedHeight);
        EXPECT_NEAR(probe.duration, c.duration, 0.05);
    }
    // Nothing else is left in the folder: no temporary file.
    EXPECT_EQ(entries().size(), std::size(cases));
}

// A frame decoded from the movie is the frame given, within what the lossy codecs lose.
TEST_F(MovieWriterTest, DecodedFramesMatchTheFramesGiven) {
    for (TMovieKind kind : {TMovieKind::mp4, TMovieKind::webm}) {
        const std::string path = writeMovie(file(kind == TMovieKind::mp4 ? "m.mp4" : "m.webm"), kind, 128, 96, 8, 10);
        for (int n : {0, 5, 7}) {
            SCOPED_TRACE(path + " frame " + std::to_string(n));
            const TPixels decoded = decodeFrame(path, n);
            const TPixels given = nestLikeFrame(128, 96, n);
            const TDifference difference = compare(decoded, given);
            EXPECT_LT(difference.mean, 2.5);
            EXPECT_GT(difference.psnr, 30.0);
            // Another frame differs clearly: the comparison tells frames apart.
            EXPECT_GT(compare(decoded, nestLikeFrame(128, 96, n + 1)).mean, difference.mean + 1.0);
        }
    }
}

// giflib decodes every frame of a GIF exactly as given (a nest picture has fewer than 256 colours); a frame
// of many colours goes through giflib's quantiser and stays close.
TEST_F(MovieWriterTest, GifFramesDecodeOneByOne) {
    const std::string path = writeMovie(file("m.gif"), TMovieKind::gif, 50, 30, 6, 20);
    const std::vector<TPixels> frames = decodeGif(path);
    ASSERT_EQ(frames.size(), 6u);
    for (int n = 0; n < 6; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(compare(frames[n], nestLikeFrame(50, 30, n)).largest, 0);
    }
    EXPECT_EQ(gifDelay(path), 5);  // hundredths of a second at 20 frames a second
    TPixels gradient(64, 64, 0);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) gradient.set(x, y, static_cast<uint32_t>((x * 4) << 16 | (y * 4) << 8 | 0x40));
    }
    {
        TMovieWriter writer(file("many.gif"), TMovieKind::gif, 64, 64, 10);
        writer.addFrame(gradient.frame());
        writer.finish();
    }
    const std::vector<TPixels> many = decodeGif(file("many.gif"));
    ASSERT_EQ(many.size(), 1u);
    EXPECT_LT(compare(many[0], gradient).mean, 8.0);
}

// Three-byte pixels give the same movie frames as four-byte ones.
TEST_F(MovieWriterTest, RgbRowsAreTakenAsWell) {
    const TPixels picture = nestLikeFrame(40, 20, 3);
    std::vector<uint8_t> rgb;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 40; ++x) {
            const uint32_t p = picture.at(x, y);
            rgb.insert(rgb.end(), {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p)});
        }
    }
    TMovieWriter writer(file("rgb.gif"), TMovieKind::gif, 40, 20, 10);
    writer.addFrame({40, 20, 40 * 3, TMovieFrame::Layout::rgb24, rgb.data()});
    writer.finish();
    const std::vector<TPixels> frames = decodeGif(file("rgb.gif"));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(compare(frames[0], picture).largest, 0);
}

// Until finished, a movie has no file of its name; unfinished, it leaves nothing; empty, no file at all.
TEST_F(MovieWriterTest, OnlyAFinishedMovieHasItsName) {
    for (TMovieKind kind : {TMovieKind::mp4, TMovieKind::webm, TMovieKind::gif}) {
        const std::string path = file("unfinished");
        {
            TMovieWriter writer(path, kind, 32, 32, 10);
            writer.addFrame(nestLikeFrame(32, 32, 0).frame());
            EXPECT_FALSE(fs::exists(path));
            ASSERT_EQ(entries().size(), 1u);
            EXPECT_TRUE(entries()[0].ends_with(".tmp")) << entries()[0];
        }
        EXPECT_TRUE(entries().empty());
        {
            TMovieWriter writer(path, kind, 32, 32, 10);
            writer.finish();
            EXPECT_TRUE(writer.finished());
        }
        EXPECT_TRUE(entries().empty());
    }
}

TEST_F(MovieWriterTest, RefusalsNameTheFile) {
    const std::string inMissingFolder = file("no/such/folder/m.mp4");
    try {
        TMovieWriter writer(inMissingFolder, TMovieKind::mp4, 32, 32, 10);
        FAIL() << "a movie was started in a folder that does not exist";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.file, inMissingFolder);
        EXPECT_NE(std::string(error.what()).find("no such file"), std::string::npos) << error.what();
    }
    EXPECT_THROW(TMovieWriter(file("m.gif"), TMovieKind::gif, 0, 10, 10), EInOutError);
    EXPECT_THROW(TMovieWriter(file("m.gif"), TMovieKind::gif, 10, 10, 0), EInOutError);
    EXPECT_THROW(TMovieWriter(file("m.gif"), TMovieKind::gif, 70000, 10, 10), EInOutError);

    // A frame of another size is refused and the movie goes on.
    TMovieWriter writer(file("m.mp4"), TMovieKind::mp4, 32, 32, 10);
    writer.addFrame(nestLikeFrame(32, 32, 0).frame());
    EXPECT_THROW(writer.addFrame(nestLikeFrame(30, 32, 1).frame()), EInOutError);
    writer.addFrame(nestLikeFrame(32, 32, 2).frame());
    writer.finish();
    EXPECT_THROW(writer.addFrame(nestLikeFrame(32, 32, 3).frame()), EInOutError);
    EXPECT_EQ(probeMovie(file("m.mp4")).frames, 2);
    EXPECT_TRUE(entries() == std::vector<std::string>{"m.mp4"});
}

// A write that fails on the encoding thread (here the file size limit, as a full disk would) is raised by a
// later frame or by the finish, naming the file; the movie leaves no file. In a child process, which the limit
// binds alone.
TEST_F(MovieWriterTest, AFailedWriteIsRaisedAndLeavesNoMovie) {
    for (TMovieKind kind : {TMovieKind::mp4, TMovieKind::gif}) {
        const std::string path = file(kind == TMovieKind::mp4 ? "full.mp4" : "full.gif");
        const pid_t child = ::fork();
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{64 * 1024, 64 * 1024};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            int status = 3;  // no failure raised
            try {
                TMovieWriter writer(path, kind, 256, 256, 10);
                for (int n = 0; n < 400; ++n) writer.addFrame(nestLikeFrame(256, 256, n).frame());
                writer.finish();
            } catch (const EInOutError& error) {
                status = error.file == path && std::string(error.what()).find("too large") != std::string::npos ? 0 : 4;
            }
            ::_exit(status);
        }
        int status = -1;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << path << ": " << status;
        EXPECT_TRUE(entries().empty());
    }
}

// A link planted at the temporary file's name is never written through.
TEST_F(MovieWriterTest, NeverWritesThroughALink) {
    const std::string target = file("elsewhere");
    // The temporary names this process may try next (the writer counts its temporary files).
    for (int k = 0; k < 60; ++k) {
        fs::create_symlink(target, file("m.gif." + std::to_string(::getpid()) + "." + std::to_string(k) + ".tmp"));
    }
    writeMovie(file("m.gif"), TMovieKind::gif, 16, 16, 1, 10);
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(decodeGif(file("m.gif")).size(), 1u);
}

}  // namespace
