#pragma once
// The population plot: one line per type of the population table, the number of its active agents
// against the simulated day, sampled while the colony runs and started afresh with each run. However long
// the run, a line keeps at most maxPoints points, spread evenly over the run, each keeping the shape of
// what it stands for (see TThinnedLine). The chart is redrawn at most a few times a second, so that
// plotting does not slow the run.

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

// A line of samples taken at a steady rate, thinned to at most `limit` points. After its first sample,
// the samples fall into windows of `stride` consecutive samples, each shown by its lowest and its
// highest sample (the earliest of equal ones), in time order, one point when they are the same. When the
// points would pass the limit, neighbouring windows are merged two by two and the stride doubles: every
// window spans as many samples, so the old part of a long run keeps its share of the points, and every
// peak and trough stays. The line starts at the first sample and ends at the newest.
class TThinnedLine {
public:
    explicit TThinnedLine(size_t limit) : limit(limit) {}
    void add(QPointF sample);
    void clear();
    std::vector<QPointF> points() const;

private:
    struct TWindow {
        QPointF low, high;
        size_t samples = 0;
    };
    // The window's points, in time order: one when its lowest and its highest are the same sample.
    static void appendPoints(const TWindow& window, std::vector<QPointF>& to);
    static TWindow merged(const TWindow& older, const TWindow& newer);
    size_t shownSize() const;
    void mergePairs();
    size_t limit;
    std::vector<QPointF> first;  // the first sample, once there is one
    std::vector<TWindow> windows;  // complete windows of `stride` samples, oldest first
    TWindow open;  // the window being filled
    QPointF newest;
    size_t stride = 1;
    size_t pointsOfWindows = 0;
};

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
    std::vector<QPointF> pointsOf(int line) const { return lines[line].points(); }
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
    std::vector<TThinnedLine> lines;
    int32_t last = -1;
    double highest = 0;
    bool stale = false;  // the series lag behind the lines
    QTimer redrawTimer;
};
