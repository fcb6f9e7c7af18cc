/*
 * Builds the page around the nest picture and decides its zoom. A flag, autoZoom, says who is in
 * charge: while it is set, each resize of the viewport fits the picture again; a zoom step by
 * button or wheel clears it, and the fit button sets it again. The view holds the zoom itself, and
 * showZoom() copies it into the label and buttons, so it has to follow a change of zoom.
 */
#include "ui/graphicspage.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "display/displaymanager.h"
#include "picture/nestpicture.h"
#include "ui/nestcanvas.h"
#include "ui/simulationgrids.h"

namespace {

// The button has no parent here; it gets one when the zoom row is laid out on the page.
QToolButton* zoomButton(const QString& name, const QString& icon, const QString& tip) {
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setIcon(QIcon(icon));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    return button;
}

}  // namespace

TGraphicsPage::TGraphicsPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SimulationTab"));  // the page's old name

    SimulationImage = new TNestView;
    SimulationImage->setObjectName(QStringLiteral("SimulationImage"));
    connect(SimulationImage, &TNestView::zoomRequested, this, &TGraphicsPage::zoomBy);
    SimulationImage->stackedAt = worldLayout().stackedAt;

    SimulationScroll = new QScrollArea;
    SimulationScroll->setObjectName(QStringLiteral("SimulationScroll"));
    SimulationScroll->setWidget(SimulationImage);
    SimulationScroll->setAlignment(Qt::AlignCenter);
    // The view keeps the size its zoom gives it, and the area scrolls when that is larger than the
    // viewport.
    SimulationScroll->setWidgetResizable(false);
    SimulationScroll->setBackgroundRole(QPalette::Base);
    SimulationScroll->setStyleSheet(QStringLiteral("QScrollArea#SimulationScroll { background: white; }"));
    SimulationScroll->viewport()->setStyleSheet(QStringLiteral("background: white;"));
    // The viewport is watched, not the page, because its size is the room that zoomToFit() divides
    // up.
    SimulationScroll->viewport()->installEventFilter(this);

    ZoomOutBtn = zoomButton(QStringLiteral("ZoomOutBtn"), QStringLiteral(":/orlix/images/zoomout.png"),
                            QStringLiteral("Smaller (Ctrl + wheel)"));
    ZoomInBtn = zoomButton(QStringLiteral("ZoomInBtn"), QStringLiteral(":/orlix/images/zoomin.png"),
                           QStringLiteral("Larger (Ctrl + wheel)"));
    ZoomFitBtn = zoomButton(QStringLiteral("ZoomFitBtn"), QStringLiteral(":/orlix/images/zoomfit.png"),
                            QStringLiteral("The largest size that fits the window"));
    ZoomLabel = new QLabel;
    ZoomLabel->setObjectName(QStringLiteral("ZoomLabel"));
    ZoomLabel->setMinimumWidth(40);
    connect(ZoomOutBtn, &QToolButton::clicked, this, [this] { zoomBy(-1); });
    connect(ZoomInBtn, &QToolButton::clicked, this, [this] { zoomBy(1); });
    connect(ZoomFitBtn, &QToolButton::clicked, this, &TGraphicsPage::zoomToFit);

    auto* zoomRow = new QHBoxLayout;
    zoomRow->setContentsMargins(4, 2, 4, 2);
    zoomRow->addWidget(pageTitle(QStringLiteral("Graphics")));
    zoomRow->addStretch(1);
    zoomRow->addWidget(ZoomOutBtn);
    zoomRow->addWidget(ZoomLabel);
    zoomRow->addWidget(ZoomInBtn);
    zoomRow->addWidget(ZoomFitBtn);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(zoomRow);
    layout->addWidget(SimulationScroll, 1);
    showZoom();
}

// The view gets copies of the display manager's origin and cell size, so this has to be called
// again once either changes.
void TGraphicsPage::showPicture(const QImage* image) {
    SimulationImage->setPicture(image);
    SimulationImage->placeOrigin = QPoint(displayManager.originX, displayManager.originY);
    SimulationImage->placeSide = displayManager.cellSize;
}

void TGraphicsPage::fitUnlessZoomed() {
    if (autoZoom) zoomToFit();
}

void TGraphicsPage::zoomBy(int steps) {
    autoZoom = false;
    SimulationImage->setZoom(SimulationImage->zoom() + steps);
    showZoom();
}

// The largest whole factor at which both sides fit: a 300 x 100 picture in an 800 x 600 viewport
// gives min(2, 6) = 2. A picture larger than the viewport gives 0, which is raised to 1. autoZoom
// is set before the check for a picture, so a fit asked for too early is made up for at the next
// resize or fitUnlessZoomed().
void TGraphicsPage::zoomToFit() {
    autoZoom = true;
    const QImage* shown = SimulationImage->picture();
    if (shown == nullptr || shown->width() <= 0 || shown->height() <= 0) return;
    QSize room = SimulationScroll->viewport()->size();
    int factor = std::min(room.width() / shown->width(), room.height() / shown->height());
    SimulationImage->setZoom(std::max(factor, 1));
    showZoom();
}

void TGraphicsPage::showZoom() {
    ZoomLabel->setText(QStringLiteral("\u00d7%1").arg(SimulationImage->zoom()));
    ZoomOutBtn->setEnabled(SimulationImage->zoom() > 1);
    ZoomInBtn->setEnabled(SimulationImage->zoom() < TNestView::maxZoom);
}

bool TGraphicsPage::eventFilter(QObject* watched, QEvent* event) {
    // The event is only observed: it goes on to the base class, so the viewport still handles its
    // own resize.
    if (watched == SimulationScroll->viewport() && event->type() == QEvent::Resize && autoZoom) zoomToFit();
    return QWidget::eventFilter(watched, event);
}
