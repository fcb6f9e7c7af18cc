/*
 * Turns pictures into a movie file, with the encoding on a thread of its own. Adding a frame
 * copies its pixels into a short queue; the worker takes them out in order and passes them to the
 * encoder of the movie's kind. Finishing waits for the queue to empty, writes the file's end and
 * renames the temporary file. The encoder has no lock: the worker uses it while frames are
 * pending, the caller only after the drain. An exception in the worker is kept and raised in the
 * caller's next push or drain.
 */
#include "movie/moviewriter.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "text/errors.h"

namespace {

std::string lowerExtension(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder: "/a.b/movie" has its dot at 2 and its slash
    // at 4, so it has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string extension = path.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

std::string systemReason(int error) {
    std::string reason = std::strerror(error);
    // The reason follows a colon in the messages, so its first letter is made small; the cast
    // keeps a negative char out of tolower, which is undefined for it.
    if (!reason.empty()) reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
    return reason;
}

std::string ffmpegReason(int error) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return text;
}

// A file of a unique name beside `target` (TARGET.PID.N.tmp), created exclusively and never through a link.
int createTemporary(const std::string& target, std::string& name) {
    // Counts over all movies of the process, so two writers to the same target get different
    // names: "a.gif" in process 42 gives "a.gif.42.0.tmp", then "a.gif.42.1.tmp".
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = target + "." + std::to_string(::getpid()) + "." + std::to_string(counter++) + ".tmp";
        const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        // Only a name already taken is worth another try; any other error goes back at once as -1
        // with errno still telling the reason.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// The red, green and blue of pixel x of a row.
struct TRgb {
    uint8_t r, g, b;
};
TRgb pixelOf(const TMovieFrame& frame, const uint8_t* row, int x) {
    if (frame.layout == TMovieFrame::Layout::rgb24) return {row[3 * x], row[3 * x + 1], row[3 * x + 2]};
    uint32_t word;
    // Copying the bytes avoids an unaligned or wrongly typed read. The shifts then work on the
    // word's value, so they hold in either byte order: 0xFF102030 gives 0x10, 0x20 and 0x30, the
    // casts dropping the bits above.
    std::memcpy(&word, row + 4 * static_cast<std::size_t>(x), sizeof word);
    return {static_cast<uint8_t>(word >> 16), static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word)};
}

}  // namespace

std::optional<TMovieKind> movieKindOf(const std::string& path) {
    const std::string extension = lowerExtension(path);
    if (extension == ".mp4") return TMovieKind::mp4;
    if (extension == ".webm") return TMovieKind::webm;
    if (extension == ".gif") return TMovieKind::gif;
    return std::nullopt;
}

// What every kind of movie shares: the temporary file and its renaming; each kind encodes its frames.
struct TMovieWriter::TEncoder {
    TEncoder(const std::string& path, TMovieKind kind, int width, int height)
        : path(path), kind(kind), width(width), height(height) {}
    // Undoes whatever commit has not completed. A set descriptor is still open and a set name
    // still stands for an unfinished file; after a successful commit both are cleared and nothing
    // happens here. It also runs when a derived constructor throws, after the members of the
    // derived class are gone.
    virtual ~TEncoder() {
        if (fd >= 0) ::close(fd);
        if (!temporary.empty()) ::unlink(temporary.c_str());
    }
    TEncoder(const TEncoder&) = delete;
    TEncoder& operator=(const TEncoder&) = delete;

    virtual void encode(const TMovieFrame& frame) = 0;
    virtual void close() = 0;  // everything written, the descriptor left open for the rename

    void open() {
        fd = createTemporary(path, temporary);
        if (fd < 0) {
            // Saved first, because clearing the name and building the message could change errno.
            // The name is cleared because the file was not made here and the destructor must not
            // remove it.
            const int error = errno;
            temporary.clear();
            fail("cannot create a temporary file: " + systemReason(error));
        }
    }
    [[noreturn]] void fail(const std::string& message) const { throw EInOutError(path, message); }

