// What orlix-plot draws: the series read from a summary and from a demography file (and the refusal of values
// that are no numbers), and the program writing PNG, SVG and PDF pictures offscreen: an SVG rendered by
// another renderer is the PNG of the same chart, texts whole.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "batch/plotdata.h"
#include "display/pictureio.h"
#include "support/testworld.h"
#include "support/textfiles.h"
#include "text/errors.h"

namespace {

namespace fs = std::filesystem;

// Another renderer's picture of a chart is the PNG's: few pixels differ, and on the whole by little (a chart
// drawn in a corner of its canvas differs by tens); the chart fills the canvas.
void compareWith(const TBitmap& png, const TBitmap& other) {
    // The loops below read both pictures with the PNG's width and height, so a difference in size
    // must end the comparison here, before pixel() is asked for a place the other picture lacks.
    ASSERT_EQ(other.width(), png.width());
    ASSERT_EQ(other.height(), png.height());
    long differing = 0;
    long difference = 0;
    long ink = 0;
    for (int y = 0; y < png.height(); ++y) {
        for (int x = 0; x < png.width(); ++x) {
            const TColour a = png.pixel(x, y);
            const TColour b = other.pixel(x, y);
            int largest = 0;
            // A pixel's difference is that of its worst colour channel, 0 to 255: channels 10, 200
            // and 30 against 12, 120 and 30 give 80. The bits above the lowest 24 are not
            // compared.
            for (int shift : {0, 8, 16}) largest = std::max(largest, std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)));
            // The comparison adds 0 or 1. A step of up to 64 passes as edge smoothing between
            // renderers, though it still counts in the sum on the next line.
            differing += largest > 64;
            difference += largest;
            // Only the PNG's ink is counted. Two blank pictures would agree on every pixel, and
            // this count is what makes them fail.
            ink += a != clWhite;
        }
    }
    // At 960x600 there are 576000 pixels: more than 57600 must carry ink, fewer than 17280 may
    // differ by over 64, and the mean difference must stay under 4 of 255.
    EXPECT_GT(ink, png.width() * png.height() / 10);  // the chart fills the canvas
    EXPECT_LT(differing, png.width() * png.height() * 3 / 100) << differing << " pixels differ";
    EXPECT_LT(static_cast<double>(difference) / (png.width() * png.height()), 4.0);
}

