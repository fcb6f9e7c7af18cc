/*
 * Makes pictures of the nest in two stages: the core draws it once, unscaled, into a QImage, and
 * the painting functions then enlarge that image and lay the place counts over it. The image is a
 * snapshot, but a layout from worldLayout looks up the live simulation whenever counts are
 * painted. A file's path runs from writeFrame into paintFrame, directly for SVG and by way of
 * frameImage for the other formats, and the finished bytes gather in memory before the target is
 * opened.
 */
#include "picture/nestpicture.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QImageWriter>
#include <QPainter>
#include <QSvgGenerator>
#include <algorithm>

#include "display/displaymanager.h"
#include "kernel/place.h"
#include "kernel/simulation.h"
#include "picture/nestcanvas.h"
#include "picture/picturefile.h"
#include "text/errors.h"

namespace {

// The whole zoom at which the frame's nest is painted, and the scale (1 or less) applied over it.
int frameZoom(const TNestFrame& frame, double& scale) {
    scale = 1;
    if (!frame.size.isValid()) return std::max(frame.zoom, 1);
    // At least 1, so that an empty nest image does not divide by zero below.
    const int width = std::max(frame.base.width(), 1);
    const int height = std::max(frame.base.height(), 1);
    // The division rounds down. A nest of 200 x 100 in a frame of 500 x 400 gives min(2, 4) = 2;
    // in 150 x 400 it gives min(0, 4) = 0, and the scale becomes min(0.75, 4.0) = 0.75 over zoom
    // 1.
    const int zoom = std::min(frame.size.width() / width, frame.size.height() / height);
    if (zoom >= 1) return zoom;
    scale = std::min(static_cast<double>(frame.size.width()) / width, static_cast<double>(frame.size.height()) / height);
    return 1;
}

}  // namespace

TPlaceLayout worldLayout() {
    TPlaceLayout layout;
    layout.origin = QPoint(displayManager.originX, displayManager.originY);
    layout.side = displayManager.cellSize;
    // Captures nothing and reads the global simulation at each call, so the counts are those of
    // the moment of painting. Without a simulation or a place the count is 0.
    layout.stackedAt = [](int32_t x, int32_t y) {
        TAgentsPlace* place = simulation ? simulation->placeAt(x, y) : nullptr;
        if (place == nullptr) return 0;
        return static_cast<int>(std::count_if(place->agents.begin(), place->agents.end(),
                                              [](const auto& agent) { return agent->isActive(); }));
    };
    return layout;
}

QImage drawWorldNest() {
    const int side = displayManager.cellSize;
    TNestCanvas canvas(displayManager.nestWidth * side, displayManager.nestHeight * side);
    TCanvas* const shown = displayManager.canvas;
    const bool on = displayManager.displayOn;
    displayManager.canvas = &canvas;
    displayManager.displayOn = true;
    // The display manager points at a local canvas here, so both ways out must put the old pointer
    // and switch back; otherwise the core would go on drawing on a destroyed object.
    try {
        drawNest();
    } catch (...) {
        displayManager.canvas = shown;
        displayManager.displayOn = on;
        throw;
    }
    displayManager.canvas = shown;
    displayManager.displayOn = on;
    return canvas.image;
}

void paintPlaceCounts(QPainter& painter, int zoom, const TPlaceLayout& layout, const QRect& exposed) {
    if (!layout.stackedAt || layout.side <= 0) return;
    const int side = layout.side * zoom;
    // The 1-based place under a zoomed pixel: with a side of 9, an origin of 4 and zoom 2, pixel
    // 50 gives (50 - 8) / 18 + 1 = 3.
    auto placeOf = [&](int pixel, int origin) { return (pixel - origin * zoom) / side + 1; };
    // The font is set whole, never taken from the painter, so that a widget's and an image's paintings agree.
    QFont font;
    font.setPixelSize(std::max(8, side * 2 / 5));
    font.setBold(true);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const int firstY = std::max(1, placeOf(exposed.top(), layout.origin.y()));
    const int firstX = std::max(1, placeOf(exposed.left(), layout.origin.x()));
    // Only the lower end is limited, so stackedAt has to answer for places past the nest's edge
    // when the exposed area reaches beyond it.
    for (int y = firstY; y <= placeOf(exposed.bottom(), layout.origin.y()); ++y) {
        for (int x = firstX; x <= placeOf(exposed.right(), layout.origin.x()); ++x) {
            const int count = layout.stackedAt(x, y);
            if (count < 2) continue;
            const QString text = QString::number(count);
            // In the lower right corner of the place, on a light ground that keeps it readable.
            const QRect cell((layout.origin.x() + (x - 1) * layout.side) * zoom,
                             (layout.origin.y() + (y - 1) * layout.side) * zoom, side, side);
            QRect label(0, 0, metrics.horizontalAdvance(text) + 2, metrics.height());
            label.moveBottomRight(cell.bottomRight());
            painter.fillRect(label, QColor(255, 255, 255, 210));
            painter.setPen(QColor(0, 0, 96));
            painter.drawText(label, Qt::AlignCenter, text);
        }
    }
}