    // The temporary file synced, closed and renamed to the movie's name.
    void commit() {
        // The data must reach the disk before the rename, or a crash could leave the movie's name
        // on an incomplete file.
        if (::fsync(fd) != 0) fail("cannot write: " + systemReason(errno));
        const int closed = ::close(fd);
        // The descriptor is given up even when close reports an error; a second close in the
        // destructor could hit a number already reused by another thread.
        fd = -1;
        if (closed != 0) fail("cannot write: " + systemReason(errno));
        // Both names are in the same folder, so the rename replaces an existing movie in one step.
        if (std::rename(temporary.c_str(), path.c_str()) != 0) fail("cannot give the movie its name: " + systemReason(errno));
        temporary.clear();
    }

    std::string path;
    TMovieKind kind;
    int width;
    int height;
    // Frames handed to the queue, not frames already encoded; the caller's thread counts them.
    int frames = 0;
    bool done = false;
    // Set before a step that may throw and cleared after it, so an exception leaves it set and the
    // movie refuses further work.
    bool broken = false;
    int fd = -1;
    std::string temporary;
};

namespace {

// MP4 with H.264 and WebM with VP9, through libavformat's muxer writing to the temporary file's descriptor.
class TFfmpegEncoder : public TMovieWriter::TEncoder {
public:
    TFfmpegEncoder(const std::string& path, TMovieKind kind, int width, int height, int framesPerSecond)
        : TEncoder(path, kind, width, height) {
        // Chroma is kept at half the resolution, which wants an even size.
        const int codedWidth = width + (width & 1);
        // Adding the lowest bit rounds up to even: 7 becomes 8, while 8 stays 8.
        const int codedHeight = height + (height & 1);
        const bool h264 = kind == TMovieKind::mp4;
        // The writer reports its own failures; the libraries' notes on every movie would only be noise.
        av_log_set_level(AV_LOG_ERROR);
        const AVCodec* codec = avcodec_find_encoder(h264 ? AV_CODEC_ID_H264 : AV_CODEC_ID_VP9);
        if (codec == nullptr) fail(std::string("no ") + (h264 ? "H.264" : "VP9") + " encoder in FFmpeg's libraries");
        // The container is named outright, since the temporary file's name ends in .tmp and would
        // not reveal it.
        if (avformat_alloc_output_context2(&format, nullptr, h264 ? "mp4" : "webm", nullptr) < 0 || format == nullptr) {
            fail("cannot start the movie's container");
        }
        stream = avformat_new_stream(format, nullptr);
        context = avcodec_alloc_context3(codec);
        packet = av_packet_alloc();
        picture = av_frame_alloc();
        // One check serves all four allocations, because those that succeeded are released by
        // parts when fail throws.
        if (stream == nullptr || context == nullptr || packet == nullptr || picture == nullptr) fail("out of memory");
        context->width = codedWidth;
        context->height = codedHeight;
        // One tick is one frame, so a frame's time stamp is simply its number: at 25 frames a
        // second, stamp 50 is shown at 2 seconds.
        context->time_base = AVRational{1, framesPerSecond};
        context->framerate = AVRational{framesPerSecond, 1};
        context->pix_fmt = AV_PIX_FMT_YUV420P;
        // A key frame at least every two seconds, 50 frames at a rate of 25, keeps seeking quick
        // without making the file much larger.
        context->gop_size = std::max(1, framesPerSecond * 2);
        context->thread_count = 0;  // as many as the machine has: the encoder keeps up on the other cores
        // These tags describe what swscale makes of RGB by default, BT.601 at limited range. With
        // other tags a player would decode the colours with the wrong matrix and shift them.
        context->color_range = AVCOL_RANGE_MPEG;
        context->colorspace = AVCOL_SPC_SMPTE170M;
        context->color_primaries = AVCOL_PRI_SMPTE170M;
        context->color_trc = AVCOL_TRC_SMPTE170M;
        // Containers such as MP4 keep the codec's parameters in their own header, so the encoder
        // must be told before it is opened not to put them in the stream.
        if (format->oformat->flags & AVFMT_GLOBALHEADER) context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        AVDictionary* options = nullptr;
        if (h264) {
            // Sharp edges of small pictures: little loss, an encoder that keeps up with a running colony.
            av_dict_set(&options, "preset", "veryfast", 0);
            av_dict_set(&options, "crf", "18", 0);
        } else {
            av_dict_set(&options, "crf", "24", 0);
            // For VP9 a bit rate of 0 makes crf a pure quality target; with another rate it would
            // be limited by that rate.
            av_dict_set(&options, "b", "0", 0);
            av_dict_set(&options, "deadline", "realtime", 0);
            av_dict_set(&options, "cpu-used", "8", 0);
            av_dict_set(&options, "row-mt", "1", 0);
        }
        // Opening takes the options it knows out of the dictionary and leaves the rest, so the
        // dictionary is freed before the result is checked.
        const int opened = avcodec_open2(context, codec, &options);
        av_dict_free(&options);
        if (opened < 0) fail("cannot open the encoder: " + ffmpegReason(opened));
        // Done after the opening, which is when the encoder has filled in its extra data for the
        // container's header.
        if (avcodec_parameters_from_context(stream->codecpar, context) < 0) fail("cannot set up the movie's stream");
        // This is a wish: writing the header may replace it with a time base of the muxer's own,
        // which is why send rescales each packet.
        stream->time_base = context->time_base;
        stream->avg_frame_rate = context->framerate;

        picture->format = context->pix_fmt;
        picture->width = codedWidth;
        picture->height = codedHeight;
        // Format, width and height must be set by now, as they decide the size of the planes.
        if (av_frame_get_buffer(picture, 0) < 0) fail("out of memory");

        // The file is made only once the encoder is ready, so a missing codec or a refused setting
        // touches no disk.
        open();
        constexpr int bufferSize = 1 << 16;
        // The buffer must come from av_malloc, because libavformat may free it and put another in
        // its place.
        auto* buffer = static_cast<unsigned char*>(av_malloc(bufferSize));
        if (buffer == nullptr) fail("out of memory");
        output = avio_alloc_context(buffer, bufferSize, 1, this, nullptr, &TFfmpegEncoder::writePacket,
                                    &TFfmpegEncoder::seekTo);
        if (output == nullptr) {
            // No context took the buffer over, so parts does not know it and it must be freed by
            // hand.
            av_free(buffer);
            fail("out of memory");
        }
        output->seekable = AVIO_SEEKABLE_NORMAL;
        format->pb = output;
        // Tells libavformat that the output belongs to the caller, so it does not try to close it.
        format->flags |= AVFMT_FLAG_CUSTOM_IO;
        const int started = avformat_write_header(format, nullptr);
        if (started < 0) fail(writeFailure("cannot write the movie's header: ", started));
    }

