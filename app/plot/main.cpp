// orlix-plot: draws a study's summary.csv (the mean of one type per point against the day, with its 95%
// confidence band), a measure of its runs.csv against a varied target, or a run's demography file into a PNG
// or SVG picture, offscreen, without a display.

#include <QApplication>
#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QColor>
#include <QFileInfo>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QPen>
#include <QSvgGenerator>
#include <QValueAxis>

#include <algorithm>
#include <iostream>
#include <string>

#include "batch/measureplot.h"
#include "batch/plotdata.h"
#include "experiments/programfolder.h"
#include "text/errors.h"

namespace {

const char* const usage =
    "usage: orlix-plot FILE [--type T] [--measure COLUMN [--by TARGET]] [--out PICTURE.png|PICTURE.svg]\n"
    "                  [--size WxH]\n"
    "\n"
    "FILE is a study's summary.csv (the mean of the type T per point against the day, with its 95%\n"
    "confidence band; T is the first type of the file by default), a study's runs.csv with --measure (the\n"
    "mean of the column COLUMN against the varied TARGET, the first by default, one line for each value of\n"
    "the other targets, with its 95% confidence band) or a run's demography file (every type, or T alone). The picture goes to --out, by default FILE with the extension .png. Exit status: 0 when\n"
    "the picture was written, 1 when the file could not be read or the picture written, 2 on bad arguments.\n"
    "orlix-plot --help prints this text, orlix-plot --version the version.\n";

// `out` stays empty until main derives it from `file`. A `measure` that is not empty selects
// measurePlot over readPlotData as the source of the picture, and `by` has a meaning only along
// with it.
struct TOptions {
    std::string file;
    std::string type;
    std::string measure;
    std::string by;
    std::string out;
    int width = 960;
    int height = 600;
};

// Returns true when the options can be used; otherwise `error` holds the reason. `error` must come
// in empty, as the result at the end is simply whether it still is.
bool parseOptions(int argc, char** argv, TOptions& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        // The check for a missing value is made once for all options that take one, so that each
        // argv[++i] below stays within the arguments. A new option with a value has to be added
        // here too.
        const bool valued = word == "--type" || word == "--out" || word == "--size" || word == "--measure" || word == "--by";
        if (valued && i + 1 >= argc) {
            error = "option " + word + " needs a value";
            return false;
        }
        if (word == "--type") {
            options.type = argv[++i];
        } else if (word == "--measure") {
            options.measure = argv[++i];
        } else if (word == "--by") {
            options.by = argv[++i];
        } else if (word == "--out") {
            options.out = argv[++i];
        } else if (word == "--size") {
            const std::string size = argv[++i];
            const std::size_t x = size.find('x');
            // "800x600" splits at the x into 800 and 600. A size without an x becomes 0, as does a
            // part that is no number, so the range check below refuses those too.
            options.width = x == std::string::npos ? 0 : std::atoi(size.substr(0, x).c_str());
            options.height = x == std::string::npos ? 0 : std::atoi(size.substr(x + 1).c_str());
            if (options.width < 100 || options.height < 100 || options.width > 8000 || options.height > 8000) {
                error = "--size takes WxH, each from 100 to 8000";
                return false;
            }
        } else if (!word.empty() && word[0] == '-') {
            error = "unknown option " + word;
            return false;
        } else if (options.file.empty()) {
            options.file = word;
        } else {
            error = "one file at a time";
            return false;
        }
    }
    // These checks wait until all words are read, because --by may stand before --measure.
    if (options.file.empty()) error = "no file given";
    if (!options.by.empty() && options.measure.empty()) error = "--by goes with --measure";
    return error.empty();
}

