/*
 * Draws rectangles, bitmaps and text into an image in memory and remembers which parts changed.
 * Each drawing call clips to the image, notes the area touched and then calls onChange.
 * takeChanges hands over the collected area and starts afresh, so a viewer can repaint just that;
 * when the list gets too long or the area is unknown, the whole image counts as changed.
 */
#include "picture/nestcanvas.h"

#include <QPainter>
#include <algorithm>

namespace {

constexpr QRgb opaque(TColour colour) { return 0xFF000000u | (colour & 0xFFFFFFu); }

}  // namespace

// A side of 0 or less becomes 1, as an image without pixels could not be drawn on.
TNestCanvas::TNestCanvas(int width, int height)
    : image(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32) {
    image.fill(Qt::white);
}

void TNestCanvas::fillRect(const TRect& rect, TColour colour) {
    int left = std::max(rect.left, 0);
    int top = std::max(rect.top, 0);
    int right = std::min(rect.right, image.width());
    int bottom = std::min(rect.bottom, image.height());
    QRgb value = opaque(colour);
    for (int y = top; y < bottom; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // A rectangle outside the image may have right below left; max makes the range empty.
        std::fill(line + left, line + std::max(left, right), value);
    }
    // QRect's corners are inclusive, hence the - 1.
    touch(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
    changed();
}

void TNestCanvas::drawBitmap(const TBitmap& bitmap, int x, int y, TColour transparent) {
    // With y at -3, rows 0 to 2 lie above the image and drawing starts at row 3.
    int firstRow = std::max(0, -y);
    int lastRow = std::min(bitmap.height(), image.height() - y);
    int firstColumn = std::max(0, -x);
    int lastColumn = std::min(bitmap.width(), image.width() - x);
    for (int row = firstRow; row < lastRow; ++row) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y + row));
        for (int column = firstColumn; column < lastColumn; ++column) {
            TColour colour = bitmap.pixel(column, row);
            if (colour != transparent) line[x + column] = opaque(colour);
        }
    }
    touch(QRect(x + firstColumn, y + firstRow, lastColumn - firstColumn, lastRow - firstRow));
    changed();
}

void TNestCanvas::textOut(int x, int y, const std::string& text) {
    if (!text.empty()) {
        QPainter painter(&image);
        painter.setPen(Qt::black);
        QRect box(x, y, image.width(), image.height());
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, QString::fromStdString(text));
        // The text's extent is not measured, so everything is marked.
        allChanged = true;
    }
    changed();
}

void TNestCanvas::changed() {
    if (onChange) onChange();
}

void TNestCanvas::touch(const QRect& rect) {
    if (allChanged || rect.isEmpty()) return;
    if (changes.size() >= maxChanges) {
        allChanged = true;
        changes.clear();
        return;
    }
    changes.push_back(rect);
}

QRegion TNestCanvas::takeChanges() {
    QRegion region;
    if (allChanged) {
        region = QRegion(image.rect());
    } else {
        for (const QRect& rect : changes) region += rect;
    }
    changes.clear();
    allChanged = false;
    return region;
}