// Each test gets a new folder with one summary and one demography file, and puts its own inputs
// and pictures beside them, so no test sees another's output.
class Plots : public ::testing::Test {
protected:
    void SetUp() override {
        folder = makeScratchFolder("orlix-plot");
        // A failed assertion leaves SetUp at once, before the slash is added. The folder's name
        // then stays empty, and TearDown does not call remove_all on "/".
        ASSERT_NE(folder, "");
        folder += "/";
        // Point 1 has two types and two cycles, its last worker row with a lower bound of -3 to be
        // cut at zero. Point 2 has one replicate, so its sd, se and both bounds are empty fields,
        // which must not be refused as bad numbers.
        std::ofstream(folder + "summary.csv")
            << "point,Simulation.feedingTime.value,Worker.foodLevel.increment,cycle,day,type,n,mean,sd,se,ci_low,"
               "ci_high,min,median,max\n"
               "1,4000,-0.002,1000,0.08333333333,queen,2,1,0,0,1,1,1,1,1\n"
               "1,4000,-0.002,1000,0.08333333333,worker,2,4,1,0.7,2,6,3,4,5\n"
               "1,4000,-0.002,2000,0.1666666667,worker,2,5,1,0.7,-3,7,4,5,6\n"
               "2,1500,-0.004,1000,0.08333333333,worker,1,6,,,,,6,6,6\n";
        // The lines end in CR LF, so a reader that kept the CR would name the last type "worker\r"
        // and miss the label expected below.
        std::ofstream(folder + "demograp.001") << "/Experiment:demo\r\n/Frequency: 1000 cycles\r\n/Date: 1/2/2026\r\n"
                                                  "/Format of the File:\r\n/TIME;queen;worker\r\n1000;1;4\r\n2000;1;6\r\n";
    }
    void TearDown() override { fs::remove_all(folder); }
    // Runs orlix-plot; its exit status, its standard error in `errors`.
    int plot(const std::string& arguments, const std::string& environment = "") {
        // The environment text stands before the program's name, so it can be an env command with
        // its options as well as plain assignments. Arguments are passed to the shell as they are:
        // callers quote their own paths.
        const std::string command = environment + " '" + testProgramDir() + "orlix-plot' " + arguments +
                                    " >/dev/null 2>'" + folder + "errors.txt'";
        const int status = std::system(command.c_str());
        // The file and the member are overwritten by each call, so a test must look at `errors`
        // before it runs the program again.
        errors = contentOf(folder + "errors.txt");
        // A program ended by a signal gives -1, which equals none of the statuses the tests
        // expect, so a crash is not taken for a refusal.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    bool programBuilt() const { return fs::exists(testProgramDir() + "orlix-plot"); }
    std::string folder;
    std::string errors;
};

TEST_F(Plots, ASummaryGivesOneSeriesPerPointNamedByItsTargets) {
    const TPlotData data = readPlotData(folder + "summary.csv", "worker");
    EXPECT_EQ(data.yLabel, "worker agents (count)");
    EXPECT_EQ(data.xLabel, "time (days)");
    EXPECT_EQ(data.values, TPlotValues::counts);
    ASSERT_EQ(data.series.size(), 2u);
    // The label is built from the columns between "point" and "cycle":
    // Simulation.feedingTime.value becomes "feeding time", and Worker.foodLevel.increment keeps
    // its class in "worker food level increment".
    EXPECT_EQ(data.series[0].label, "feeding time = 4000, worker food level increment = -0.002");
    EXPECT_EQ(data.series[0].y, (std::vector<double>{4, 5}));
    // A count's band never falls below zero.
    EXPECT_EQ(data.series[0].low, (std::vector<double>{2, 0}));
    EXPECT_EQ(data.series[0].high, (std::vector<double>{6, 7}));
    // The day is written with ten digits, 0.1666666667, so it is compared with 1/6 within a
    // tolerance and not for equality.
    EXPECT_NEAR(data.series[0].x[1], 1.0 / 6.0, 1e-9);
    // One replicate: the band closes on the mean.
    EXPECT_EQ(data.series[1].low, std::vector<double>{6});
    // Without a type: the file's first.
    EXPECT_EQ(readPlotData(folder + "summary.csv", "").series.front().y, std::vector<double>{1});
    EXPECT_THROW(readPlotData(folder + "summary.csv", "drone"), EInOutError);
}

TEST_F(Plots, ADemographyFileGivesOneSeriesPerType) {
    const TPlotData data = readPlotData(folder + "demograp.001", "");
    ASSERT_EQ(data.series.size(), 2u);
    EXPECT_EQ(data.series[1].label, "worker");
    EXPECT_EQ(data.series[1].y, (std::vector<double>{4, 6}));
    // The file gives times in cycles and the plot shows days: 1000 cycles are 1/12 of a day, so a
    // day has 12000 cycles.
    EXPECT_NEAR(data.series[1].x[0], 1.0 / 12.0, 1e-9);
    // A demography file holds single counts without an interval, so the band is empty, unlike a
    // summary's single replicate, whose band has a value for each point.
    EXPECT_TRUE(data.series[1].low.empty());
    EXPECT_EQ(readPlotData(folder + "demograp.001", "queen").series.size(), 1u);
    // This header is neither a summary's nor a demography file's.
    std::ofstream(folder + "other.csv") << "run,value\n1,2\n";
    EXPECT_THROW(readPlotData(folder + "other.csv", ""), EInOutError);
}

TEST_F(Plots, ValuesThatAreNoNumbersAreRefusedWithTheirLine) {
    const std::string header = "point,A.b.value,cycle,day,type,n,mean,sd,se,ci_low,ci_high,min,median,max\n";
    const std::string good = "1,0.5,1000,0.08,worker,2,4,1,0.7,2,6,3,4,5\n";
    const struct {
        const char* name;
        std::string text;
        int line;
    } cases[] = {
        {"mean.csv", header + good + "1,0.5,2000,0.16,worker,2,abc,1,0.7,2,6,3,4,5\n", 3},
        {"band.csv", header + good + good + "1,0.5,3000,0.25,worker,2,4,1,0.7,2,6x,3,4,5\n", 4},
        {"nan.csv", header + "1,0.5,1000,0.08,worker,2,nan,1,0.7,2,6,3,4,5\n", 2},
        {"short.csv", header + "1,0.5,1000,0.08,worker,2,4\n", 2},
        {"demograp.002", "/TIME;queen;worker\r\n1000;1;4\r\nabc;def\r\n", 3},
        {"demograp.003", "/TIME;queen;worker\r\n1000;1;4.5\r\n", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The temporary stream is closed at the end of this statement, so the text is in the file
        // before readPlotData opens it.
        std::ofstream(folder + c.name) << c.text;
        try {
            readPlotData(folder + c.name, "");
            ADD_FAILURE() << "not refused";
        } catch (const EInOutError& error) {
            EXPECT_EQ(error.file, folder + c.name);
            EXPECT_EQ(error.line, c.line);
        }
    }
    // The reader's checks above need no program, so without it the test ends here as passed and is
    // not reported as skipped.
    if (!programBuilt()) return;
    EXPECT_EQ(plot("'" + folder + "mean.csv'"), 1);
    EXPECT_NE(errors.find("mean.csv"), std::string::npos) << errors;
    EXPECT_NE(errors.find("\"abc\""), std::string::npos) << errors;
    // The refusal must come before any output: no picture is left under the default name.
    EXPECT_FALSE(fs::exists(folder + "mean.png"));
}

TEST_F(Plots, TheSvgIsThePngOfTheSameChartWithItsTextsWhole) {
    if (!programBuilt()) GTEST_SKIP() << "orlix-plot is not built (core only)";
    if (std::system("command -v rsvg-convert >/dev/null 2>&1") != 0) GTEST_SKIP() << "rsvg-convert is missing";
    // Two sizes, so that a layout or scale that fits only one canvas shows up.
    for (const char* size : {"960x600", "640x420"}) {
        SCOPED_TRACE(size);
        const std::string sized = std::string(" --size ") + size;
        ASSERT_EQ(plot("'" + folder + "summary.csv' --type worker --out '" + folder + "c.png'" + sized), 0) << errors;
        ASSERT_EQ(plot("'" + folder + "summary.csv' --type worker --out '" + folder + "c.svg'" + sized), 0) << errors;
        ASSERT_EQ(std::system(("rsvg-convert '" + folder + "c.svg' -o '" + folder + "svg.png'").c_str()), 0);
        const TBitmap png = loadPictureFile(folder + "c.png", "c.png");
        compareWith(png, loadPictureFile(folder + "svg.png", "svg.png"));
        // The PDF of the same chart, rendered at the picture's resolution, is the same picture too.
        if (std::system("command -v pdftoppm >/dev/null 2>&1") == 0) {
            // A PDF page is measured in points and not in pixels, so the size comparison also
            // checks that the page comes out at the pixel size when rendered at 96 dots per inch.
            ASSERT_EQ(plot("'" + folder + "summary.csv' --type worker --out '" + folder + "c.pdf'" + sized), 0) << errors;
            // With -singlefile the last argument is a name without its extension and no page
            // number is added, which gives the pdf.png loaded next.
            ASSERT_EQ(std::system(("pdftoppm -png -r 96 -singlefile '" + folder + "c.pdf' '" + folder + "pdf'").c_str()), 0);
            compareWith(png, loadPictureFile(folder + "pdf.png", "pdf.png"));
        }
        const std::string text = contentOf(folder + "c.svg");
        for (const char* whole : {"feeding time = 4000, worker food level increment = -0.002",
                                  "feeding time = 1500, worker food level increment = -0.004", "time (days)",
                                  "worker agents (count)"}) {
            // The search is in the SVG's source, so each label must be written as text and in one
            // piece; letters drawn as outlines or a label split over elements would not be found.
            EXPECT_NE(text.find(whole), std::string::npos) << whole;
        }
        EXPECT_EQ(text.find("..."), std::string::npos);
        EXPECT_EQ(text.find("\xe2\x80\xa6"), std::string::npos);  // an ellipsis
    }
}

TEST_F(Plots, TheProgramsOptionsAndFormats) {
    if (!programBuilt()) GTEST_SKIP() << "orlix-plot is not built (core only)";
    ::unsetenv("DISPLAY");
    // Without --out the picture is a PNG beside its input, with the input's extension replaced.
    ASSERT_EQ(plot("'" + folder + "summary.csv' --type worker"), 0) << errors;
    EXPECT_EQ(contentOf(folder + "summary.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
    // The log axis is accepted here because the counts in this file, 1, 4 and 6, are all above
    // zero.
    ASSERT_EQ(plot("'" + folder + "demograp.001' --out '" + folder + "d.pdf' --logy --title 'Workers' --xlabel "
                                                                     "'day of the run' --ylabel 'agents'"),
              0)
        << errors;
    EXPECT_EQ(contentOf(folder + "d.pdf").substr(0, 5), "%PDF-");
    // Several files: a picture each, beside its file, or one figure of panels.
    ASSERT_EQ(plot("'" + folder + "summary.csv' '" + folder + "demograp.001' --same-axes --format svg"), 0) << errors;
    EXPECT_NE(contentOf(folder + "summary.svg").find("<svg"), std::string::npos);
    EXPECT_NE(contentOf(folder + "demograp.svg").find("<svg"), std::string::npos);
    // Several files may share one --out only as panels; the same two files without --panels are
    // refused with status 2 in the table below.
    ASSERT_EQ(plot("'" + folder + "summary.csv' '" + folder + "demograp.001' --panels --ylim 0:10 --out '" + folder +
                   "both.png'"),
              0)
        << errors;
    EXPECT_GT(fs::file_size(folder + "both.png"), 1000u);

    // "@" stands for the scratch folder.
    const struct {
        // Status 2 is for arguments that are wrong in themselves or together, such as limits of
        // 5:1 or a log axis from 0. Status 1 is for a request that fails on its files: a missing
        // input, a type the summary lacks, or an output name ending in .gif, although --format gif
        // gives 2.
        const char* arguments;
        int status;
    } refusals[] = {
        {"@missing.csv", 1},
        {"@summary.csv --type drone", 1},
        {"@summary.csv --out @x.gif", 1},
        {"@summary.csv --type worker --logy --ylim 0:10", 2},
        {"@summary.csv --ylim 5:1", 2},
        {"@summary.csv --ylim 1", 2},
        {"@summary.csv --size 5x5", 2},
        {"@summary.csv --size 500x", 2},
        {"@summary.csv @demograp.001 --out @x.png", 2},
        {"@summary.csv --format gif", 2},
        {"", 2},
    };
    for (const auto& refusal : refusals) {
        std::string arguments = refusal.arguments;
        // Every "@" is replaced, since one case names three paths.
        for (std::size_t at = arguments.find('@'); at != std::string::npos; at = arguments.find('@', at)) {
            arguments.replace(at, 1, folder);
        }
        EXPECT_EQ(plot(arguments), refusal.status) << refusal.arguments;
    }
    // Counts take whole ticks, even over a span of two.
    std::ofstream(folder + "demograp.005") << "/TIME;queen;worker\r\n1000;1;2\r\n2000;1;1\r\n";
    // The counts run from 1 to 2, so an axis with steps of one half would label 1.5, a number of
    // agents that cannot occur.
    ASSERT_EQ(plot("'" + folder + "demograp.005' --out '" + folder + "few.svg'"), 0) << errors;
    const std::string few = contentOf(folder + "few.svg");
    EXPECT_NE(few.find(">1</text>"), std::string::npos);
    EXPECT_NE(few.find(">2</text>"), std::string::npos);
    EXPECT_EQ(few.find(">0.5</text>"), std::string::npos);
    EXPECT_EQ(few.find(">1.5</text>"), std::string::npos);
    // A log axis cannot show a count of zero.
    std::ofstream(folder + "demograp.004") << "/TIME;queen;worker\r\n1000;1;0\r\n";
    // No type is chosen, so both are drawn: the queen's count of 1 would fit a log axis, and the
    // worker's 0 alone is enough for the refusal.
    EXPECT_EQ(plot("'" + folder + "demograp.004' --logy"), 1);
    EXPECT_NE(errors.find("--logy"), std::string::npos) << errors;
}

TEST_F(Plots, TheProgramNeverWritesThroughALinkOrIntoAPipeNorMakesAFolderInTmp) {
    if (!programBuilt()) GTEST_SKIP() << "orlix-plot is not built (core only)";
    std::ofstream(folder + "target.txt") << "keep me";
    fs::create_symlink(folder + "target.txt", folder + "link.png");
    // The target of this link does not exist, so a check that follows links would find nothing
    // there, and writing would create nowhere.png.
    fs::create_symlink(folder + "nowhere.png", folder + "dangling.svg");
    EXPECT_EQ(plot("'" + folder + "summary.csv' --out '" + folder + "link.png'"), 1);
    EXPECT_NE(errors.find("link"), std::string::npos) << errors;
    EXPECT_EQ(contentOf(folder + "target.txt"), "keep me");
    EXPECT_EQ(plot("'" + folder + "summary.csv' --out '" + folder + "dangling.svg'"), 1);
    EXPECT_FALSE(fs::exists(folder + "nowhere.png"));
    // Nor into a named pipe, which would block it.
    ASSERT_EQ(::mkfifo((folder + "pipe.png").c_str(), 0600), 0);
    // Opening a pipe for writing waits for a reader, and here there is none: a program that tried
    // it would hang this test instead of failing it.
    EXPECT_EQ(plot("'" + folder + "summary.csv' --out '" + folder + "pipe.png'"), 1);
    EXPECT_NE(errors.find("not a regular file"), std::string::npos) << errors;

    // Without a session's runtime folder: no warning, nothing made in the temporary folder.
    fs::create_directories(folder + "tmp");
    fs::create_directories(folder + "home");
    // env -u removes both variables for this run only. The temporary and home folders are empty
    // ones of the test's own, so whatever the program leaves in the first is seen below.
    ASSERT_EQ(plot("'" + folder + "summary.csv' --out '" + folder + "quiet.svg'",
                   "env -u XDG_RUNTIME_DIR -u XDG_CACHE_HOME TMPDIR='" + folder + "tmp' HOME='" + folder + "home'"),
              0);
    EXPECT_EQ(errors, "");
    EXPECT_TRUE(fs::is_empty(folder + "tmp"));
}

}  // namespace
