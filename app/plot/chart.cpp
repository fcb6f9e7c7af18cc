#include "chart.h"

#include <QApplication>
#include <QAreaSeries>
#include <QBuffer>
#include <QChart>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QImage>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPen>
#include <QScatterSeries>
#include <QSvgGenerator>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <memory>

#include "picture/picturefile.h"
#include "text/errors.h"

namespace {

// The groups a band of many values is filled through (see TFigure::makeChart).
constexpr std::size_t maxBandGroups = 200;

QColor colourOf(std::size_t index) { return QColor::fromHsv(static_cast<int>(index * 137 % 360), 210, 200); }

// A step of 1, 2 or 5 times a power of ten near `rough`; whole (1 or more) for counts.
double niceStep(double rough, bool whole) {
    if (!(rough > 0)) return 1;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    const double scaled = rough / power;
    const double step = (scaled < 1.5 ? 1 : scaled < 3.5 ? 2
                                        : scaled < 7.5   ? 5
                                                         : 10) *
                        power;
    return whole ? std::max(1.0, std::round(step)) : step;
}

QFont pixelFont(double pixels, bool bold = false) {
    QFont font;
    font.setPixelSize(std::max(9, static_cast<int>(std::lround(pixels))));
    font.setBold(bold);
    return font;
}

// The sizes of one figure's texts, lines and gaps, in pixels, by the size of the picture: the texts stay
// readable when the picture is shrunk to a journal's column (about 85 mm).
struct TSizes {
    explicit TSizes(int width, int height) : unit(std::max(0.4, std::min(width / 960.0, height / 600.0))) {}
    double unit;
    QFont ticks() const { return pixelFont(22 * unit); }
    QFont axisTitles() const { return pixelFont(24 * unit); }
    QFont title() const { return pixelFont(25 * unit, true); }
    QFont legend() const { return pixelFont(22 * unit); }
    double line() const { return std::max(1.5, 2.5 * unit); }
    double marker() const { return std::max(6.0, 12 * unit); }
    double margin() const { return 12 * unit; }
};

// A text painted by the figure itself, wrapped at word breaks within its box: never cut short.
struct TFigureText {
    QString text;
    QRectF box;
};

// The font of `wanted`'s size, made smaller (down to 9 pixels) until `text` fits `room` pixels in one line.
QFont fitted(QFont wanted, const QString& text, double room) {
    const double width = QFontMetricsF(wanted).horizontalAdvance(text);
    if (width > room && room > 0) wanted.setPixelSize(std::max(9, static_cast<int>(wanted.pixelSize() * room / width)));
    return wanted;
}

// The marker of the series of label `index`: one of six shapes in turn, so that lines that cross or lie
// over each other stay apart in print, in grey as in colour.
QScatterSeries::MarkerShape markerShape(std::size_t index) {
    static const QScatterSeries::MarkerShape shapes[] = {
        QScatterSeries::MarkerShapeCircle, QScatterSeries::MarkerShapeRectangle, QScatterSeries::MarkerShapeTriangle,
        QScatterSeries::MarkerShapeRotatedRectangle, QScatterSeries::MarkerShapeStar, QScatterSeries::MarkerShapePentagon};
    return shapes[index % std::size(shapes)];
}

// The outline of a marker of `shape` and `size` (its width) around `centre`, as the legend paints it.
QPainterPath markerOutline(QScatterSeries::MarkerShape shape, QPointF centre, double size) {
    QPainterPath path;
    const double half = size / 2;
    const auto polygon = [&](int corners, double turn, bool star) {
        QPolygonF points;
        const int steps = star ? corners * 2 : corners;
        for (int i = 0; i < steps; ++i) {
            const double radius = star && i % 2 == 1 ? half * 0.45 : half;
            const double angle = turn + i * 2 * M_PI / steps;
            points << centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
        }
        path.addPolygon(points);
        path.closeSubpath();
    };
    switch (shape) {
        case QScatterSeries::MarkerShapeRectangle: path.addRect(QRectF(centre - QPointF(half, half), QSizeF(size, size))); break;
        case QScatterSeries::MarkerShapeRotatedRectangle: polygon(4, 0, false); break;
        case QScatterSeries::MarkerShapeTriangle: polygon(3, -M_PI / 2, false); break;
        case QScatterSeries::MarkerShapeStar: polygon(5, -M_PI / 2, true); break;
        case QScatterSeries::MarkerShapePentagon: polygon(5, -M_PI / 2, false); break;
        default: path.addEllipse(centre, half, half); break;
    }
    return path;
}

struct TLegendEntry {
    QString text;
    QColor colour;
    QScatterSeries::MarkerShape shape;
    QRectF box;  // where it is painted
};

// One figure: its panels in a scene, the legend and the title laid out under and above them.
class TFigure {
public:
    TFigure(const std::vector<const TPlotData*>& panels, const TChartOptions& options, const TAxisSpan* span);
    QSize size() const { return whole; }
    void paint(QPainter& painter);

private:
    void layOutLegend(const TSizes& sizes, double width);
    QChart* makeChart(const TPlotData& data, const TChartOptions& options, const TAxisSpan& span, const TSizes& sizes,
                      const QSizeF& room);

