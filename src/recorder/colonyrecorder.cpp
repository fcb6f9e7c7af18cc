/*
 * Feeds a movie writer with frames of one fixed size. The constructor checks the settings before
 * it creates the writer; offer then picks the cycles, fetches each wanted picture, fits its size
 * and pixel format, burns in the time if asked and passes it on, until finish ends the movie.
 */
#include "recorder/colonyrecorder.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "kernel/simulation.h"
#include "movie/moviewriter.h"
#include "text/errors.h"

TColonyRecorder::TColonyRecorder(const TRecording& recording, QSize frameSize) : settings(recording), size(frameSize) {
    const std::optional<TMovieKind> kind = movieKindOf(settings.path);
    if (!kind) throw EInOutError(settings.path, "a movie is a .mp4, .webm or .gif file");
    if (settings.frameEvery < 1) throw EInOutError(settings.path, "a frame every 1 cycle or more");
    writer = std::make_unique<TMovieWriter>(settings.path, *kind, size.width(), size.height(), settings.framesPerSecond);
}

// Defined here because the unique_ptr needs the whole TMovieWriter type to delete it.
TColonyRecorder::~TColonyRecorder() = default;

// With lastCycle starting at -1, cycle 0 gets a frame: an interval of 9 takes 0, 9, 18.
bool TColonyRecorder::due(int32_t cycle) const { return cycle % settings.frameEvery == 0 && cycle != lastCycle; }

void TColonyRecorder::offer(int32_t cycle, const std::function<QImage()>& picture) {
    if (!due(cycle)) return;
    QImage frame = picture();
    if (frame.size() != size) frame = frame.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Comes after the scaling, which may change the format; the xrgb32 layout below relies on it.
    frame = std::move(frame).convertToFormat(QImage::Format_RGB32);
    if (settings.showTime) burnTime(frame, cycle);
    writer->addFrame({frame.width(), frame.height(), static_cast<int>(frame.bytesPerLine()),
                      TMovieFrame::Layout::xrgb32, frame.constBits()});
    // Set only once the frame is added, so a cycle whose frame threw is still due.
    lastCycle = cycle;
}

void TColonyRecorder::finish() { writer->finish(); }

int TColonyRecorder::frameCount() const { return writer->frameCount(); }

std::string movieTimeText(int32_t cycle) {
    return "day " + std::to_string(dayOf(cycle)) + "  hour " + std::to_string(hourOfDay(cycle)) + "  cycle " +
           std::to_string(cycle);
}

void burnTime(QImage& picture, int32_t cycle) {
    QPainter painter(&picture);
    QFont font = painter.font();
    // A twentieth of the height within 9 to 24: 400 pixels give 20, 100 give 9.
    font.setPixelSize(std::clamp(picture.height() / 20, 9, 24));
    font.setBold(true);
    // Crisp letters on a plain ground: a few colours more, which a GIF's table keeps exact.
    font.setStyleStrategy(QFont::NoAntialias);
    painter.setFont(font);
    const QString text = QString::fromStdString(movieTimeText(cycle));
    const QFontMetrics metrics(font);
    const QRect label(2, 2, metrics.horizontalAdvance(text) + 6, metrics.height() + 2);
    painter.fillRect(label, Qt::white);
    painter.setPen(QColor(0, 0, 128));
    painter.drawText(label, Qt::AlignCenter, text);
}
