#pragma once
// The population plot: one line per type of the population table, the number of its active agents
// against the simulated day, sampled while the colony runs and started afresh with each run.

#include <QPointF>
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
    // The points of line i: (simulated day, number of agents).
    const std::vector<QPointF>& pointsOf(int line) const { return points[line]; }
    int32_t lastCycle() const { return last; }
    QLineSeries* seriesOf(int line) const { return series[line]; }
    QChart* chart() const { return plot; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void clearPoints();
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
    bool stale = false;  // the series lag behind the points while the page is hidden
};
