#pragma once
// Reading movies back for the tests: ffprobe's figures, one frame decoded by ffmpeg, a GIF's frames decoded
// by giflib, and the comparison of two pictures.

#include <cstdint>
#include <string>
#include <vector>

#include "movie/moviewriter.h"

// A picture of 0xRRGGBB words, row after row.
class TPixels {
public:
    TPixels() = default;
    TPixels(int width, int height, uint32_t fill) : w(width), h(height), words(static_cast<std::size_t>(width) * height, fill) {}
    int width() const { return w; }
    int height() const { return h; }
    uint32_t at(int x, int y) const { return words[static_cast<std::size_t>(y) * w + x]; }
    void set(int x, int y, uint32_t colour) { words[static_cast<std::size_t>(y) * w + x] = colour; }
    TMovieFrame frame() const {
        return {w, h, 4 * w, TMovieFrame::Layout::xrgb32, reinterpret_cast<const uint8_t*>(words.data())};
    }

private:
    int w = 0, h = 0;
    std::vector<uint32_t> words;
};

// What ffprobe says of a movie's first video stream; frames is counted by decoding them all, -1 when
// ffprobe cannot read the file.
struct TProbe {
    std::string codec;
    int width = 0;
    int height = 0;
    int frames = -1;
    double duration = 0;
};
TProbe probeMovie(const std::string& path);

// Frame `number` (from 0) of a movie decoded by ffmpeg; an empty picture when there is none.
TPixels decodeFrame(const std::string& path, int number);

// Every frame of a GIF, decoded by giflib.
std::vector<TPixels> decodeGif(const std::string& path);
// The delay of a GIF's first frame, in hundredths of a second.
int gifDelay(const std::string& path);

// Over the pixels both pictures have (the smaller size): the mean and the largest difference of a channel,
// and the peak signal-to-noise ratio in decibels.
struct TDifference {
    double mean = 0;
    int largest = 0;
    double psnr = 0;
};
TDifference compare(const TPixels& a, const TPixels& b);