    QGraphicsScene scene;
    std::vector<TLegendEntry> legend;
    std::vector<TFigureText> panelTitles;
    QString title;
    QFont titleFont;
    QFont legendFont;
    double titleHeight = 0;
    double legendTop = 0;
    double lineWidth = 2;
    double markerSize = 8;
    QSize whole;
    std::vector<std::string> labels;  // every series label of the figure, in order: its colour
};

std::size_t labelIndex(std::vector<std::string>& labels, const std::string& label) {
    const auto found = std::find(labels.begin(), labels.end(), label);
    if (found != labels.end()) return static_cast<std::size_t>(found - labels.begin());
    labels.push_back(label);
    return labels.size() - 1;
}

TFigure::TFigure(const std::vector<const TPlotData*>& panels, const TChartOptions& options, const TAxisSpan* span) {
    const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(panels.size()))));
    const int rows = static_cast<int>((panels.size() + static_cast<std::size_t>(columns) - 1) / static_cast<std::size_t>(columns));
    // Panels make a figure a page wide or more: their texts are smaller than a single chart's, less than the
    // panels are.
    const TSizes sizes(static_cast<int>(options.width / std::sqrt(columns)), static_cast<int>(options.height / std::sqrt(rows)));
    lineWidth = sizes.line();
    markerSize = sizes.marker();
    titleFont = sizes.title();
    legendFont = sizes.legend();
    for (const TPlotData* data : panels) {
        for (const TPlotSeries& series : data->series) labelIndex(labels, series.label);
    }
    const double width = options.width;
    if (panels.size() > 1 && !options.title.empty()) {
        title = QString::fromStdString(options.title);
        titleHeight = QFontMetricsF(titleFont).height() * 1.6;
    }
    layOutLegend(sizes, width);
    const double legendHeight = legend.empty() ? 0 : legend.back().box.bottom() + sizes.margin();
    // The legend takes room of its own: the panels keep at least 60% of the height asked for, and the picture
    // grows taller when a long legend needs more.
    const double panelsHeight = std::max(options.height - titleHeight - legendHeight, options.height * 0.6);
    legendTop = titleHeight + panelsHeight;
    whole = QSize(options.width, static_cast<int>(std::ceil(legendTop + legendHeight)));
    scene.setSceneRect(0, 0, whole.width(), whole.height());
    const double cellWidth = width / columns;
    const double cellHeight = panelsHeight / rows;
    const QFontMetricsF titleMetrics(titleFont);
    // Each panel's title above its chart, on as many lines as it needs; every panel gives its title the room
    // of the longest, so that the charts of a row line up.
    std::vector<QString> texts;
    double titleRoom = 0;
    for (const TPlotData* data : panels) {
        texts.push_back(QString::fromStdString(panels.size() == 1 && !options.title.empty() ? options.title : data->title));
        const QRectF wrapped = titleMetrics.boundingRect(QRectF(0, 0, cellWidth - 2 * sizes.margin(), cellHeight),
                                                         Qt::AlignHCenter | Qt::TextWordWrap, texts.back());
        if (!texts.back().isEmpty()) titleRoom = std::max(titleRoom, wrapped.height());
    }
    const double top = titleRoom > 0 ? titleRoom + sizes.margin() : 0;
    for (std::size_t i = 0; i < panels.size(); ++i) {
        const TAxisSpan own = span != nullptr ? *span : axisSpan({panels[i]}, options, "");
        const int column = static_cast<int>(i) % columns;
        const int row = static_cast<int>(i) / columns;
        const QRectF cell(column * cellWidth, titleHeight + row * cellHeight, cellWidth, cellHeight);
        panelTitles.push_back({texts[i], QRectF(cell.left() + sizes.margin(), cell.top() + sizes.margin() * 0.5,
                                                cell.width() - 2 * sizes.margin(), titleRoom)});
        const QRectF place(cell.left(), cell.top() + top, cell.width(), cell.height() - top);
        QChart* chart = makeChart(*panels[i], options, own, sizes, place.size());
        scene.addItem(chart);
        chart->setGeometry(place);
    }
    // The charts lay themselves out at their sizes through the event loop.
    QApplication::processEvents();
    QApplication::processEvents();
}

