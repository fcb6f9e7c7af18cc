#pragma once
// The nest picture (TNestCanvas, the bitmap that the core draws on) and the widget that shows it in the
// simulation window at an integer zoom factor, painted as every nest picture is (picture/nestpicture.h).

#include <QImage>
#include <QRegion>
#include <QWidget>
#include <functional>

#include "picture/nestcanvas.h"

// The widget of SimulationImage: shows the picture scaled by a whole factor, so that every pixel of the
// picture stays a sharp square, and hands mouse presses, the wheel and drops over in picture pixels.
class TNestView : public QWidget {
    Q_OBJECT
public:
    explicit TNestView(QWidget* parent = nullptr);

    // The picture shown (not owned); none shows an empty white area.
    void setPicture(const QImage* picture);
    // Repaints the part of the picture given in picture pixels.
    void repaintPicture(const QRegion& changes);
    const QImage* picture() const { return shown; }
    int zoom() const { return factor; }
    void setZoom(int newFactor);  // limited to 1..maxZoom
    static constexpr int maxZoom = 8;

    // A widget position in picture pixels (the inverse of the zoom).
    QPoint toPicture(const QPoint& widgetPosition) const;

    QSize sizeHint() const override;

    // How many agents stand together on place (x, y): 2 or more are shown as a small count over the place,
    // whose square on the picture starts at placeOrigin + (x - 1, y - 1) * placeSide.
    std::function<int(int32_t x, int32_t y)> stackedAt;
    QPoint placeOrigin;
    int placeSide = 0;

    // Whether a drag from `source` may be dropped at the picture pixel; the drop itself.
    std::function<bool(QObject* source, int x, int y)> acceptsDrop;
    std::function<void(QObject* source, int x, int y)> dropped;

signals:
    void pressed(Qt::MouseButton button, int x, int y);
    void zoomRequested(int steps);  // +1 larger, -1 smaller

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void fitSize();
    const QImage* shown = nullptr;
    int factor = 1;
};
