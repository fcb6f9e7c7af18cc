/*
 * Runs the ffprobe and ffmpeg programs through a shell and parses what they print, reads GIFs
 * in-process with giflib, and measures how far two pictures differ. Failures are not thrown here:
 * they come back as default figures, an empty picture, an empty list or -1, so a caller has to
 * check the result. Decoding a frame probes the movie first, because raw video carries no size of
 * its own.
 */
#include "movie/moviesupport.h"

#include <gif_lib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

// The standard output of a shell command; empty when it cannot be run.
std::string outputOf(const std::string& command) {
    std::string text;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return text;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    ::pclose(pipe);
    // The exit status is dropped, so a command that fails shows only as empty or short text.
    return text;
}

std::string quoted(const std::string& word) {
    std::string text = "'";
    // Nothing can be escaped inside single quotes, so a quote closes the word, adds an escaped
    // quote and reopens it: it's becomes 'it'\''s'.
    for (char c : word) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
}

}  // namespace

TProbe probeMovie(const std::string& path) {
    TProbe probe;
    const std::string text = outputOf(std::string(ORLIX_FFPROBE) + " -v error -select_streams v:0 -count_frames " +
                                      "-show_entries stream=codec_name,width,height,nb_read_frames:format=duration " +
                                      "-of default=noprint_wrappers=1 " + quoted(path) + " 2>/dev/null");
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t equals = line.find('=');
        // Only key=value lines count; keys that never appear leave the defaults of the probe in
        // place.
        if (equals == std::string::npos) continue;
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        if (key == "codec_name") probe.codec = value;
        if (key == "width") probe.width = std::atoi(value.c_str());
        if (key == "height") probe.height = std::atoi(value.c_str());
        // A value that is not a number, such as N/A, turns into 0 rather than staying at -1.
        if (key == "nb_read_frames") probe.frames = std::atoi(value.c_str());
        if (key == "duration") probe.duration = std::atof(value.c_str());
    }
    return probe;
}

TPixels decodeFrame(const std::string& path, int number) {
    const TProbe probe = probeMovie(path);
    if (probe.width <= 0 || probe.height <= 0) return {};
    // The backslash keeps the comma inside eq() from ending the filter, and the single quotes keep
    // the shell from taking the backslash.
    const std::string bytes = outputOf(std::string(ORLIX_FFMPEG) + " -v error -i " + quoted(path) +
                                       " -vf 'select=eq(n\\," + std::to_string(number) + ")' -frames:v 1" +
                                       " -f rawvideo -pix_fmt rgb24 - 2>/dev/null");
    // A number past the last frame yields no bytes and ends here; the exact match also keeps the
    // loops below within the buffer.
    if (bytes.size() != static_cast<std::size_t>(probe.width) * probe.height * 3) return {};
    TPixels picture(probe.width, probe.height, 0);
    for (int y = 0; y < probe.height; ++y) {
        for (int x = 0; x < probe.width; ++x) {
            // Read as unsigned, since a signed char of 0x80 or more would spread its sign bits
            // over the other channels.
            const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + 3 * (static_cast<std::size_t>(y) * probe.width + x);
            picture.set(x, y, static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2]);
        }
    }
    return picture;
}

std::vector<TPixels> decodeGif(const std::string& path) {
    std::vector<TPixels> frames;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (gif == nullptr) return frames;
    if (DGifSlurp(gif) == GIF_OK) {
        for (int k = 0; k < gif->ImageCount; ++k) {
            const SavedImage& image = gif->SavedImages[k];
            // An image's own colour table takes precedence over the one shared by the whole GIF.
            const ColorMapObject* table = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
            // Sized by the image's own rectangle: its offset on the screen and any transparency
            // are not applied.
            TPixels picture(image.ImageDesc.Width, image.ImageDesc.Height, 0);
            for (int y = 0; y < picture.height(); ++y) {
                for (int x = 0; x < picture.width(); ++x) {
                    const GifColorType c = table->Colors[image.RasterBits[y * picture.width() + x]];
                    picture.set(x, y, static_cast<uint32_t>(c.Red) << 16 | static_cast<uint32_t>(c.Green) << 8 | c.Blue);
                }
            }
            frames.push_back(picture);
        }
    }
    // Closing also frees the slurped images, so the pixels have to be copied out before this.
    DGifCloseFile(gif, &error);
    return frames;
}

int gifDelay(const std::string& path) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (gif == nullptr) return -1;
    // Stays -1 when the file cannot be read, holds no image, or its first image has no graphics
    // control block.
    int delay = -1;
    GraphicsControlBlock control;
    if (DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0 && DGifSavedExtensionToGCB(gif, 0, &control) == GIF_OK) {
        delay = control.DelayTime;
    }
    DGifCloseFile(gif, &error);
    return delay;
}

TDifference compare(const TPixels& a, const TPixels& b) {
    TDifference difference;
    const int width = std::min(a.width(), b.width());
    const int height = std::min(a.height(), b.height());
    // An empty picture, as from a failed decode, scores as the worst difference with a psnr of 0,
    // so it cannot pass for a match.
    if (width <= 0 || height <= 0) {
        difference.mean = 255;
        difference.largest = 255;
        return difference;
    }
    double sum = 0;
    double squares = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int shift : {16, 8, 0}) {
                const int d = std::abs(static_cast<int>((a.at(x, y) >> shift) & 0xFF) - static_cast<int>((b.at(x, y) >> shift) & 0xFF));
                sum += d;
                squares += static_cast<double>(d) * d;
                difference.largest = std::max(difference.largest, d);
            }
        }
    }
    const double count = 3.0 * width * height;
    difference.mean = sum / count;
    const double meanSquare = squares / count;
    // Identical pictures would divide by zero, so they get a fixed 99. If every channel is off by
    // 10, the mean square is 100 and the result about 28.1.
    difference.psnr = meanSquare == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / meanSquare);
    return difference;
}
