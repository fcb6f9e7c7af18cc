/*
 * Turns per-type counts, sampled by cycle, into chart lines of bounded size. sample() feeds one
 * thinned line per type and, on a visible page, starts a timer whose redraw() copies the thinned
 * points into the Qt series and rescales the axes. A hidden page just collects, and showEvent()
 * catches up. lineTypes, lines and series share one index, so reset() rebuilds the three together.
 */
#include "ui/plotpage.h"

#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "kernel/simulation.h"

void TThinnedLine::appendPoints(const TWindow& window, std::vector<QPointF>& to) {
    if (window.samples == 0) return;
    bool lowFirst = window.low.x() <= window.high.x();
    to.push_back(lowFirst ? window.low : window.high);
    if (window.low != window.high) to.push_back(lowFirst ? window.high : window.low);
}

// The strict comparisons keep the older sample on a tie, so the older window must come first: with
// 5 agents on day 1 and again on day 2, day 1 stays.
TThinnedLine::TWindow TThinnedLine::merged(const TWindow& older, const TWindow& newer) {
    return {newer.low.y() < older.low.y() ? newer.low : older.low, newer.high.y() > older.high.y() ? newer.high : older.high,
            older.samples + newer.samples};
}

void TThinnedLine::add(QPointF sample) {
    newest = sample;
    // The first sample stays outside the windows, so no merge can move the start of the line.
    if (first.empty()) {
        first.push_back(sample);
        return;
    }
    open = open.samples == 0 ? TWindow{sample, sample, 1} : merged(open, {sample, sample, 1});
    // Equality is enough: a merge leaves the open window with fewer samples than the doubled
    // stride, so the count cannot step over it.
    if (open.samples == stride) {
        windows.push_back(open);
        pointsOfWindows += open.low == open.high ? 1 : 2;
        open = {};
    }
    while (shownSize() > limit) mergePairs();
}

// Counts what points() would return without building it, as add() asks after each sample; the two
// must stay in agreement.
size_t TThinnedLine::shownSize() const {
    size_t openPoints = open.samples == 0 ? 0 : open.low == open.high ? 1 : 2;
    // The newest sample is shown as well when it is neither extreme of the open window.
    bool newestApart = open.samples != 0     ? open.low != newest && open.high != newest
                       : !windows.empty() ? windows.back().low != newest && windows.back().high != newest
                                          : false;
    return first.size() + pointsOfWindows + openPoints + (newestApart ? 1 : 0);
}

// Halves the number of windows: five windows of stride 4 become two of stride 8, and the fifth
// goes in front of the samples in the open one.
void TThinnedLine::mergePairs() {
    std::vector<TWindow> pairs;
    pointsOfWindows = 0;
    size_t i = 0;
    for (; i + 1 < windows.size(); i += 2) {
        pairs.push_back(merged(windows[i], windows[i + 1]));
        pointsOfWindows += pairs.back().low == pairs.back().high ? 1 : 2;
    }
    // A window left without a partner is the start of the open one, which now spans twice as many samples.
    if (i < windows.size()) open = open.samples == 0 ? windows[i] : merged(windows[i], open);
    windows.swap(pairs);
    stride *= 2;
}

void TThinnedLine::clear() {
    first.clear();
    windows.clear();
    open = {};
    stride = 1;
    pointsOfWindows = 0;
}

std::vector<QPointF> TThinnedLine::points() const {
    std::vector<QPointF> shown(first);
    for (const TWindow& window : windows) appendPoints(window, shown);
    appendPoints(open, shown);
    // The newest sample may lie between the extremes of its window; it is added so that the line
    // reaches the present.
    if (!first.empty() && shown.back() != newest) shown.push_back(newest);
    return shown;
}

