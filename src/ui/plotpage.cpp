#include "ui/plotpage.h"

#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "kernel/simulation.h"

namespace {

// Halves a line's points but the first and the last: each bucket of four consecutive points keeps its
// lowest and its highest, in their order.
void thin(std::vector<QPointF>& line) {
    if (line.size() < 6) return;
    std::vector<QPointF> kept{line.front()};
    const size_t last = line.size() - 1;
    for (size_t start = 1; start < last; start += 4) {
        const auto begin = line.begin() + static_cast<std::ptrdiff_t>(start);
        const auto end = line.begin() + static_cast<std::ptrdiff_t>(std::min(start + 4, last));
        auto [low, high] = std::minmax_element(begin, end, [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); });
        if (low > high) std::swap(low, high);
        kept.push_back(*low);
        if (high != low) kept.push_back(*high);
    }
    kept.push_back(line.back());
    line.swap(kept);
}

}  // namespace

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
    plot->addAxis(dayAxis, Qt::AlignBottom);
    plot->addAxis(countAxis, Qt::AlignLeft);
    view = new QChartView(plot, this);
    view->setObjectName(QStringLiteral("PopulationChart"));
    view->setRenderHint(QPainter::Antialiasing);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    redrawTimer.setSingleShot(true);
    redrawTimer.setInterval(redrawInterval);
    connect(&redrawTimer, &QTimer::timeout, this, &TPlotPage::redraw);
    updateAxes();
}

void TPlotPage::reset(const TStringList& types) {
    for (QLineSeries* line : series) {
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
        plot->addSeries(line);
        line->attachAxis(dayAxis);
        line->attachAxis(countAxis);
        series.push_back(line);
    }
    points.assign(lineTypes.size(), {});
    clearPoints();
}

void TPlotPage::clearPoints() {
    for (auto& line : points) line.clear();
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
        std::string key = lineTypes[i] + "=";
        for (const std::string& entry : counts) {
            if (entry.compare(0, key.size(), key) == 0) number = textToInt(std::string_view(entry).substr(key.size()));
        }
        highest = std::max(highest, static_cast<double>(number));
        points[i].emplace_back(day, number);
        if (points[i].size() > maxPoints) thin(points[i]);
    }
    stale = true;
    if (isVisible() && !redrawTimer.isActive()) redrawTimer.start();
}

void TPlotPage::redraw() {
    if (stale) {
        for (size_t i = 0; i < series.size(); ++i) series[i]->replace(QList<QPointF>(points[i].begin(), points[i].end()));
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
