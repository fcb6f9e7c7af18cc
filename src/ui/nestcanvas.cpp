/*
 * Draws the nest into an image and shows that image enlarged by a whole factor. The canvas clips
 * each drawing to the image, notes the rectangle it touched and then calls the change
 * notification. The owner can collect the noted area with takeChanges and pass it to the view's
 * repaintPicture, which turns picture pixels into widget pixels. In the other direction the view
 * turns mouse and drop positions into picture pixels before handing them to signals or callbacks.
 */
#include "ui/nestcanvas.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

namespace {

// The image format expects the top byte to be 0xFF, so whatever the colour holds there is
// replaced; the lower 24 bits pass unchanged.
constexpr QRgb opaque(TColour colour) { return 0xFF000000u | (colour & 0xFFFFFFu); }

}  // namespace

// A size below 1 is raised to 1, since an image without pixels could not be drawn on.
TNestCanvas::TNestCanvas(int width, int height)
    : image(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32) {
    image.fill(Qt::white);
}

// The right and bottom edges are exclusive. A rectangle wholly outside the image paints nothing,
// but the notification is still raised.
void TNestCanvas::fillRect(const TRect& rect, TColour colour) {
    int left = std::max(rect.left, 0);
    int top = std::max(rect.top, 0);
    int right = std::min(rect.right, image.width());
    int bottom = std::min(rect.bottom, image.height());
    QRgb value = opaque(colour);
    for (int y = top; y < bottom; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // When clipping leaves right below left, the larger of the two makes the range empty
        // instead of reversed.
        std::fill(line + left, line + std::max(left, right), value);
    }
    // A QRect built from two points includes both, hence the -1. An area clipped away becomes an
    // empty rectangle, which touch ignores.
    touch(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
    changed();
}

// Clips in bitmap coordinates, so the loops need no test for each pixel. With x = -3, a bitmap 10
// wide and an image 5 wide, columns 3 to 7 are copied to image columns 0 to 4.
void TNestCanvas::drawBitmap(const TBitmap& bitmap, int x, int y, TColour transparent) {
    int firstRow = std::max(0, -y);
    int lastRow = std::min(bitmap.height(), image.height() - y);
    int firstColumn = std::max(0, -x);
    int lastColumn = std::min(bitmap.width(), image.width() - x);
    for (int row = firstRow; row < lastRow; ++row) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y + row));
        for (int column = firstColumn; column < lastColumn; ++column) {
            TColour colour = bitmap.pixel(column, row);
            // The transparent colour is compared with the bitmap's own value, before the top byte
            // is set.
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
        // The extent of the text is not measured, so the whole picture counts as changed.
        allChanged = true;
    }
    changed();
}

void TNestCanvas::changed() {
    if (onChange) onChange();
}

// Once the whole picture is marked, single rectangles add nothing and are dropped. The limit keeps
// the list from growing while nobody collects the changes.
void TNestCanvas::touch(const QRect& rect) {
    if (allChanged || rect.isEmpty()) return;
    if (changes.size() >= maxChanges) {
        allChanged = true;
        changes.clear();
        return;
    }
    changes.push_back(rect);
}

// Collecting also resets the record, so a caller must repaint what it gets or that change stays
// unseen.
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

TNestView::TNestView(QWidget* parent) : QWidget(parent) {
    setAcceptDrops(true);
    // Tells Qt not to clear the background first, so paintEvent has to cover the whole exposed
    // area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    fitSize();
}

// The view keeps only the pointer: the image must outlive its use here, and a replaced picture of
// another size needs a new call to resize the widget.
void TNestView::setPicture(const QImage* picture) {
    shown = picture;
    fitSize();
    update();
}

void TNestView::repaintPicture(const QRegion& changes) {
    if (factor == 1) {
        update(changes);
        return;
    }
    QRegion scaled;
    for (const QRect& rect : changes) {
        scaled += QRect(rect.left() * factor, rect.top() * factor, rect.width() * factor, rect.height() * factor);
    }
    update(scaled);
}

void TNestView::setZoom(int newFactor) {
    int limited = std::clamp(newFactor, 1, maxZoom);
    if (limited == factor) return;
    factor = limited;
    fitSize();
    update();
}

// At factor 4, positions -1 and -4 both give -1, and -5 gives -2; plain division would turn -1
// into 0, a pixel inside the picture.
QPoint TNestView::toPicture(const QPoint& widgetPosition) const {
    // Whole-number division towards minus infinity, so that a position left of or above the picture
    // stays outside it.
    auto down = [this](int value) { return value >= 0 ? value / factor : -((-value + factor - 1) / factor); };
    return {down(widgetPosition.x()), down(widgetPosition.y())};
}