void paintNestPixels(QPainter& painter, const QImage& base, int zoom, const QRect& exposed) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (zoom == 1) {
        painter.drawImage(exposed.topLeft(), base, exposed);
    } else {
        // Only the picture pixels under the exposed area are scaled.
        QRect source(exposed.left() / zoom, exposed.top() / zoom, exposed.width() / zoom + 2, exposed.height() / zoom + 2);
        // The two spare pixels make up for the remainders lost in the divisions: at zoom 4, an
        // exposed left of 3 and width of 2 touches picture pixels 0 and 1, though 2 / 4 is 0. The
        // intersection drops what lies outside the image, and the target stays an exact multiple
        // of the source, which keeps the squares even.
        source = source.intersected(base.rect());
        const QRect target(source.left() * zoom, source.top() * zoom, source.width() * zoom, source.height() * zoom);
        painter.drawImage(target, base, source);
    }
}

void paintNest(QPainter& painter, const QImage& base, int zoom, const TPlaceLayout& layout, const QRect& exposed) {
    paintNestPixels(painter, base, zoom, exposed);
    paintPlaceCounts(painter, zoom, layout, exposed);
}

QSize frameSize(const TNestFrame& frame) {
    if (frame.size.isValid()) return frame.size;
    // The same lower limit of 1 as in frameZoom, so that the size and the painting agree.
    return frame.base.size() * std::max(frame.zoom, 1);
}

void paintFrame(QPainter& painter, const TNestFrame& frame) {
    double scale = 1;
    const int zoom = frameZoom(frame, scale);
    const QSize whole = frameSize(frame);
    const QSize nest = frame.base.size() * zoom;
    painter.save();
    if (frame.size.isValid()) {
        painter.fillRect(QRect(QPoint(0, 0), whole), Qt::white);
        const double width = nest.width() * scale;
        const double height = nest.height() * scale;
        // Centres the nest: 200 x 100 at zoom 2 in a frame of 500 x 400 starts at (50, 100).
        painter.translate(static_cast<int>((whole.width() - width) / 2), static_cast<int>((whole.height() - height) / 2));
        // A nest scaled down is drawn without counts, since this branch returns before paintNest.
        if (scale < 1) {
            painter.scale(scale, scale);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            painter.drawImage(QPoint(0, 0), frame.base);
            painter.restore();
            return;
        }
    }
    paintNest(painter, frame.base, zoom, frame.layout, QRect(QPoint(0, 0), nest));
    painter.restore();
}

QImage frameImage(const TNestFrame& frame) {
    QImage image(frameSize(frame), QImage::Format_RGB32);
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::white);
    QPainter painter(&image);
    paintFrame(painter, frame);
    painter.end();
    return image;
}

void writeFrame(const TNestFrame& frame, const std::string& path) {
    const QString name = QString::fromStdString(path);
    const QByteArray suffix = QFileInfo(name).suffix().toLower().toLatin1();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (suffix == "svg") {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(frameSize(frame));
        svg.setViewBox(QRect(QPoint(0, 0), frameSize(frame)));
        svg.setTitle(QStringLiteral("nest"));
        QPainter painter;
        if (!painter.begin(&svg)) throw EInOutError(path, "cannot draw the picture");
        paintFrame(painter, frame);
        // The generator completes its document when the painter ends, so this must come before the
        // bytes are used.
        painter.end();
    } else {
        // Checked before any painting; a name without an extension gives an empty suffix and is
        // refused here too.
        if (!QImageWriter::supportedImageFormats().contains(suffix)) {
            throw EInOutError(path, "not a picture file name (.png, .svg, .bmp or .jpg)");
        }
        if (!frameImage(frame).save(&buffer, suffix.constData())) throw EInOutError(path, "cannot draw the picture");
    }
    buffer.close();
    // Reached only with a complete picture, so a failed drawing leaves an existing file as it was.
    writePictureFile(path, bytes);
}