    // Runs on the worker thread. It converts the pixels into the one reused picture, pads odd
    // sizes, stamps the picture and sends it to the codec.
    void encode(const TMovieFrame& frame) override {
        const AVPixelFormat source = frame.layout == TMovieFrame::Layout::rgb24 ? AV_PIX_FMT_RGB24 : AV_PIX_FMT_RGB32;
        // The cached scaler is kept while size and layout stay the same and replaced when a frame
        // comes in the other layout. Source and target sizes are equal, so pixels change format
        // but are not resized.
        scaler = sws_getCachedContext(scaler, width, height, source, width, height, AV_PIX_FMT_YUV420P,
                                      SWS_POINT, nullptr, nullptr, nullptr);
        if (scaler == nullptr) fail("cannot convert the frame's pixels");
        // The encoder may still hold a reference to the last picture's buffer; this gives the
        // picture a buffer of its own, so the new pixels do not overwrite a frame still being
        // encoded.
        if (av_frame_make_writable(picture) < 0) fail("out of memory");
        const uint8_t* planes[1] = {frame.pixels};
        const int strides[1] = {frame.bytesPerLine};
        sws_scale(scaler, planes, strides, 0, height, picture->data, picture->linesize);
        // The extra column and row of an odd size repeat the last ones (chroma already covers them).
        uint8_t* luma = picture->data[0];
        const int stride = picture->linesize[0];
        // For a width of 5 the coded width is 6, and column 5 of each row takes the value of
        // column 4.
        if (width & 1) {
            for (int y = 0; y < height; ++y) luma[y * stride + width] = luma[y * stride + width - 1];
        }
        // Comes after the column, so that the copied row already has its extra pixel and the new
        // corner is filled too. In a 5x3 picture, row 3 takes all 6 bytes of row 2.
        if (height & 1) std::memcpy(luma + height * stride, luma + (height - 1) * stride, picture->width);
        picture->pts = nextPts++;
        send(picture);
    }

