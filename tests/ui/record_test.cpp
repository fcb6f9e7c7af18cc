// Record in the simulation window: a movie of what the Graphics page shows, one frame every N cycles, closed
// whole when the record is stopped or the window closes; read back with ffprobe, ffmpeg and giflib.

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <filesystem>

#include "experiments/expmanager.h"
#include "experiments/startup.h"
#include "kernel/simulation.h"
#include "movie/moviesupport.h"
#include "recorder/colonyrecorder.h"
#include "ui/graphicspage.h"
#include "ui/nestcanvas.h"
#include "ui/simulationwindow.h"
#include "ui/support/uitest.h"

namespace {

void steps(int n) {
    for (int i = 0; i < n; ++i) SimulationWindow->StepBtnClick();
}

TPixels pixelsOf(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    TPixels pixels(rgb.width(), rgb.height(), 0);
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x) pixels.set(x, y, rgb.pixel(x, y) & 0xFFFFFF);
    }
    return pixels;
}

// What the Graphics page shows now: its view of the nest picture, painted as on the screen.
QImage shownNow() { return SimulationWindow->findChild<TNestView*>(QStringLiteral("SimulationImage"))->grab().toImage(); }

QAction* recordEntry() {
    for (QAction* action : SimulationWindow->menuBar()->findChild<QMenu*>(QStringLiteral("SimulationMenu"))->actions()) {
        if (action->data().toStringList() == QStringList{QStringLiteral("RecordBtn")}) return action;
    }
    return nullptr;
}

}  // namespace

class TRecordTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void framesFollowTheRunAndMatchThePicture();
    void timeIsBurntIn();
    void cancelledOrRefusedRecordsNothing();
    void closingTheWindowClosesTheMovie();
    void theEndOfTheSeriesClosesTheMovie();

private:
    std::unique_ptr<TOrlixFixture> orlix;
    std::vector<TRecording> asked;
    std::optional<TRecording> answer;
};

void TRecordTest::init() {
    orlix = std::make_unique<TOrlixFixture>();
    QVERIFY(startColony("movie"));
    asked.clear();
    answer.reset();
    SimulationWindow->askRecording = [this](const TRecording& proposal) {
        asked.push_back(proposal);
        return answer;
    };
}

void TRecordTest::cleanup() { orlix.reset(); }

// From the menu entry at cycle 0, one frame every 5 cycles for 23 cycles: frames of cycles 0 to 20. The first
// and the last, decoded, are the Graphics page's pictures of cycles 0 and 20 (the queen and the workers with
// their count) within what H.264 loses; the button and the entry follow the record.
void TRecordTest::framesFollowTheRunAndMatchThePicture() {
    const std::string path = orlix->path("colony.mp4");
    answer = TRecording{path, 5, 10, false};
    QAction* entry = recordEntry();
    QVERIFY(entry != nullptr && entry->isEnabled() && entry->isCheckable());
    const QImage cycle0 = shownNow();
    entry->trigger();
    QCOMPARE(asked.size(), 1u);
    QCOMPARE(asked[0].frameEvery, SimulationWindow->graphicsPeriod());  // the picture's refresh, proposed
    QVERIFY(SimulationWindow->isRecording());
    QVERIFY(simControl<QToolButton>("RecordBtn")->isChecked());
    QVERIFY(entry->isChecked());
    steps(20);
    const QImage cycle20 = shownNow();
    steps(3);
    QCOMPARE(SimulationWindow->movie()->frameCount(), 5);
    QVERIFY(!std::filesystem::exists(path));  // not before it is closed
    simControl<QToolButton>("RecordBtn")->click();
    QVERIFY(!SimulationWindow->isRecording());
    QVERIFY(!entry->isChecked());
    QVERIFY(simControl<QPlainTextEdit>("EventsBox")->toPlainText().contains(QString::fromStdString("Movie " + path + " written: 5 frames")));

    const TProbe probe = probeMovie(path);
    QCOMPARE(probe.codec, std::string("h264"));
    QCOMPARE(probe.frames, 5);
    QCOMPARE(probe.width, cycle20.width() + (cycle20.width() & 1));
    QCOMPARE(probe.height, cycle20.height() + (cycle20.height() & 1));
    QVERIFY(std::abs(probe.duration - 0.5) < 0.05);
    for (const auto& [number, picture] : {std::pair{0, cycle0}, std::pair{4, cycle20}}) {
        const TDifference difference = compare(decodeFrame(path, number), pixelsOf(picture));
        QVERIFY2(difference.mean < 2.0 && difference.psnr > 32, qPrintable(QString::number(difference.psnr)));
    }
}

// A GIF keeps the frame exact: the decoded frame is the page's picture with the time burnt in.
void TRecordTest::timeIsBurntIn() {
    steps(4);
    const std::string path = orlix->path("colony.gif");
    answer = TRecording{path, 2, 10, true};
    simControl<QToolButton>("RecordBtn")->click();
    QImage expected = shownNow().convertToFormat(QImage::Format_RGB32);
    burnTime(expected, 4);
    simControl<QToolButton>("RecordBtn")->click();
    const std::vector<TPixels> frames = decodeGif(path);
    QCOMPARE(frames.size(), 1u);
    QCOMPARE(compare(frames[0], pixelsOf(expected)).largest, 0);
    QVERIFY(compare(frames[0], pixelsOf(shownNow())).largest > 0);
    QCOMPARE(movieTimeText(12000 + 1500), std::string("day 1  hour 3  cycle 13500"));
}

void TRecordTest::cancelledOrRefusedRecordsNothing() {
    auto* button = simControl<QToolButton>("RecordBtn");
    button->click();  // the question is cancelled
    QCOMPARE(asked.size(), 1u);
    QVERIFY(!button->isChecked());
    QVERIFY(!SimulationWindow->isRecording());
    // A movie in a folder that does not exist: the error box names the file, nothing records.
    answer = TRecording{orlix->path("no/such/folder/m.webm"), 1, 10, false};
    button->click();
    QVERIFY(!button->isChecked());
    QVERIFY(!SimulationWindow->isRecording());
    QCOMPARE(orlix->boxes.errors.size(), 1u);
    QVERIFY(QString::fromStdString(orlix->boxes.errors[0]).contains(QStringLiteral("no/such/folder/m.webm")));
}

void TRecordTest::closingTheWindowClosesTheMovie() {
    const std::string path = orlix->path("colony.webm");
    answer = TRecording{path, 1, 25, false};
    simControl<QToolButton>("RecordBtn")->click();
    steps(9);
    SimulationWindow->close();
    const TProbe probe = probeMovie(path);
    QCOMPARE(probe.codec, std::string("vp9"));
    QCOMPARE(probe.frames, 10);
}

// The cycle after which the experiment's series is over gives the last frame and closes the movie.
void TRecordTest::theEndOfTheSeriesClosesTheMovie() {
    const std::string path = orlix->path("series.gif");
    answer = TRecording{path, 2, 10, false};
    simControl<QToolButton>("RecordBtn")->click();
    steps(3);
    QVERIFY(SimulationWindow->isRecording());
    expManager->seriesOver = true;
    steps(1);
    QVERIFY(!SimulationWindow->isRecording());
    QVERIFY(!simControl<QToolButton>("RecordBtn")->isChecked());
    QCOMPARE(decodeGif(path).size(), 3u);  // cycles 0, 2 and 4
}

QTEST_MAIN(TRecordTest)
#include "record_test.moc"