void TFigure::layOutLegend(const TSizes& sizes, double width) {
    QString longest;
    for (const std::string& label : labels) {
        const QString text = QString::fromStdString(label);
        if (QFontMetricsF(legendFont).horizontalAdvance(text) > QFontMetricsF(legendFont).horizontalAdvance(longest)) {
            longest = text;
        }
    }
    // The longest entry fits one line of the figure, whole.
    legendFont = fitted(legendFont, longest, width - 2 * sizes.margin() - QFontMetricsF(legendFont).height() * 2.2);
    const QFontMetricsF metrics(legendFont);
    const double swatch = metrics.height() * 1.8;
    const double gap = metrics.height() * 0.4;
    const double spacing = metrics.height() * 1.2;
    const double lineHeight = metrics.height() * 1.25;
    double x = sizes.margin();
    double y = sizes.margin() * 0.5;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const QString text = QString::fromStdString(labels[i]);
        const double entryWidth = swatch + gap + metrics.horizontalAdvance(text);
        if (x > sizes.margin() && x + entryWidth > width - sizes.margin()) {
            x = sizes.margin();
            y += lineHeight;
        }
        legend.push_back({text, colourOf(i), markerShape(i), QRectF(x, y, entryWidth, lineHeight)});
        x += entryWidth + spacing;
    }
}

QAbstractAxis* makeAxis(bool logarithmic, double low, double high, bool whole, bool nice, const TSizes& sizes,
                        const std::string& title, double room) {
    QAbstractAxis* axis = nullptr;
    if (logarithmic) {
        auto* log = new QLogValueAxis;
        // Powers of ten where the values span two of them or more, of two below.
        log->setBase(high / low >= 100 ? 10 : 2);
        log->setLabelFormat("%g");
        log->setMinorTickCount(-1);
        log->setRange(low, high);
        axis = log;
    } else {
        auto* linear = new QValueAxis;
        linear->setRange(low, high);
        if (whole) {
            const double step = niceStep((high - low) / 5, true);
            if (nice) linear->setRange(std::floor(low / step) * step, std::ceil(high / step) * step);
            linear->setTickType(QValueAxis::TicksDynamic);
            linear->setTickAnchor(0);
            linear->setTickInterval(step);
            linear->setLabelFormat("%.0f");
        } else if (nice) {
            linear->applyNiceNumbers();
        }
        axis = linear;
    }
    axis->setLabelsFont(sizes.ticks());
    const QString text = QString::fromStdString(title);
    axis->setTitleFont(fitted(sizes.axisTitles(), text, room * 0.85));
    axis->setTitleText(text);
    QPen grid = axis->gridLinePen();
    grid.setColor(QColor(225, 225, 225));
    axis->setGridLinePen(grid);
    grid.setColor(QColor(240, 240, 240));
    axis->setMinorGridLinePen(grid);
    return axis;
}