    void close() override {
        // No frame means the end: the encoder gives out the packets it held back, which must be in
        // the file before the trailer.
        send(nullptr);
        const int ended = av_write_trailer(format);
        if (ended < 0) fail(writeFailure("cannot write the movie's end: ", ended));
        // The last bytes may still sit in the output's buffer. They must reach the descriptor
        // before commit syncs it, and a failure to write them shows only in writeError.
        avio_flush(output);
        if (writeError != 0) fail("cannot write: " + systemReason(writeError));
    }

private:
    void send(const AVFrame* frame) {
        int result = avcodec_send_frame(context, frame);
        if (result < 0) fail("cannot encode a frame: " + ffmpegReason(result));
        // One frame may yield no packet or several, since the encoder looks ahead, so packets are
        // taken until it has none ready.
        while ((result = avcodec_receive_packet(context, packet)) >= 0) {
            if (packet->duration == 0) packet->duration = 1;
            // Turns frame numbers into the container's ticks: at 25 frames a second and a
            // container counting in 1/1000, stamp 3 becomes 120.
            av_packet_rescale_ts(packet, context->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // The muxer takes over the packet's data and leaves the packet blank, ready for the
            // next round.
            const int written = av_interleaved_write_frame(format, packet);
            if (written < 0) fail(writeFailure("cannot write a frame: ", written));
        }
        // EAGAIN means the encoder wants another frame and EOF that it is drained; both end the
        // loop normally.
        if (result != AVERROR(EAGAIN) && result != AVERROR_EOF) fail("cannot encode a frame: " + ffmpegReason(result));
    }

    std::string writeFailure(const std::string& what, int result) const {
        // The errno kept by writePacket names the real cause, such as a full disk, better than the
        // code that came back through the library.
        return what + (writeError != 0 ? systemReason(writeError) : ffmpegReason(result));
    }

    // Called by libavformat when its buffer is to be written. A single write may take only part of
    // the data, so it goes on until all is taken, and repeats a call broken off by a signal.
    static int writePacket(void* opaque, uint8_t* data, int size) {
        auto* self = static_cast<TFfmpegEncoder*>(opaque);
        int left = size;
        while (left > 0) {
            const ssize_t n = ::write(self->fd, data, static_cast<std::size_t>(left));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                // A write that takes nothing sets no errno, so it is reported as a full disk.
                self->writeError = n == 0 ? ENOSPC : errno;
                return AVERROR(self->writeError);
            }
            data += n;
            left -= static_cast<int>(n);
        }
        return size;
    }