// Builds the chart with one line per series and, where there are bounds, a shaded band. The chart
// owns the axes and series added to it; the chart itself belongs to the caller, and main passes it
// to the view.
QChart* makeChart(const TPlotData& data) {
    auto* chart = new QChart;
    chart->setTitle(QString::fromStdString(data.title));
    auto* xAxis = new QValueAxis;
    xAxis->setTitleText(QString::fromStdString(data.xLabel));
    auto* yAxis = new QValueAxis;
    yAxis->setTitleText(QString::fromStdString(data.yLabel));
    chart->addAxis(xAxis, Qt::AlignBottom);
    chart->addAxis(yAxis, Qt::AlignLeft);
    double xMin = 0;
    double xMax = 0;
    bool anyX = false;
    double yMax = 0;
    // Steps of 137 degrees round the colour circle keep neighbouring series apart: indexes 0, 1, 2
    // and 3 give the hues 0, 137, 274 and 51. The colour depends only on the index, so a band and
    // its line match.
    const auto colourOf = [](std::size_t index) { return QColor::fromHsv(static_cast<int>(index * 137 % 360), 210, 200); };
    // The order matters: a series can be attached to an axis only once both belong to the chart.
    const auto attach = [&](QAbstractSeries* series) {
        chart->addSeries(series);
        series->attachAxis(xAxis);
        series->attachAxis(yAxis);
    };
    // The bands first, the lines over them all.
    for (std::size_t s = 0; s < data.series.size(); ++s) {
        const TPlotSeries& series = data.series[s];
        if (series.low.empty()) continue;
        // The two edges get the chart as their parent because a QAreaSeries does not own the lines
        // it lies between, and they are not added to the chart as series of their own.
        auto* lower = new QLineSeries(chart);
        auto* upper = new QLineSeries(chart);
        for (std::size_t i = 0; i < series.x.size(); ++i) {
            lower->append(series.x[i], series.low[i]);
            upper->append(series.x[i], series.high[i]);
            // The upper edge counts towards the height of the axis, or a wide band would be cut
            // off at the top.
            yMax = std::max(yMax, series.high[i]);
        }
        auto* band = new QAreaSeries(upper, lower);
        QColor fill = colourOf(s);
        fill.setAlpha(45);
        band->setBrush(fill);
        band->setPen(Qt::NoPen);
        attach(band);
        // The legend has a marker for the band only after it was added to the chart, so this
        // follows attach. It is hidden so that each series is named once, by its line.
        chart->legend()->markers(band).front()->setVisible(false);
    }
    for (std::size_t s = 0; s < data.series.size(); ++s) {
        const TPlotSeries& series = data.series[s];
        auto* line = new QLineSeries;
        line->setName(QString::fromStdString(series.label));
        line->setPen(QPen(colourOf(s), 2));
        for (std::size_t i = 0; i < series.x.size(); ++i) {
            line->append(series.x[i], series.y[i]);
            // The first point sets both ends. Starting from 0 instead would stretch the axis of a
            // target whose values run from 5 to 8 down to 0.
            xMin = anyX ? std::min(xMin, series.x[i]) : series.x[i];
            xMax = anyX ? std::max(xMax, series.x[i]) : series.x[i];
            anyX = true;
            yMax = std::max(yMax, series.y[i]);
        }
        attach(line);
    }
    // Days start at 0; a target's axis spans its values.
    if (data.xLabel == "day" || xMin >= xMax) xMin = std::min(0.0, xMin);
    // Without points, or with all of them at 0, both ends are equal and the axis runs from 0 to 1,
    // so its range is not empty.
    xAxis->setRange(xMin, xMax > xMin ? xMax : xMin + 1);
    // The axis starts at 0 and leaves 5% of room above the highest value: 40 gives 42.
    // applyNiceNumbers then rounds the ranges to even steps, so it must come after both are set.
    yAxis->setRange(0, yMax > 0 ? yMax * 1.05 : 1);
    xAxis->applyNiceNumbers();
    yAxis->applyNiceNumbers();
    chart->legend()->setAlignment(Qt::AlignRight);
    return chart;
}

// The extension of the output file chooses the way: svg, in capitals or not, is drawn as vectors,
// and anything else is saved as an image whose format Qt takes from the name. The view must have
// its final size by now, since both ways use it.
bool writePicture(QChartView& view, const TOptions& options) {
    const QString out = QString::fromStdString(options.out);
    if (QFileInfo(out).suffix().compare("svg", Qt::CaseInsensitive) == 0) {
        QSvgGenerator svg;
        svg.setFileName(out);
        svg.setSize(view.size());
        svg.setViewBox(QRect(QPoint(0, 0), view.size()));
        svg.setTitle(view.chart()->title());
        QPainter painter;
        if (!painter.begin(&svg)) return false;
        view.render(&painter);
        // end() is called by hand because its result tells whether the drawing could be finished.
        return painter.end();
    }
    return view.grab().save(out);
}

}  // namespace

int main(int argc, char** argv) {
    TOptions options;
    std::string error;
    // --help and --version are recognised only as the sole argument; beside others, parseOptions
    // refuses them as unknown options.
    if (argc == 2 && std::string(argv[1]) == "--help") {
        std::cout << usage;
        return 0;
    }
    if (argc == 2 && std::string(argv[1]) == "--version") {
        std::cout << versionText("orlix-plot");
        return 0;
    }
    if (!parseOptions(argc, argv, options, error)) {
        std::cerr << "orlix-plot: " << error << "\n\n" << usage;
        return 2;
    }
    // Only the last extension is replaced, and the folder is kept: "a/run.1.csv" becomes
    // "a/run.1.png". For a name without a folder the path is ".", which gives "./summary.png".
    if (options.out.empty()) options.out = QFileInfo(QString::fromStdString(options.file)).path().toStdString() + "/" +
                                           QFileInfo(QString::fromStdString(options.file)).completeBaseName().toStdString() + ".png";
    TPlotData data;
    try {
        // The data is read before Qt's application starts, so an unreadable file ends the program
        // without it.
        data = options.measure.empty() ? readPlotData(options.file, options.type)
                                       : measurePlot(options.file, options.measure, options.by);
    } catch (const EInOutError& failure) {
        std::cerr << "orlix-plot: " << failure.what() << "\n";
        return 1;
    }
    // Offscreen unless a platform is asked for: no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application must exist before the first widget is made, and it reads the platform
    // variable as it is constructed, so the variable has to be set before this line.
    QApplication application(argc, argv);
    // The view takes over the chart and deletes it with itself.
    QChartView view(makeChart(data));
    view.setRenderHint(QPainter::Antialiasing);
    view.resize(options.width, options.height);
    if (!writePicture(view, options)) {
        std::cerr << "orlix-plot: " << options.out << ": cannot write the picture\n";
        return 1;
    }
    // The path is the only output on standard output, so a script can pick up the name of the
    // picture.
    std::cout << options.out << "\n";
    return 0;
}
