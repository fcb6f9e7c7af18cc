/*
 * Shows a nest picture enlarged by a whole factor and turns widget positions back into picture
 * pixels. The widget's fixed size follows the picture's size times the factor, so a change of
 * either goes through fitSize() before the repaint. Painting and repaintPicture() multiply by the
 * factor, while presses and drops divide by it in toPicture(). Zoom requests leave as signals, and
 * the owner's callbacks decide on drops.
 */
#include "ui/nestcanvas.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

#include "picture/nestpicture.h"

TNestView::TNestView(QWidget* parent) : QWidget(parent) {
    setAcceptDrops(true);
    // Qt no longer clears the background before painting, so paintEvent() has to cover all of the
    // exposed area itself, also when there is no picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
    fitSize();
}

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
        // At factor 4 the picture pixel (2, 3) becomes the 4 x 4 square that starts at (8, 12).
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
    for (const QRect& exposed : event->region()) paintNestPixels(painter, *shown, factor, exposed);
    // The counts come last, or the pixels would cover them.
    paintPlaceCounts(painter, factor, {placeOrigin, placeSide, stackedAt}, event->rect());
}

void TNestView::mousePressEvent(QMouseEvent* event) {
    QPoint at = toPicture(event->position().toPoint());
    emit pressed(event->button(), at.x(), at.y());
}

void TNestView::wheelEvent(QWheelEvent* event) {
    if (event->modifiers() & Qt::ControlModifier) {
        int delta = event->angleDelta().y();
        // Only the sign counts: a large turn asks for one step, as a small one does.
        if (delta != 0) emit zoomRequested(delta > 0 ? 1 : -1);
        event->accept();
    } else {
        event->ignore();  // the scroll area scrolls
    }
}

// A drop copies: the dragged entry stays where it came from, whatever the keys held.
void TNestView::dragEnterEvent(QDragEnterEvent* event) {
    // The source is null for a drag from another application. The position is not judged until the
    // drag moves.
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
    // The place is asked for again, since the answer to the last move need not hold for the drop.
    if (dropped && acceptsDrop && acceptsDrop(event->source(), at.x(), at.y())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        dropped(event->source(), at.x(), at.y());
    } else {
        event->ignore();
    }
}