TPlotPage::TPlotPage(QWidget* parent)
    : QWidget(parent), plot(new QChart), dayAxis(new QValueAxis), countAxis(new QValueAxis) {
    setObjectName(QStringLiteral("PopulationPlot"));
    plot->setTitle(QStringLiteral("Population"));
    plot->legend()->setAlignment(Qt::AlignRight);
    plot->setAnimationOptions(QChart::NoAnimation);
    dayAxis->setTitleText(QStringLiteral("Simulated days"));
    dayAxis->setLabelFormat(QStringLiteral("%.2f"));
    countAxis->setTitleText(QStringLiteral("Agents"));
    countAxis->setLabelFormat(QStringLiteral("%d"));
    // The chart takes ownership of the axes, and they must belong to it before reset() can attach
    // a series to them.
    plot->addAxis(dayAxis, Qt::AlignBottom);
    plot->addAxis(countAxis, Qt::AlignLeft);
    view = new QChartView(plot, this);
    view->setObjectName(QStringLiteral("PopulationChart"));
    view->setRenderHint(QPainter::Antialiasing);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    // A running timer is not restarted by sample(), so samples arriving within one interval share
    // a redraw instead of putting it off.
    redrawTimer.setSingleShot(true);
    redrawTimer.setInterval(redrawInterval);
    connect(&redrawTimer, &QTimer::timeout, this, &TPlotPage::redraw);
    updateAxes();
}

void TPlotPage::reset(const TStringList& types) {
    for (QLineSeries* line : series) {
        // removeSeries() hands ownership back, so the series has to be deleted here.
        plot->removeSeries(line);
        delete line;
    }
    series.clear();
    lineTypes.clear();
    for (const std::string& type : types) {
        if (std::find(lineTypes.begin(), lineTypes.end(), type) == lineTypes.end()) lineTypes.push_back(type);
    }
    for (const std::string& type : lineTypes) {
        auto* line = new QLineSeries;
        line->setName(QString::fromStdString(type));
        // A series can be attached to an axis only once it is in the chart.
        plot->addSeries(line);
        line->attachAxis(dayAxis);
        line->attachAxis(countAxis);
        series.push_back(line);
    }
    lines.assign(lineTypes.size(), TThinnedLine(maxPoints));
    clearPoints();
}

void TPlotPage::clearPoints() {
    for (TThinnedLine& line : lines) line.clear();
    for (QLineSeries* line : series) line->clear();
    last = -1;
    highest = 0;
    stale = false;
    updateAxes();
}

void TPlotPage::sample(int32_t cycle, const TStringList& counts) {
    if (cycle == last) return;
    if (cycle < last) clearPoints();
    last = cycle;
    double day = cycle / static_cast<double>(cyclesPerDay);
    for (size_t i = 0; i < lineTypes.size(); ++i) {
        int32_t number = 0;
        // The equals sign is part of the key, so "Ant=" does not match "AntQueen=3". A type
        // without an entry is sampled as 0.
        std::string key = lineTypes[i] + "=";
        for (const std::string& entry : counts) {
            if (entry.compare(0, key.size(), key) == 0) number = textToInt(std::string_view(entry).substr(key.size()));
        }
        highest = std::max(highest, static_cast<double>(number));
        lines[i].add(QPointF(day, number));
    }
    stale = true;
    if (isVisible() && !redrawTimer.isActive()) redrawTimer.start();
}

void TPlotPage::redraw() {
    if (stale) {
        for (size_t i = 0; i < series.size(); ++i) {
            std::vector<QPointF> shown = lines[i].points();
            series[i]->replace(QList<QPointF>(shown.begin(), shown.end()));
        }
        stale = false;
    }
    updateAxes();
}

void TPlotPage::showEvent(QShowEvent* event) {
    redraw();
    QWidget::showEvent(event);
}

void TPlotPage::updateAxes() {
    double lastDay = last > 0 ? last / static_cast<double>(cyclesPerDay) : 0.0;
    dayAxis->setRange(0.0, std::max(lastDay, 0.01));
    dayAxis->applyNiceNumbers();
    // Whole numbers of agents: a step of 1, 2 or 5 times a power of ten, at most eight steps high.
    double step = 1;
    // For a highest count of 100 the axis must reach 105: steps 1, 2, 5 and 10 cover at most 80,
    // 20 covers 160, and the top becomes 6 * 20 = 120. With no agents the step stays 1 and the top
    // is 5.
    for (double scale = 1; step * 8 < highest * 1.05; scale *= 10) {
        for (double factor : {1.0, 2.0, 5.0}) {
            step = factor * scale;
            if (step * 8 >= highest * 1.05) break;
        }
    }
    double top = std::max(5.0, std::ceil(highest * 1.05 / step) * step);
    countAxis->setTickType(QValueAxis::TicksDynamic);
    countAxis->setTickAnchor(0);
    countAxis->setTickInterval(step);
    countAxis->setRange(0.0, top);
}
