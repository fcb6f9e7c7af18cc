// The population plot: a line per type of the population table, sampled every G cycles while the colony
// runs, thinned to a bounded number of points, redrawn a few times a second and started afresh with each
// new run.

#include <QChart>
#include <QLineEdit>
#include <QLineSeries>
#include <QTest>

#include "kernel/scheduler.h"
#include "text/strutils.h"
#include "ui/plotpage.h"
#include "ui/simulationwindow.h"
#include "ui/support/uitest.h"

namespace {

int lineOf(const char* type) {
    const TStringList& types = simControl<TPlotPage>("PopulationPlot")->types();
    auto found = std::find(types.begin(), types.end(), std::string(type));
    return found == types.end() ? -1 : static_cast<int>(found - types.begin());
}

}  // namespace

class TPlotTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void aLinePerTypeFromTheStart();
    void sampledEveryGraphicsInterval();
    void seriesFollowWhenShown();
    void aNewRunStartsAfresh();
    void repeatedTypesGetOneLine();
    void longRunsAreThinnedToTheirShape();
    void oldHistoryKeepsItsShare();

private:
    std::unique_ptr<TOrlixFixture> orlix;
};

void TPlotTest::init() {
    orlix = std::make_unique<TOrlixFixture>();
    QVERIFY(startColony("plotted"));
}

void TPlotTest::cleanup() { orlix.reset(); }

void TPlotTest::aLinePerTypeFromTheStart() {
    TPlotPage* plot = simControl<TPlotPage>("PopulationPlot");
    QCOMPARE(plot->types(), (TStringList{"egg", "larva", "pupa", "queen", "worker"}));
    QCOMPARE(plot->chart()->series().size(), qsizetype(5));
    QCOMPARE(plot->seriesOf(lineOf("worker"))->name(), QStringLiteral("worker"));
    QCOMPARE(plot->pointsOf(lineOf("worker")), (std::vector<QPointF>{QPointF(0, 2)}));
    QCOMPARE(plot->pointsOf(lineOf("egg")), (std::vector<QPointF>{QPointF(0, 0)}));
}

void TPlotTest::sampledEveryGraphicsInterval() {
    TPlotPage* plot = simControl<TPlotPage>("PopulationPlot");
    for (int i = 0; i < 9; ++i) SimulationWindow->StepBtnClick();
    QCOMPARE(plot->pointsOf(lineOf("queen")).size(), size_t(2));
    QCOMPARE(plot->pointsOf(lineOf("queen")).back(), QPointF(9 / 12000.0, 1));
    // Another interval, also while the picture is not updated.
    simControl<QLineEdit>("graphicsInterval")->setText(QStringLiteral("3"));
    SimulationWindow->DemographyViewEnter();
    for (int i = 0; i < 6; ++i) SimulationWindow->StepBtnClick();
    QCOMPARE(plot->pointsOf(lineOf("queen")).size(), size_t(4));
    QCOMPARE(plot->lastCycle(), 15);
}

void TPlotTest::seriesFollowWhenShown() {
    TPlotPage* plot = simControl<TPlotPage>("PopulationPlot");
    SimulationWindow->show();
    for (int i = 0; i < 18; ++i) SimulationWindow->StepBtnClick();
    const int worker = lineOf("worker");
    SimulationWindow->PlotViewEnter();
    QVERIFY(plot->isVisible());
    QCOMPARE(plot->seriesOf(worker)->count(), 3);
    // The chart follows within a redraw interval, not at each point.
    for (int i = 0; i < 9; ++i) SimulationWindow->StepBtnClick();
    QCOMPARE(plot->seriesOf(worker)->count(), 3);
    QTRY_COMPARE_WITH_TIMEOUT(plot->seriesOf(worker)->count(), 4, 2 * TPlotPage::redrawInterval + 500);
    QCOMPARE(plot->seriesOf(worker)->at(3), plot->pointsOf(worker)[3]);
}

// However long the run, a line keeps at most maxPoints points, and thinning keeps its first and last
// points and its extremes.
void TPlotTest::longRunsAreThinnedToTheirShape() {
    TPlotPage plot;
    plot.reset({"worker"});
    const int samples = 100000;
    for (int i = 0; i < samples; ++i) {
        int number = 50 + (i % 97) - (i % 13);
        if (i == 33333) number = 400;  // a single peak
        if (i == 77777) number = 0;    // and a single trough
        plot.sample(9 * i, {"worker=" + std::to_string(number)});
    }
    const std::vector<QPointF>& line = plot.pointsOf(0);
    QVERIFY(line.size() <= TPlotPage::maxPoints);
    QVERIFY(line.size() > TPlotPage::maxPoints / 2);
    QCOMPARE(line.front(), QPointF(0, 50));
    QCOMPARE(line.back().x(), 9.0 * (samples - 1) / 12000.0);
    auto [low, high] = std::minmax_element(line.begin(), line.end(), [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); });
    QCOMPARE(high->y(), 400.0);
    QCOMPARE(high->x(), 9.0 * 33333 / 12000.0);
    QCOMPARE(low->y(), 0.0);
    QVERIFY(std::is_sorted(line.begin(), line.end(), [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); }));
}

void TPlotTest::oldHistoryKeepsItsShare() {
    // However long the run, each quarter of it keeps about a quarter of the points, the oldest included.
    for (int samples : {5000, 100000, 300000}) {
        TPlotPage plot;
        plot.reset({"worker"});
        for (int i = 0; i < samples; ++i) plot.sample(9 * i, {"worker=" + std::to_string(50 + (i % 97) - (i % 13))});
        const std::vector<QPointF>& line = plot.pointsOf(0);
        const double end = line.back().x();
        int quarters[4] = {};
        for (const QPointF& point : line) ++quarters[std::min(3, static_cast<int>(4 * point.x() / end))];
        for (int quarter : quarters) {
            QVERIFY2(quarter > 0.2 * line.size() && quarter < 0.3 * line.size(),
                     qPrintable(QStringLiteral("%1 samples: %2 of %3 points in a quarter").arg(samples).arg(quarter).arg(line.size())));
        }
    }
}

void TPlotTest::aNewRunStartsAfresh() {
    TPlotPage* plot = simControl<TPlotPage>("PopulationPlot");
    for (int i = 0; i < 9; ++i) SimulationWindow->StepBtnClick();
    QCOMPARE(plot->pointsOf(0).size(), size_t(2));
    cycleCount = 0;  // as a restart leaves it
    SimulationWindow->StepBtnClick();
    QCOMPARE(plot->pointsOf(0).size(), size_t(1));
    QCOMPARE(plot->lastCycle(), 1);
}

void TPlotTest::repeatedTypesGetOneLine() {
    TPlotPage plot;
    plot.reset({"worker", "queen", "worker"});
    QCOMPARE(plot.types(), (TStringList{"worker", "queen"}));
    plot.sample(12000, {"queen=1", "worker=12", "workerbee=3"});
    plot.sample(12000, {"queen=5"});
    QCOMPARE(plot.pointsOf(0), (std::vector<QPointF>{QPointF(1, 12)}));
    QCOMPARE(plot.pointsOf(1), (std::vector<QPointF>{QPointF(1, 1)}));
}

QTEST_MAIN(TPlotTest)
#include "plot_test.moc"
