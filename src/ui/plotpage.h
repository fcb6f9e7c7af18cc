#pragma once
// The population plot: one line per type of the population table, the number of its active agents
// against the simulated day, sampled while the colony runs and started afresh with each run. However long
// the run, a line keeps at most maxPoints points: when it has more, the older points are thinned, each
// bucket of them keeping its lowest and its highest, so the shape stays. The chart is redrawn at most a
// few times a second, so that plotting does not slow the run.

#include <QPointF>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "text/strutils.h"

class QChart;
class QChartView;
class QLineSeries;
class QValueAxis;

class TPlotPage : public QWidget {
    Q_OBJECT
public:
    explicit TPlotPage(QWidget* parent = nullptr);

    // An empty plot with one line for each type (a type listed twice gets one line).
    void reset(const TStringList& types);
    // The counts of the scheduler ("type=count") at a cycle. A cycle below the last one sampled begins a
    // new run: the lines start afresh. A second sample of the same cycle is ignored.
    void sample(int32_t cycle, const TStringList& counts);

    const TStringList& types() const { return lineTypes; }
    static constexpr size_t maxPoints = 1024;
    static constexpr int redrawInterval = 250;  // milliseconds between two redraws of a shown chart

    // The points of line i: (simulated day, number of agents).
    const std::vector<QPointF>& pointsOf(int line) const { return points[line]; }
    int32_t lastCycle() const { return last; }
    QLineSeries* seriesOf(int line) const { return series[line]; }
    QChart* chart() const { return plot; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void clearPoints();
    // The series take the points (the chart is redrawn).
    void redraw();
    void updateAxes();
    QChart* plot;
    QChartView* view;
    QValueAxis* dayAxis;
    QValueAxis* countAxis;
    TStringList lineTypes;
    std::vector<QLineSeries*> series;
    std::vector<std::vector<QPointF>> points;
    int32_t last = -1;
    double highest = 0;
    bool stale = false;  // the series lag behind the points
    QTimer redrawTimer;
};
