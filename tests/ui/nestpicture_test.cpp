// The nest picture drawn headless (orlix-plot nest) from a state saved by the simulation window is the
// picture the window's Graphics page shows of that state, pixel for pixel, at the zoom chosen; fitted into a
// given size it is the window's picture centred on white.

#include <QComboBox>
#include <QImage>
#include <QProcess>
#include <QTest>
#include <QToolButton>
#include <fstream>
#include <sstream>

#include "kernel/scheduler.h"
#include "kernel/simulation.h"
#include "text/system.h"
#include "ui/launcher.h"
#include "ui/nestcanvas.h"
#include "ui/simulationwindow.h"
#include "ui/support/uitest.h"

namespace {

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Runs orlix-plot with the arguments; its standard error, empty when it exited 0.
QString plot(const QStringList& arguments) {
    QProcess program;
    program.start(QString(ORLIX_PROGRAM_DIR) + "orlix-plot", arguments);
    if (!program.waitForFinished(60000)) return QStringLiteral("orlix-plot did not finish");
    const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
    if (program.exitStatus() != QProcess::NormalExit || program.exitCode() != 0) return errors + " (failed)";
    return errors;
}

}  // namespace

class TNestPictureTest : public QObject {
    Q_OBJECT
private slots:
    void theHeadlessPictureIsTheWindows();
};

void TNestPictureTest::theHeadlessPictureIsTheWindows() {
    // The demo's seed later in the day, so that loading it supplies no food: the window shows the file's state.
    TOrlixFixture orlix(false);
    std::string seed = readFile(orlix.path("EXP/demo/seed.exp"));
    const std::string time0 = "global simulation {time 0 ";
    QVERIFY(seed.find(time0) != std::string::npos);
    seed.replace(seed.find(time0), time0.size(), "global simulation {time 4000 ");
    orlix.writeFile("EXP/demo/later.exp", seed);
    orlix.start();
    Launcher->showPage(1);
    QVERIFY(choose(named<QComboBox>(Launcher, "Load_ExpList"), QStringLiteral("demo")));
    QVERIFY(choose(named<QComboBox>(Launcher, "Load_FileList"), QStringLiteral("later.exp")));
    // Each agent read stands at a random spot of its place: both loads draw the same spots from one seed.
    seedRandom(7);
    named<QToolButton>(Launcher, "Load_RunBtn")->click();
    QVERIFY(SimulationWindow->isVisible());
    QCOMPARE(cycleCount, 4000);
    TNestView* view = simControl<TNestView>("SimulationImage");
    view->setZoom(2);
    SimulationWindow->refreshPicture(true);  // as the page is shown: the whole nest drawn afresh
    const QImage shown = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Agents stand together somewhere: their count is part of the picture.
    bool counted = false;
    for (int y = 0; y < shown.height() && !counted; ++y) {
        for (int x = 0; x < shown.width() && !counted; ++x) counted = shown.pixel(x, y) == qRgb(0, 0, 96);
    }
    QVERIFY(counted);

    const std::string state = orlix.path("EXP/demo/later.exp");
    const QString home = QString::fromStdString(orlix.folder());
    const QString png = home + "nest.png";
    QCOMPARE(plot({"nest", QString::fromStdString(state), "--zoom", "2", "--seed", "7", "--home", home, "--out", png}), QString());
    const QImage drawn = QImage(png).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(drawn.size(), shown.size());
    QVERIFY(drawn == shown);

    // Fitted into a size: the largest whole zoom that fits (2 here), centred on white.
    const QSize size(shown.width() + 41, shown.height() + 20);
    const QString fitted = home + "fitted.png";
    QCOMPARE(plot({"nest", QString::fromStdString(state), "--size",
                   QStringLiteral("%1x%2").arg(size.width()).arg(size.height()), "--seed", "7", "--home", home, "--out", fitted}),
             QString());
    const QImage framed = QImage(fitted).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(framed.size(), size);
    QVERIFY(framed.copy(QRect(QPoint(20, 10), shown.size())) == shown);
    QCOMPARE(framed.pixel(0, 0), qRgb(255, 255, 255));
    QCOMPARE(framed.pixel(size.width() - 1, size.height() - 1), qRgb(255, 255, 255));

    // As SVG: the nest's pixels embedded, the counts as text.
    const QString svg = home + "nest.svg";
    QCOMPARE(plot({"nest", QString::fromStdString(state), "--home", home, "--out", svg}), QString());
    const std::string text = readFile(svg.toStdString());
    QVERIFY(text.find("<image") != std::string::npos);
    QVERIFY(text.find(">6</text>") != std::string::npos);
}

QTEST_MAIN(TNestPictureTest)
#include "nestpicture_test.moc"