QChart* TFigure::makeChart(const TPlotData& data, const TChartOptions& options, const TAxisSpan& span,
                           const TSizes& sizes, const QSizeF& room) {
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundRoundness(0);
    chart->setDropShadowEnabled(false);
    // Room on the right for the last tick label, which stands centred under the axis's end.
    chart->setMargins(QMargins(2, 2, static_cast<int>(std::lround(24 * sizes.unit)), 2));
    const bool counts = data.values == TPlotValues::counts;
    // An axis title fits the length of its axis: the chart's size less the other axis's labels and title.
    const double reserved = QFontMetricsF(sizes.ticks()).height() * 5;
    QAbstractAxis* xAxis = makeAxis(options.logX, span.xMin, span.xMax, false, !options.logX, sizes,
                                    options.xLabel.empty() ? data.xLabel : options.xLabel, room.width() - reserved);
    QAbstractAxis* yAxis = makeAxis(options.logY, span.yMin, span.yMax, counts, !options.yLimits, sizes,
                                    options.yLabel.empty() ? data.yLabel : options.yLabel, room.height() - reserved);
    chart->addAxis(xAxis, Qt::AlignBottom);
    chart->addAxis(yAxis, Qt::AlignLeft);
    const auto attach = [&](QAbstractSeries* series) {
        chart->addSeries(series);
        series->attachAxis(xAxis);
        series->attachAxis(yAxis);
    };
    // On a log axis a band's edge at or below zero is drawn at the axis's foot.
    const auto shown = [&](double value) { return options.logY ? std::max(value, span.yMin) : value; };
    // The bands first, the lines over them all.
    for (const TPlotSeries& series : data.series) {
        if (series.low.empty()) continue;
        auto* lower = new QLineSeries(chart);
        auto* upper = new QLineSeries(chart);
        // A band of many values is filled through groups of neighbouring values, each spanning from the
        // group's first to its last value at the lowest and the highest edge of the group: the band drawn
        // covers the band of every value, and filling it costs what a few hundred values cost.
        const std::size_t count = series.x.size();
        const std::size_t group = (count + maxBandGroups - 1) / maxBandGroups;
        for (std::size_t first = 0; first < count; first += group) {
            const std::size_t last = std::min(count, first + group) - 1;
            double low = series.low[first];
            double high = series.high[first];
            for (std::size_t i = first + 1; i <= last; ++i) {
                low = std::min(low, series.low[i]);
                high = std::max(high, series.high[i]);
            }
            lower->append(series.x[first], shown(low));
            upper->append(series.x[first], shown(high));
            if (last == first) continue;
            lower->append(series.x[last], shown(low));
            upper->append(series.x[last], shown(high));
        }
        auto* band = new QAreaSeries(upper, lower);
        QColor fill = colourOf(labelIndex(labels, series.label));
        fill.setAlpha(45);
        band->setBrush(fill);
        band->setPen(Qt::NoPen);
        attach(band);
    }
    for (const TPlotSeries& series : data.series) {
        auto* line = new QLineSeries;
        line->setName(QString::fromStdString(series.label));
        const QColor colour = colourOf(labelIndex(labels, series.label));
        line->setPen(QPen(colour, lineWidth));
        line->setColor(colour);
        for (std::size_t i = 0; i < series.x.size(); ++i) line->append(series.x[i], series.y[i]);
        attach(line);
        // A marker on each sampled value, where the markers stay apart: a dense series is a line.
        if (series.x.size() > 200) continue;
        auto* markers = new QScatterSeries;
        markers->setMarkerShape(markerShape(labelIndex(labels, series.label)));
        markers->setMarkerSize(markerSize);
        markers->setColor(colour);
        markers->setBorderColor(colour);
        for (std::size_t i = 0; i < series.x.size(); ++i) markers->append(series.x[i], series.y[i]);
        attach(markers);
    }
    return chart;
}

void TFigure::paint(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing, qEnvironmentVariableIsEmpty("NOAA"));
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF area(0, 0, whole.width(), whole.height());
    painter.fillRect(area, Qt::white);
    scene.render(&painter, area, area);
    painter.setFont(titleFont);
    painter.setPen(Qt::black);
    for (const TFigureText& text : panelTitles) {
        painter.drawText(text.box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap | Qt::TextDontClip, text.text);
    }
    if (!title.isEmpty()) {
        painter.setPen(Qt::black);
        painter.drawText(QRectF(0, 0, whole.width(), titleHeight), Qt::AlignCenter, title);
    }
    painter.setFont(legendFont);
    const QFontMetricsF metrics(legendFont);
    const double swatch = metrics.height() * 1.8;
    const double gap = metrics.height() * 0.4;
    for (const TLegendEntry& entry : legend) {
        const QRectF box = entry.box.translated(0, legendTop);
        const double middle = box.center().y();
        painter.setPen(QPen(entry.colour, lineWidth));
        painter.drawLine(QPointF(box.left(), middle), QPointF(box.left() + swatch, middle));
        painter.setPen(Qt::NoPen);
        painter.setBrush(entry.colour);
        painter.drawPath(markerOutline(entry.shape, QPointF(box.left() + swatch / 2, middle), markerSize));
        painter.setBrush(Qt::NoBrush);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(box.left() + swatch + gap, box.top(), box.width() - swatch - gap, box.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, entry.text);
    }
}