    static int64_t seekTo(void* opaque, int64_t offset, int whence) {
        auto* self = static_cast<TFfmpegEncoder*>(opaque);
        // A question for the file's size, not a move: the position is put back afterwards so that
        // the next write continues where it was.
        if (whence == AVSEEK_SIZE) {
            const off_t here = ::lseek(self->fd, 0, SEEK_CUR);
            const off_t end = ::lseek(self->fd, 0, SEEK_END);
            ::lseek(self->fd, here, SEEK_SET);
            return end;
        }
        // AVSEEK_FORCE is a flag of FFmpeg's that lseek does not know, so it is masked out of
        // whence.
        const off_t at = ::lseek(self->fd, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
        return at < 0 ? AVERROR(errno) : at;
    }

    // FFmpeg's objects, freed also when the constructor fails half way.
    struct TParts {
        TParts() = default;
        TParts(const TParts&) = delete;
        TParts& operator=(const TParts&) = delete;
        // Each of these calls accepts a null pointer, except the reach into output, which is
        // checked; a half-built set is therefore released the same way as a full one.
        ~TParts() {
            if (output != nullptr) {
                // Freed through the context, as libavformat may have replaced the buffer first
                // allocated.
                av_freep(&output->buffer);
                avio_context_free(&output);
            }
            sws_freeContext(scaler);
            av_frame_free(&picture);
            av_packet_free(&packet);
            avcodec_free_context(&context);
            avformat_free_context(format);
        }
        AVFormatContext* format = nullptr;
        AVCodecContext* context = nullptr;
        AVPacket* packet = nullptr;
        AVFrame* picture = nullptr;
        AVIOContext* output = nullptr;
        SwsContext* scaler = nullptr;
    };
    // A member with its own destructor, because a constructor that throws does not run its own
    // class's destructor but does destroy the finished members.
    TParts parts;
    AVFormatContext*& format = parts.format;
    AVCodecContext*& context = parts.context;
    AVPacket*& packet = parts.packet;
    AVFrame*& picture = parts.picture;
    AVIOContext*& output = parts.output;
    SwsContext*& scaler = parts.scaler;
    // Belongs to format and is freed with it.
    AVStream* stream = nullptr;
    int64_t nextPts = 0;  // the encoding thread's count of frames
    // The errno of the last failed write, 0 while there is none; it carries the cause past the
    // library, whose callbacks return just a code.
    int writeError = 0;
};

// An animated GIF through giflib: each frame with a colour table of its own, exact when the frame has at most
// 256 colours (a nest picture does), else the library's quantiser's; the movie loops.
class TGifEncoder : public TMovieWriter::TEncoder {
public:
    // The delay is rounded to whole hundredths: 30 frames a second give 3.33 and so 3, while 60
    // give 1.67 and so 2. At 100 the result of 1 is raised to 2, and the movie plays at half
    // speed.
    TGifEncoder(const std::string& path, int width, int height, int framesPerSecond)
        : TEncoder(path, TMovieKind::gif, width, height),
          // The delay is counted in hundredths of a second; browsers draw delays below 2 slower.
          delay(std::max(2, static_cast<int>(std::lround(100.0 / framesPerSecond)))) {
        // The format stores each side in 16 bits.
        if (width > 65535 || height > 65535) fail("a GIF is at most 65535 pixels a side");
        open();
        // giflib writes through writeBytes, to the temporary file's descriptor, which stays ours.
        int error = 0;
        gif = EGifOpen(this, &TGifEncoder::writeBytes, &error);
        if (gif == nullptr) fail(std::string("cannot start the GIF: ") + GifErrorString(error));
        // Extensions, used here for looping and delays, exist only from GIF89a on, and the version
        // must be chosen before the screen descriptor is written.
        EGifSetGifVersion(gif, true);
        // No colour table for the whole file is given, since every frame brings its own.
        check(EGifPutScreenDesc(gif, width, height, 8, 0, nullptr));
        static const unsigned char application[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
        static const unsigned char loopForever[] = {1, 0, 0};
        check(EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE));
        check(EGifPutExtensionBlock(gif, sizeof application, application));
        check(EGifPutExtensionBlock(gif, sizeof loopForever, loopForever));
        check(EGifPutExtensionTrailer(gif));
        // One index a pixel, reused by each frame; the cast makes the product a size_t, as 65535 x
        // 65535 would overflow an int.
        indices.resize(static_cast<std::size_t>(width) * height);
    }

