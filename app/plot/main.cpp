// orlix-plot: draws a study's summary.csv (the mean of one type per point against the day, with its 95%
// confidence band), a measure of its runs.csv against a varied target, or a run's demography file into a PNG,
// SVG or PDF picture, offscreen, without a display; several files side by side or with shared axes; and, with
// the command nest, the picture of a snapshot's nest.

#include <QApplication>
#include <QFileInfo>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "batch/measureplot.h"
#include "batch/plotdata.h"
#include "chart.h"
#include "experiments/programfolder.h"
#include "nest.h"
#include "offscreen.h"
#include "text/errors.h"

namespace {

// Goes to standard output for --help, but to standard error after bad arguments, so that standard
// output then carries no text where a caller expects the paths of pictures.
const char* const usage =
    "usage: orlix-plot FILE... [--type T] [--measure COLUMN [--by TARGET]] [--out PICTURE.png|.svg|.pdf]\n"
    "                  [--size WxH] [--title TEXT] [--xlabel TEXT] [--ylabel TEXT] [--logx] [--logy]\n"
    "                  [--ylim LOW:HIGH] [--same-axes] [--panels] [--format png|svg|pdf]\n"
    "       orlix-plot nest FILE.exp [--out PICTURE.png|PICTURE.svg] [--zoom N | --size WxH] [--seed N]\n"
    "                       [--home DIR]\n"
    "\n"
    "commands:\n"
    "  nest  the picture of a snapshot's or experiment file's nest, as the simulation window shows it\n"
    "\n"
    "FILE is a study's summary.csv (the mean of the type T per point against the day, with its 95%\n"
    "confidence band; T is the first type of the file by default), a study's runs.csv with --measure (the\n"
    "mean of the column COLUMN against the varied TARGET, the first by default, one line for each value of\n"
    "the other targets, with its 95% confidence band; a share of the brood with its binomial interval) or a\n"
    "run's demography file (every type, or T alone). The picture goes to --out, by default FILE with the\n"
    "extension .png (or that of --format). Several files give a picture each, beside its file; with\n"
    "--same-axes their axes span them all; with --panels they make one figure of panels with shared axes.\n"
    "orlix-plot nest --help tells about pictures of a nest. Exit status: 0 when the pictures were written,\n"
    "1 when a file could not be read or a picture written, 2 on bad arguments.\n"
    "orlix-plot --help prints this text, orlix-plot --version the version.\n";

// An empty string stands for an option that was not given. The defaults are chosen only where the
// values are used, so an explicit empty value, as in --out "", counts as leaving the option out.
struct TOptions {
    std::vector<std::string> files;
    std::string type;
    std::string measure;
    std::string by;
    std::string out;
    std::string format;
    bool panels = false;
    TChartOptions chart;
};

// Takes a decimal number from 0 to 100000 and leaves value untouched on failure. strtol stops at
// the first character it cannot use, so "80a" fails the end check. A number too large for a long
// comes back as the largest long and fails the range check, which also guarantees that the cast to
// int loses nothing.
bool wholeNumber(const std::string& text, int& value) {
    char* end = nullptr;
    const long number = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || number < 0 || number > 100000) return false;
    value = static_cast<int>(number);
    return true;
}

// Splits at the first colon, and each half must be a number to its last character: "1:2:3" gives
// "1" and "2:3", and the second half is refused at its colon. The limits are written into chart as
// they are read, so after a false the chart must not be used.
bool parseLimits(const std::string& text, TChartOptions& chart) {
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) return false;
    const std::string low = text.substr(0, colon);
    const std::string high = text.substr(colon + 1);
    char* end = nullptr;
    chart.yLow = std::strtod(low.c_str(), &end);
    if (low.empty() || *end != '\0') return false;
    chart.yHigh = std::strtod(high.c_str(), &end);
    if (high.empty() || *end != '\0') return false;
    chart.yLimits = true;
    // strtod also reads "inf" and "nan" as numbers, which is why both limits are tested for being
    // finite. "0:10" passes; "5:5" does not, as an axis of no height cannot be drawn.
    return std::isfinite(chart.yLow) && std::isfinite(chart.yHigh) && chart.yLow < chart.yHigh;
}

