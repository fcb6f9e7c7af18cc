#pragma once
// Movies of pictures: frames of pixels written to an MP4 file (H.264), a WebM file (VP9) through FFmpeg's
// libraries, or an animated GIF through giflib. The writer knows nothing of nests or Qt: it takes frames of
// pixels, so that the window, the headless programs and the tests give it whatever picture they draw.
//
// A movie is written to a temporary file of a unique name in the movie's folder (NAME.PID.N.tmp), created
// exclusively and never through a link, and renamed to its name only when finished: a writer that is
// destroyed unfinished, or a process that dies, leaves no file of the movie's name, never a broken one.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

enum class TMovieKind { mp4,
                        webm,
                        gif };

// The kind a movie file's extension asks for (".mp4", ".webm", ".gif", in any case); none for another.
std::optional<TMovieKind> movieKindOf(const std::string& path);

// The pixels of one frame, row after row from the top, each row `bytesPerLine` bytes from the last.
struct TMovieFrame {
    enum class Layout {
        rgb24,  // three bytes a pixel: red, green, blue
        xrgb32  // a 32-bit word a pixel, 0xAARRGGBB in the machine's order (QImage's RGB32 and ARGB32, TColour);
                // the alpha byte is ignored: a movie is opaque
    };
    int width = 0;
    int height = 0;
    int bytesPerLine = 0;
    Layout layout = Layout::xrgb32;
    const uint8_t* pixels = nullptr;
};

class TMovieWriter {
public:
    // Starts a movie of frames of width × height pixels, shown `framesPerSecond` frames a second. MP4 and
    // WebM frames are encoded at an even width and height: an odd picture gets its last column or row once
    // more. An EInOutError naming the file when the file cannot be made or the encoder cannot be opened,
    // or the size or the rate is not 1 or more (a GIF at most 65535 pixels a side).
    TMovieWriter(const std::string& path, TMovieKind kind, int width, int height, int framesPerSecond);
    // A movie that was not finished is removed with its temporary file.
    ~TMovieWriter();
    TMovieWriter(const TMovieWriter&) = delete;
    TMovieWriter& operator=(const TMovieWriter&) = delete;

    // Appends a frame of the movie's size: its pixels are copied, and encoded on a thread of the writer's
    // while the caller goes on. An EInOutError for a frame of another size, or for the failure of an earlier
    // frame's encoding or writing.
    void addFrame(const TMovieFrame& frame);
    // Waits for the frames handed over, writes what the encoder still holds and the file's end, and gives
    // the movie its name. Once finished, or after an error, no frame may be added. A movie of no frame is
    // finished as no file at all.
    void finish();

    const std::string& path() const;
    TMovieKind kind() const;
    int width() const;  // the size of the frames taken
    int height() const;
    int frameCount() const;
    bool finished() const;

    struct TEncoder;
    struct TQueue;

private:
    std::unique_ptr<TEncoder> encoder;
    std::unique_ptr<TQueue> queue;
};