    void encode(const TMovieFrame& frame) override {
        std::vector<GifColorType> colours;
        // A failed exact attempt leaves partial colours and indices behind; quantise overwrites
        // both.
        if (!exactColours(frame, colours)) quantise(frame, colours);
        // A GIF colour table has a power of two of entries, 2 at least: 5 colours get a table of
        // 8, the unused entries being black, and 1 colour gets a table of 2.
        int tableSize = 2;
        while (tableSize < static_cast<int>(colours.size())) tableSize *= 2;
        colours.resize(static_cast<std::size_t>(tableSize), GifColorType{0, 0, 0});
        ColorMapObject* table = GifMakeMapObject(tableSize, colours.data());
        if (table == nullptr) fail("out of memory");
        GraphicsControlBlock control{};
        // Each frame covers the whole picture with opaque pixels, so nothing of the one before
        // shows through and no disposal is needed.
        control.DisposalMode = DISPOSAL_UNSPECIFIED;
        control.DelayTime = delay;
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType extension[4];
        const std::size_t length = EGifGCBToExtension(&control, extension);
        // The control block applies to the image that follows, so it must be written before the
        // image descriptor.
        int result = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension);
        if (result == GIF_OK) result = EGifPutImageDesc(gif, 0, 0, width, height, false, table);
        // giflib keeps a copy of the table, so ours is freed here, before check may throw and leak
        // it.
        GifFreeMapObject(table);
        check(result);
        for (int y = 0; y < height; ++y) check(EGifPutLine(gif, indices.data() + static_cast<std::size_t>(y) * width, width));
    }

    void close() override {
        int error = 0;
        const int result = EGifCloseFile(gif, &error);
        // Cleared before the result is checked, so that the handle's destructor does not close the
        // file a second time.
        gif = nullptr;
        if (result != GIF_OK) fail(gifFailure(error));
    }

private:
    void check(int result) const {
        // Reads the error from the open GIF, so it must not be used after close, which gets its
        // error through a variable instead.
        if (result != GIF_OK) fail(gifFailure(gif->Error));
    }
    // The system's reason when the file took less than was written, else giflib's.
    std::string gifFailure(int error) const {
        if (writeError != 0) return "cannot write: " + systemReason(writeError);
        return std::string("cannot write: ") + GifErrorString(error);
    }

    static int writeBytes(GifFileType* file, const GifByteType* data, int size) {
        auto* self = static_cast<TGifEncoder*>(file->UserData);
        int written = 0;
        while (written < size) {
            const ssize_t n = ::write(self->fd, data + written, static_cast<std::size_t>(size - written));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                self->writeError = n == 0 ? ENOSPC : errno;
                break;
            }
            written += static_cast<int>(n);
        }
        // A count smaller than size is how giflib learns of the failure; the cause stays in
        // writeError.
        return written;
    }

    // The frame's own colours, when there are at most 256 of them, and the index of each pixel.
    bool exactColours(const TMovieFrame& frame, std::vector<GifColorType>& colours) {
        std::unordered_map<uint32_t, uint8_t> known;
        // Neighbours mostly share their colour: the last one is looked up once.
        uint32_t lastKey = 0xFFFFFFFF;
        // The starting key has bits above the 24 of a colour and so equals none: the first pixel
        // is looked up and this 0 is replaced before use.
        uint8_t lastIndex = 0;
        for (int y = 0; y < height; ++y) {
            const uint8_t* row = frame.pixels + static_cast<std::ptrdiff_t>(y) * frame.bytesPerLine;
            GifByteType* out = indices.data() + static_cast<std::size_t>(y) * width;
            for (int x = 0; x < width; ++x) {
                const TRgb pixel = pixelOf(frame, row, x);
                const uint32_t key = (uint32_t{pixel.r} << 16) | (uint32_t{pixel.g} << 8) | pixel.b;
                if (key != lastKey) {
                    auto found = known.find(key);
                    if (found == known.end()) {
                        // Indices 0 to 255 are taken, so a 257th colour has no place and the frame
                        // goes to the quantiser.
                        if (known.size() == 256) return false;
                        // The map's size is read before the insertion, so the new index is the
                        // place the colour gets in colours on the next line: the first colour is
                        // 0, the second 1.
                        found = known.emplace(key, static_cast<uint8_t>(known.size())).first;
                        colours.push_back(GifColorType{pixel.r, pixel.g, pixel.b});
                    }
                    lastKey = key;
                    lastIndex = found->second;
                }
                out[x] = lastIndex;
            }
        }
        return true;
    }