void checkPositive(double value, bool logarithmic, const char* option, const std::string& path) {
    if (logarithmic && !(value > 0)) {
        throw EInOutError(path, std::string(option) + " draws values above zero only, and the file holds " +
                                    QString::number(value).toStdString());
    }
}

}  // namespace

TAxisSpan axisSpan(const std::vector<const TPlotData*>& data, const TChartOptions& options, const std::string& path) {
    bool any = false;
    bool days = false;
    TAxisSpan span{0, 0, 0, 0};
    for (const TPlotData* plot : data) {
        days = days || plot->xLabel.rfind("time", 0) == 0;
        for (const TPlotSeries& series : plot->series) {
            for (std::size_t i = 0; i < series.x.size(); ++i) {
                checkPositive(series.x[i], options.logX, "--logx", path);
                checkPositive(series.y[i], options.logY, "--logy", path);
                const double high = series.high.empty() ? series.y[i] : std::max(series.y[i], series.high[i]);
                const double low = series.low.empty() || options.logY ? series.y[i] : std::min(series.y[i], series.low[i]);
                span.xMin = any ? std::min(span.xMin, series.x[i]) : series.x[i];
                span.xMax = any ? std::max(span.xMax, series.x[i]) : series.x[i];
                span.yMin = any ? std::min(span.yMin, low) : low;
                span.yMax = any ? std::max(span.yMax, high) : high;
                any = true;
            }
        }
    }
    if (!any) return TAxisSpan{};
    if (options.logX) {
        span.xMin /= 1.25;
        span.xMax *= 1.25;
    } else {
        // Days start at 0; a target's axis spans its values.
        if (days || span.xMin >= span.xMax) span.xMin = std::min(0.0, span.xMin);
        if (span.xMax <= span.xMin) span.xMax = span.xMin + 1;
    }
    if (options.logY) {
        span.yMin /= 1.25;
        span.yMax *= 1.25;
    } else {
        span.yMin = std::min(0.0, span.yMin * 1.05);
        span.yMax = span.yMax > 0 ? span.yMax * 1.05 : span.yMin + 1;
    }
    if (options.yLimits) {
        span.yMin = options.yLow;
        span.yMax = options.yHigh;
    }
    return span;
}

void writeFigure(const std::vector<const TPlotData*>& panels, const TChartOptions& options, const TAxisSpan* span,
                 const std::string& out) {
    TFigure figure(panels, options, span);
    const QString name = QString::fromStdString(out);
    const QString suffix = QFileInfo(name).suffix().toLower();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPainter painter;
    if (suffix == "svg") {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setResolution(96);
        svg.setSize(figure.size());
        svg.setViewBox(QRect(QPoint(0, 0), figure.size()));
        if (!painter.begin(&svg)) throw EInOutError(out, "cannot draw the picture");
        figure.paint(painter);
        painter.end();
    } else if (suffix == "pdf") {
        QPdfWriter pdf(&buffer);
        pdf.setResolution(96);
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setPageSize(QPageSize(QSizeF(figure.size()) * 72.0 / 96.0, QPageSize::Point));
        if (!painter.begin(&pdf)) throw EInOutError(out, "cannot draw the picture");
        painter.scale(pdf.width() / static_cast<double>(figure.size().width()),
                      pdf.height() / static_cast<double>(figure.size().height()));
        figure.paint(painter);
        painter.end();
    } else if (suffix == "png") {
        QImage image(figure.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        if (!painter.begin(&image)) throw EInOutError(out, "cannot draw the picture");
        figure.paint(painter);
        painter.end();
        if (!image.save(&buffer, "PNG")) throw EInOutError(out, "cannot draw the picture");
    } else {
        throw EInOutError(out, "not a picture file name (.png, .svg or .pdf)");
    }
    buffer.close();
    writePictureFile(out, bytes);
}
