#pragma once
// The movie of a running colony: one frame every N cycles of the nest picture it is given, the time optionally
// burnt into it, written by a TMovieWriter. The simulation window's Record and orlix-movie share it; each hands
// it the picture of the nest as it draws it.

#include <QImage>
#include <QSize>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TMovieWriter;

struct TRecording {
    std::string path;        // .mp4, .webm or .gif
    int32_t frameEvery = 9;  // a frame at each cycle that this divides
    int framesPerSecond = 25;
    bool showTime = false;  // the day, the hour and the cycle burnt into the top-left corner
};

class TColonyRecorder {
public:
    // Starts the movie, of frames of `frameSize`; an EInOutError naming the file for a name that asks for no
    // movie kind, a frame interval below 1, or a movie that cannot be started.
    TColonyRecorder(const TRecording& recording, QSize frameSize);
    ~TColonyRecorder();  // a recorder that was not finished leaves no movie
    TColonyRecorder(const TColonyRecorder&) = delete;
    TColonyRecorder& operator=(const TColonyRecorder&) = delete;

    // Whether cycle `cycle` wants a frame: the interval divides it and the last frame was not of it (a cycle
    // offered twice, as a paused run's, gives one frame).
    bool due(int32_t cycle) const;
    // The frame of cycle `cycle` when it is due: `picture` is called for it only then. A picture of another
    // size than the movie's is scaled to it.
    void offer(int32_t cycle, const std::function<QImage()>& picture);
    // Closes the movie whole and gives it its name (a movie of no frame leaves no file).
    void finish();

    const TRecording& recording() const { return settings; }
    QSize frameSize() const { return size; }
    int frameCount() const;

private:
    TRecording settings;
    QSize size;
    std::unique_ptr<TMovieWriter> writer;
    int64_t lastCycle = -1;
};

// The text burnt into a frame for cycle `cycle`: "day D  hour H  cycle C".
std::string movieTimeText(int32_t cycle);
// Burns the time of `cycle` into the top-left corner of the picture, dark blue on white.
void burnTime(QImage& picture, int32_t cycle);