    // The library wants the three channels in separate arrays, so the rows are unpacked first,
    // dropping any padding at their ends. It fills indices as well as colours.
    void quantise(const TMovieFrame& frame, std::vector<GifColorType>& colours) {
        const std::size_t count = static_cast<std::size_t>(width) * height;
        std::vector<GifByteType> red(count), green(count), blue(count);
        for (int y = 0; y < height; ++y) {
            const uint8_t* row = frame.pixels + static_cast<std::ptrdiff_t>(y) * frame.bytesPerLine;
            for (int x = 0; x < width; ++x) {
                const TRgb pixel = pixelOf(frame, row, x);
                const std::size_t at = static_cast<std::size_t>(y) * width + x;
                red[at] = pixel.r;
                green[at] = pixel.g;
                blue[at] = pixel.b;
            }
        }
        int size = 256;
        colours.assign(256, GifColorType{0, 0, 0});
        if (GifQuantizeBuffer(static_cast<unsigned>(width), static_cast<unsigned>(height), &size, red.data(),
                              green.data(), blue.data(), indices.data(), colours.data()) != GIF_OK) {
            fail("cannot reduce the frame to 256 colours");
        }
        // The quantiser sets size to the number of entries it used, which may be below 256; a
        // smaller table may then do.
        colours.resize(static_cast<std::size_t>(std::max(size, 1)));
    }

    // The open GIF, closed also when the constructor fails half way.
    struct TGifFile {
        TGifFile() = default;
        TGifFile(const TGifFile&) = delete;
        TGifFile& operator=(const TGifFile&) = delete;
        ~TGifFile() {
            // Closing may still write to the descriptor. That works because members are destroyed
            // before the base class, which closes it.
            if (file != nullptr) EGifCloseFile(file, nullptr);
        }
        GifFileType* file = nullptr;
    };

    int delay;
    int writeError = 0;
    TGifFile handle;
    GifFileType*& gif = handle.file;
    std::vector<GifByteType> indices;
};

}  // namespace

// The frames waiting for the encoder, and the thread that encodes them: the caller's cost of a frame is a copy of
// its pixels, and the encoding runs on another core. At most `depth` frames wait; a caller that is faster waits.
struct TMovieWriter::TQueue {
    // Bounds the memory: with the frame being encoded and the one a caller is waiting to add, up
    // to six copies of the pixels exist.
    static constexpr std::size_t depth = 4;
    struct TPending {
        TMovieFrame::Layout layout;
        int bytesPerLine;
        std::vector<uint8_t> pixels;
    };

    explicit TQueue(TEncoder& encoder) : encoder(encoder), worker([this] { work(); }) {}
    // Frames still waiting are dropped: the worker ends after the frame in hand. A movie to be
    // kept must be drained first, as finish does.
    ~TQueue() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        changed.notify_all();
        worker.join();
    }
    TQueue(const TQueue&) = delete;
    TQueue& operator=(const TQueue&) = delete;

    // Hands a frame over once there is room; the failure of an earlier frame is raised here instead.
    void push(const TMovieFrame& frame) {
        // Rows are packed without padding: 10 pixels take 30 bytes as rgb24 and 40 as xrgb32.
        const std::size_t rowBytes = static_cast<std::size_t>(frame.width) * (frame.layout == TMovieFrame::Layout::rgb24 ? 3 : 4);
        // The pixels are copied before the lock is taken, so the worker is not held up meanwhile.
        TPending pending{frame.layout, static_cast<int>(rowBytes), std::vector<uint8_t>(rowBytes * frame.height)};
        for (int y = 0; y < frame.height; ++y) {
            std::memcpy(pending.pixels.data() + y * rowBytes, frame.pixels + static_cast<std::ptrdiff_t>(y) * frame.bytesPerLine,
                        rowBytes);
        }
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return waiting.size() < depth || failure; });
        // The failure is not cleared, so each later push or drain raises it again.
        if (failure) std::rethrow_exception(failure);
        waiting.push_back(std::move(pending));
        // Caller and worker wait on the same condition variable for different things, so all are
        // woken and each checks its own condition.
        changed.notify_all();
    }
    // Waits until every frame handed over is encoded; raises the failure of one.
    void drain() {
        std::unique_lock<std::mutex> lock(mutex);
        // An empty queue is not enough, as the last frame leaves it before it is encoded; busy
        // covers that time.
        changed.wait(lock, [this] { return (waiting.empty() && !busy) || failure; });
        if (failure) std::rethrow_exception(failure);
    }

