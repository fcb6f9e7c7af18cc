// The nest picture: drawing on its canvas, the change notification that repaints it (live or not), the
// parts repainted, and the zoom of the view, which keeps a mouse press on the place it covers.

#include <QMouseEvent>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "display/displaymanager.h"
#include "kernel/place.h"
#include "kernel/simulation.h"
#include "ui/launcher.h"
#include "ui/nestcanvas.h"
#include "ui/simulationwindow.h"
#include "ui/support/uitest.h"

class TPictureTest : public QObject {
    Q_OBJECT
private slots:
    void canvasDrawsWithinItsPicture();
    void canvasTellsWhatChanged();
    void refreshesRaiseTheNotificationOnce();
    void zoomKeepsThePlaceUnderTheMouse();
};

void TPictureTest::canvasDrawsWithinItsPicture() {
    TNestCanvas canvas(10, 8);
    QCOMPARE(canvas.image.size(), QSize(10, 8));
    QCOMPARE(canvas.image.pixel(9, 7), qRgb(255, 255, 255));
    canvas.fillRect({-3, 6, 4, 20}, 0x102030);
    QCOMPARE(canvas.image.pixel(0, 7), qRgb(0x10, 0x20, 0x30));
    QCOMPARE(canvas.image.pixel(3, 6), qRgb(0x10, 0x20, 0x30));
    QCOMPARE(canvas.image.pixel(4, 6), qRgb(255, 255, 255));
    TBitmap bitmap(3, 3, clWhite);
    bitmap.setPixel(1, 1, 0xFF0000);
    bitmap.setPixel(2, 2, 0x00FF00);
    canvas.fillRect({0, 0, 10, 8}, 0x0000FF);
    canvas.drawBitmap(bitmap, 8, -1, clWhite);  // partly outside: clipped
    QCOMPARE(canvas.image.pixel(9, 0), qRgb(255, 0, 0));
    QCOMPARE(canvas.image.pixel(8, 0), qRgb(0, 0, 255));  // white is transparent
    QCOMPARE(canvas.image.pixel(9, 1), qRgb(0, 0, 255));
}

void TPictureTest::canvasTellsWhatChanged() {
    TNestCanvas canvas(200, 100);
    int notices = 0;
    canvas.onChange = [&notices] { ++notices; };
    QCOMPARE(canvas.takeChanges(), QRegion(0, 0, 200, 100));  // a new picture is new everywhere
    canvas.fillRect({10, 10, 30, 30}, 0x000000);
    canvas.drawBitmap(TBitmap(5, 5, 0x123456), 100, 50, clWhite);
    QCOMPARE(notices, 2);
    QCOMPARE(canvas.takeChanges(), QRegion(10, 10, 20, 20) + QRegion(100, 50, 5, 5));
    QVERIFY(canvas.takeChanges().isEmpty());
    // An empty text changes nothing but still notifies.
    canvas.textOut(20, 20, "");
    QCOMPARE(notices, 3);
    QVERIFY(canvas.takeChanges().isEmpty());
    // Very many small drawings count as a change of the whole picture.
    for (int i = 0; i < 600; ++i) canvas.fillRect({i % 200, 0, i % 200 + 1, 1}, 0x000000);
    QCOMPARE(canvas.takeChanges(), QRegion(0, 0, 200, 100));
}

void TPictureTest::refreshesRaiseTheNotificationOnce() {
    TOrlixFixture orlix;
    QVERIFY(createThroughLauncher("harvesters.spc", "colony.nst", "picture"));
    int notices = 0;
    SimulationWindow->pictureChangeHandler = [&notices] { ++notices; };
    SimulationWindow->setPictureLive(false);
    // Drawing between refreshes is not shown.
    dropAgents(workerEntry, 11, 14);
    simulation->placeAt(12, 14)->draw();
    QCOMPARE(notices, 1);  // only the drop's own refresh
    SimulationWindow->refreshPicture(false);
    QCOMPARE(notices, 2);
    notices = 0;
    SimulationWindow->refreshPicture(true);
    QVERIFY(notices > 1);  // the whole nest drawn while live
    notices = 0;
    simulation->placeAt(12, 14)->draw();
    QCOMPARE(notices, 0);
}

void TPictureTest::zoomKeepsThePlaceUnderTheMouse() {
    TOrlixFixture orlix;
    Launcher->BitBtn2Click();
    SimulationWindow->show();
    TNestView* view = simControl<TNestView>("SimulationImage");
    SimulationWindow->zoomBy(-TNestView::maxZoom);
    QCOMPARE(view->zoom(), 1);
    QCOMPARE(view->size(), SimulationWindow->canvas()->image.size());
    named<QToolButton>(SimulationWindow, "ZoomInBtn")->click();
    QCOMPARE(view->zoom(), 2);
    QCOMPARE(view->size(), SimulationWindow->canvas()->image.size() * 2);

    // A press on the widget at twice the picture position edits the same place.
    named<QToolButton>(SimulationWindow, "ObstacleBtn")->click();
    QPoint cell = pixelOf(6, 2);
    QTest::mouseClick(view, Qt::LeftButton, {}, cell * 2);
    QVERIFY(simulation->isObstacleAt(6, 2));
    QVERIFY(!simulation->isObstacleAt(12, 3));

    QCOMPARE(view->toPicture(QPoint(-1, 5)), QPoint(-1, 2));
    for (int i = 0; i < 20; ++i) SimulationWindow->zoomBy(1);
    QCOMPARE(view->zoom(), TNestView::maxZoom);
    for (int i = 0; i < 20; ++i) SimulationWindow->zoomBy(-1);
    QCOMPARE(view->zoom(), 1);
    QVERIFY(!named<QToolButton>(SimulationWindow, "ZoomOutBtn")->isEnabled());

    // Ctrl and the wheel zoom too.
    QSignalSpy zooms(view, &TNestView::zoomRequested);
    QWheelEvent wheel(QPointF(5, 5), view->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view, &wheel);
    QCOMPARE(zooms.count(), 1);
    QCOMPARE(view->zoom(), 2);
}

QTEST_MAIN(TPictureTest)
#include "simulationwindow_picture_test.moc"