// Fills options and returns false with the reason in error, which must be empty on entry because
// the result is read from it. Files and options may be mixed in any order, files keep the order
// given, and a repeated option keeps its last value.
bool parseOptions(int argc, char** argv, TOptions& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        const bool valued = word == "--type" || word == "--out" || word == "--size" || word == "--measure" ||
                            word == "--by" || word == "--title" || word == "--xlabel" || word == "--ylabel" ||
                            word == "--ylim" || word == "--format";
        // This one check keeps each argv[++i] below within bounds, so a new option that takes a
        // value must be added to valued too. The next word is taken as it stands, even with a
        // leading dash: --title --logx makes "--logx" the title.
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
        } else if (word == "--title") {
            options.chart.title = argv[++i];
        } else if (word == "--xlabel") {
            options.chart.xLabel = argv[++i];
        } else if (word == "--ylabel") {
            options.chart.yLabel = argv[++i];
        } else if (word == "--logx") {
            options.chart.logX = true;
        } else if (word == "--logy") {
            options.chart.logY = true;
        } else if (word == "--same-axes") {
            options.chart.sameAxes = true;
        } else if (word == "--panels") {
            options.panels = true;
        } else if (word == "--format") {
            options.format = argv[++i];
            if (options.format != "png" && options.format != "svg" && options.format != "pdf") {
                error = "--format takes png, svg or pdf";
                return false;
            }
        } else if (word == "--ylim") {
            if (!parseLimits(argv[++i], options.chart)) {
                error = "--ylim takes LOW:HIGH, two numbers with LOW below HIGH";
                return false;
            }
        } else if (word == "--size") {
            const std::string size = argv[++i];
            // Only the first x separates: "800x600" gives 800 and 600, while "800x600x2" leaves
            // "600x2", which wholeNumber refuses. The chart's size changes only once both numbers
            // have passed.
            const std::size_t x = size.find('x');
            int width = 0;
            int height = 0;
            if (x == std::string::npos || !wholeNumber(size.substr(0, x), width) ||
                !wholeNumber(size.substr(x + 1), height) || width < 100 || height < 100 || width > 8000 ||
                height > 8000) {
                error = "--size takes WxH, each from 100 to 8000";
                return false;
            }
            options.chart.width = width;
            options.chart.height = height;
        } else if (!word.empty() && word[0] == '-') {
            error = "unknown option " + word;
            return false;
        } else {
            options.files.push_back(word);
        }
    }
    // These checks need the whole command line, as the options may come in any order. Each one
    // overwrites error, so when several fail the last of them is reported.
    if (options.files.empty()) error = "no file given";
    if (!options.by.empty() && options.measure.empty()) error = "--by goes with --measure";
    // A logarithmic axis has no place for zero or less. Testing yLow is enough, since parseLimits
    // has made sure that yHigh lies above it.
    if (options.chart.logY && options.chart.yLimits && options.chart.yLow <= 0) error = "--logy needs --ylim above 0";
    // One path cannot hold a picture for each file. With --panels there is a single figure,
    // however many files are given.
    if (options.files.size() > 1 && !options.panels && !options.out.empty()) {
        error = "several files give a picture each, beside its file: --out goes with one file or --panels";
    }
    if (!options.out.empty() && !options.format.empty()) error = "--out or --format, not both";
    return error.empty();
}

// Only the last extension is replaced: "runs/a.b.csv" becomes "runs/a.b.png". A bare "summary.csv"
// has the path "." and becomes "./summary.png".
std::string defaultOut(const std::string& file, const std::string& format) {
    const QFileInfo info(QString::fromStdString(file));
    return (info.path() + "/" + info.completeBaseName() + "." + QString::fromStdString(format.empty() ? "png" : format))
        .toStdString();
}

}  // namespace

int main(int argc, char** argv) {
    // The command word counts only in first place; a data file of that name can still be given as
    // "./nest".
    if (argc >= 2 && std::string(argv[1]) == "nest") return nestCommand(argc, argv);
    TOptions options;
    std::string error;
    if (argc == 2 && std::string(argv[1]) == "--help") {
        std::cout << usage;
        return 0;
    }
    if (argc == 2 && std::string(argv[1]) == "--version") {
        std::cout << versionText("orlix-plot");
        return 0;
    }
    // Parsing comes before QApplication, whose constructor removes the options Qt knows from argv.
    // Such an option is therefore refused here as unknown.
    if (!parseOptions(argc, argv, options, error)) {
        std::cerr << "orlix-plot: " << error << "\n\n" << usage;
        return 2;
    }
    // Must precede QApplication, which reads the platform from the environment when it is
    // constructed.
    prepareOffscreen();
    QApplication application(argc, argv);
    try {
        // Every file is read before the first picture is written, so an unreadable one stops the
        // command with no picture made. data owns the plots; all only borrows their addresses and
        // must not outlive it.
        std::vector<std::unique_ptr<TPlotData>> data;
        for (const std::string& file : options.files) {
            data.push_back(std::make_unique<TPlotData>(options.measure.empty() ? readPlotData(file, options.type)
                                                                               : measurePlot(file, options.measure, options.by)));
        }
        std::vector<const TPlotData*> all;
        for (const auto& plot : data) all.push_back(plot.get());
        // Stays null unless the axes are shared, and writeFigure then gets no span. --panels
        // shares the axes even without --same-axes.
        std::unique_ptr<TAxisSpan> shared;
        if (options.panels || options.chart.sameAxes) {
            shared = std::make_unique<TAxisSpan>(axisSpan(all, options.chart, options.files.front()));
        }
        if (options.panels) {
            // Without --out the one figure is named after the first file.
            const std::string out = options.out.empty() ? defaultOut(options.files.front(), options.format) : options.out;
            writeFigure(all, options.chart, shared.get(), out);
            std::cout << out << "\n";
        } else {
            for (std::size_t i = 0; i < all.size(); ++i) {
                // Called for its check alone, the span being dropped: on a log axis a value that
                // is not above zero raises an EInOutError that names this data file, before its
                // picture is begun.
                if (!shared) axisSpan({all[i]}, options.chart, options.files[i]);
                const std::string out = options.out.empty() ? defaultOut(options.files[i], options.format) : options.out;
                writeFigure({all[i]}, options.chart, shared.get(), out);
                // Each path is printed once its picture is written, so when a later file fails the
                // output still lists the pictures already made.
                std::cout << out << "\n";
            }
        }
    } catch (const EInOutError& failure) {
        std::cerr << "orlix-plot: " << failure.what() << "\n";
        return 1;
    }
    return 0;
}