private:
    void work() {
        std::unique_lock<std::mutex> lock(mutex);
        while (true) {
            // After a failure no further frame is taken, and the thread sleeps until it is told to
            // stop.
            changed.wait(lock, [this] { return stopping || (!waiting.empty() && !failure); });
            if (stopping) return;
            TPending pending = std::move(waiting.front());
            waiting.pop_front();
            busy = true;
            // The lock is released while encoding, so the caller can add frames during this slow
            // part.
            lock.unlock();
            std::exception_ptr failed;
            try {
                encoder.encode({encoder.width, encoder.height, pending.bytesPerLine, pending.layout, pending.pixels.data()});
            } catch (...) {
                // An exception leaving a thread would end the program, so it is kept for the
                // caller's thread.
                failed = std::current_exception();
            }
            lock.lock();
            // Changed under the same lock as failure, so a drain that sees the failure finds the
            // worker done with the encoder.
            busy = false;
            if (failed) failure = failed;
            changed.notify_all();
        }
    }

    // Must outlive the queue, whose thread uses it until joined.
    TEncoder& encoder;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<TPending> waiting;
    bool busy = false;
    bool stopping = false;
    std::exception_ptr failure;
    std::thread worker;  // last: it starts once the rest is ready
};

TMovieWriter::TMovieWriter(const std::string& path, TMovieKind kind, int width, int height, int framesPerSecond) {
    if (width < 1 || height < 1) throw EInOutError(path, "a movie's frames are 1 pixel or more a side");
    if (framesPerSecond < 1) throw EInOutError(path, "a movie shows 1 frame a second or more");
    if (kind == TMovieKind::gif) {
        encoder = std::make_unique<TGifEncoder>(path, width, height, framesPerSecond);
    } else {
        encoder = std::make_unique<TFfmpegEncoder>(path, kind, width, height, framesPerSecond);
    }
    // Made last, because its thread may use the encoder at once.
    queue = std::make_unique<TQueue>(*encoder);
}

// The encoding thread stops before the encoder goes.
TMovieWriter::~TMovieWriter() { queue.reset(); }

void TMovieWriter::addFrame(const TMovieFrame& frame) {
    if (encoder->done || encoder->broken) encoder->fail("the movie takes no more frames");
    // Checked before broken is set: a frame of the wrong size is refused, but the movie can go on
    // with the next one.
    if (frame.width != encoder->width || frame.height != encoder->height || frame.pixels == nullptr) {
        encoder->fail("a frame of " + std::to_string(frame.width) + "x" + std::to_string(frame.height) +
                      " pixels in a movie of " + std::to_string(encoder->width) + "x" + std::to_string(encoder->height));
    }
    // Stays set if push throws, so later calls to addFrame and finish fail instead of leaving a
    // gap in the movie.
    encoder->broken = true;
    queue->push(frame);
    encoder->broken = false;
    ++encoder->frames;
}

void TMovieWriter::finish() {
    // A second call after success does nothing.
    if (encoder->done) return;
    if (encoder->broken) encoder->fail("the movie takes no more frames");
    encoder->broken = true;
    // From here the worker is idle, so the encoder may be closed on the caller's thread.
    queue->drain();
    // A movie of no frame is no file: the temporary one goes with the encoder.
    if (encoder->frames > 0) {
        encoder->close();
        // Needs close first: it renames whatever the descriptor has received.
        encoder->commit();
    }
    encoder->broken = false;
    encoder->done = true;
}

const std::string& TMovieWriter::path() const { return encoder->path; }
TMovieKind TMovieWriter::kind() const { return encoder->kind; }
int TMovieWriter::width() const { return encoder->width; }
int TMovieWriter::height() const { return encoder->height; }
int TMovieWriter::frameCount() const { return encoder->frames; }
bool TMovieWriter::finished() const { return encoder->done; }