QSize TNestView::sizeHint() const {
    if (shown == nullptr) return {1, 1};
    return shown->size() * factor;
}

void TNestView::fitSize() {
    QSize size = sizeHint();
    setFixedSize(size);
}

void TNestView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    if (shown == nullptr) {
        painter.fillRect(event->rect(), Qt::white);
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (const QRect& exposed : event->region()) {
        if (factor == 1) {
            painter.drawImage(exposed.topLeft(), *shown, exposed);
            continue;
        }
        // Only the picture pixels under the exposed area are scaled.
        QRect source(exposed.left() / factor, exposed.top() / factor, exposed.width() / factor + 2,
                     exposed.height() / factor + 2);
        // The two extra pixels cover an area that begins and ends within a picture pixel: at
        // factor 4, widget pixels 3 to 8 are 6 wide and touch picture pixels 0, 1 and 2, which is
        // 6 / 4 + 2. At the border this can reach past the picture, so it is cut.
        source = source.intersected(shown->rect());
        QRect target(source.left() * factor, source.top() * factor, source.width() * factor,
                     source.height() * factor);
        painter.drawImage(target, *shown, source);
    }
    // The counts come last so that they lie over the picture. The side must be positive because
    // places are found by dividing by it.
    if (stackedAt && placeSide > 0) paintCounts(painter, event->rect());
}

// Turns the exposed area into a range of places, counted from 1. With a side of 16 widget pixels
// and an origin at 8, pixel 24 lies in place (24 - 8) / 16 + 1 = 2. The upper end follows the
// exposed area alone, so stackedAt must also answer for places beyond the nest when the picture
// has a margin there.
void TNestView::paintCounts(QPainter& painter, const QRect& exposed) {
    const int side = placeSide * factor;
    auto placeOf = [this, side](int pixel, int origin) { return (pixel - origin * factor) / side + 1; };
    QFont font = painter.font();
    font.setPixelSize(std::max(8, side * 2 / 5));
    font.setBold(true);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    for (int y = std::max(1, placeOf(exposed.top(), placeOrigin.y())); y <= placeOf(exposed.bottom(), placeOrigin.y()); ++y) {
        for (int x = std::max(1, placeOf(exposed.left(), placeOrigin.x())); x <= placeOf(exposed.right(), placeOrigin.x()); ++x) {
            const int count = stackedAt(x, y);
            if (count < 2) continue;
            const QString text = QString::number(count);
            // In the lower right corner of the place, on a light ground that keeps it readable.
            const QRect cell((placeOrigin.x() + (x - 1) * placeSide) * factor, (placeOrigin.y() + (y - 1) * placeSide) * factor,
                             side, side);
            QRect label(0, 0, metrics.horizontalAdvance(text) + 2, metrics.height());
            // Anchored at the lower right, a label larger than its place spreads to the left and
            // upwards.
            label.moveBottomRight(cell.bottomRight());
            painter.fillRect(label, QColor(255, 255, 255, 210));
            painter.setPen(QColor(0, 0, 96));
            painter.drawText(label, Qt::AlignCenter, text);
        }
    }
}

void TNestView::mousePressEvent(QMouseEvent* event) {
    QPoint at = toPicture(event->position().toPoint());
    emit pressed(event->button(), at.x(), at.y());
}

void TNestView::wheelEvent(QWheelEvent* event) {
    if (event->modifiers() & Qt::ControlModifier) {
        int delta = event->angleDelta().y();
        // Only the direction of the wheel counts, so a large turn in one event still asks for a
        // single step.
        if (delta != 0) emit zoomRequested(delta > 0 ? 1 : -1);
        event->accept();
    } else {
        event->ignore();  // the scroll area scrolls
    }
}

// A drop copies: the dragged entry stays where it came from, whatever the keys held.
void TNestView::dragEnterEvent(QDragEnterEvent* event) {
    // The source is null for a drag from another application, which is refused here; the place
    // itself is judged on each move.
    if (acceptsDrop && event->source() != nullptr) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TNestView::dragMoveEvent(QDragMoveEvent* event) {
    QPoint at = toPicture(event->position().toPoint());
    if (acceptsDrop && acceptsDrop(event->source(), at.x(), at.y())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TNestView::dropEvent(QDropEvent* event) {
    QPoint at = toPicture(event->position().toPoint());
    // The place is checked again at the drop itself, and the event is accepted before the callback
    // runs.
    if (dropped && acceptsDrop && acceptsDrop(event->source(), at.x(), at.y())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        dropped(event->source(), at.x(), at.y());
    } else {
        event->ignore();
    }
}
