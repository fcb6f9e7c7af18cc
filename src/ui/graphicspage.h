#pragma once
// The Graphics page of the simulation window: the nest picture in a scroll area, with its zoom buttons.
// The window hands it the picture and receives the presses and drops over it through the view.

#include <QWidget>

class QImage;
class QLabel;
class QScrollArea;
class QToolButton;
class TNestView;

class TGraphicsPage : public QWidget {
    Q_OBJECT
public:
    explicit TGraphicsPage(QWidget* parent = nullptr);

    // The view of the nest picture (SimulationImage).
    TNestView& view() const { return *SimulationImage; }
    // Shows a picture (not owned) whose places start at the display manager's origin, of its cell size.
    void showPicture(const QImage* image);
    // Fits the picture to the page unless it was zoomed by hand since the last fit.
    void fitUnlessZoomed();
    void zoomBy(int steps);
    void zoomToFit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showZoom();

    QScrollArea* SimulationScroll;
    TNestView* SimulationImage;
    QToolButton* ZoomInBtn;
    QToolButton* ZoomOutBtn;
    QToolButton* ZoomFitBtn;
    QLabel* ZoomLabel;
    bool autoZoom = true;
};
