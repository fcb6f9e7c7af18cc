// The study file, its designs, its seeds and its plan: valid files, refusals naming their line, the sizes and
// properties of the designs, the seeds against fixed values, and planning again after the study changed.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "batch/designs.h"
#include "batch/plan.h"
#include "batch/seeds.h"
#include "batch/sobol.h"
#include "batch/study.h"
#include "support/testworld.h"

namespace {

const std::string forage =
    "/ the example of the README\n"
    "study forage {experiment demo file seed.exp replicates 10 seed 7 duration 12000}\n"
    "vary Worker.foodLevel.increment {values -0.002 -0.004 -0.008}\n"
    "\n"
    "vary Worker.feedme.threshold {from 6 to 14 step 4}\r\n"
    "vary Simulation.feedingTime.value {values 1500 3000}\n"
    "save demography 1000\n"
    "save taskfreq 12000\n"
    "design grid\n";

TEST(StudyFile, TheExampleReadsAsWritten) {
    const TStudy study = parseStudy(forage, "forage.swp");
    EXPECT_EQ(study.name, "forage");
    EXPECT_EQ(study.experiment, "demo");
    EXPECT_EQ(study.file, "seed.exp");
    EXPECT_EQ(study.replicates, 10);
    EXPECT_EQ(study.seed, 7u);
    // The text doesn't mention crn, so this checks its default.
    EXPECT_TRUE(study.crn);
    ASSERT_TRUE(study.duration.has_value());
    EXPECT_EQ(*study.duration, 12000);
    ASSERT_EQ(study.varies.size(), 3u);
    // The values are kept in single precision, so the expected ones are float literals; -0.002 as
    // a double is a different number.
    EXPECT_EQ(study.varies[0].values, (std::vector<float>{-0.002f, -0.004f, -0.008f}));
    // A range includes its end when the steps reach it: 6, 10, 14.
    EXPECT_EQ(study.varies[1].values, (std::vector<float>{6, 10, 14}));
    EXPECT_EQ(study.varies[1].target.className, "Worker");
    EXPECT_EQ(study.varies[1].target.member, "feedme");
    EXPECT_TRUE(study.varies[1].target.isTask);
    EXPECT_FALSE(study.varies[2].target.isTask);
    EXPECT_EQ(study.varies[2].line, 6);
    ASSERT_EQ(study.saves.size(), 2u);
    EXPECT_EQ(study.saves[0].kind, 2);
    EXPECT_EQ(study.saves[0].interval, 1000);
    // The grid crosses all values: 3 x 3 x 2 = 18 points.
    EXPECT_EQ(makeDesign(study).points.size(), 18u);
}

TEST(StudyFile, OtherValidForms) {
    TStudy study = parseStudy("study s {experiment demo until-extinction crn false max-cycles 50000}\n"
                              "save positions off\n"
                              "vary Queen.lay.weight {from 0.5 to 1.5}\n"
                              "vary Worker.foodLevel.init {from 10 to 20}\n"
                              "design lhs {samples 8}\n",
                              "s.swp");
    // A run until extinction is stored as the duration -1, while a study that gives neither form
    // leaves the optional empty, as checked further down.
    EXPECT_EQ(*study.duration, -1);
    EXPECT_FALSE(study.crn);
    EXPECT_EQ(study.maxCycles, 50000);
    // "off" is stored as the interval 0, which is why a written interval of 0 is refused in the
    // cases below.
    EXPECT_EQ(study.saves[0].interval, 0);
    EXPECT_EQ(study.design, TDesignKind::lhs);
    EXPECT_EQ(study.samples, 8);
    EXPECT_EQ(study.replicates, 1);
    study = parseStudy("study s {experiment demo}\n", "s.swp");
    EXPECT_FALSE(study.duration.has_value());
    // With nothing to vary there is still one point, with no values, so the study has a run to
    // make.
    EXPECT_EQ(makeDesign(study).points, (std::vector<TPoint>{{}}));
    // Comments may hold any letter; a range exactly as fine as single precision still has distinct values;
    // a study just below the largest size is planned.
    study = parseStudy(
        "/ \xC3\xA9"
        "tude\nstudy s {experiment demo}\nvary A.a.value {from 1 to 1.00001 step 1e-6}\n"
        "vary A.b.value {from 0 to 90908 step 1}\n",
        "s.swp");
    // Floats near 1 lie about 1.2e-7 apart, so steps of 1e-6 give 11 different values, both ends
    // included.
    EXPECT_EQ(study.varies[0].values.size(), 11u);
    // 11 values times the 90909 whole numbers from 0 to 90908 make 999999 runs, one below the
    // limit of 1000000.
    EXPECT_EQ(studyRunCount(study), 999999u);
    const TPlan plan = makePlan(study, {}, "");
    // This must be an ASSERT: runNumbered gives a pointer that the next line follows, and with a
    // wrong plan the run might not be there.
    ASSERT_EQ(plan.runs.size(), 999999u);
    EXPECT_EQ(plan.runNumbered(999999)->point, 999999);
    // With one replicate, run and point numbers agree, and the last point takes the last value of
    // both targets.
    EXPECT_EQ(plan.pointNumbered(999999).values, (TPoint{study.varies[0].values.back(), 90908}));
}

TEST(StudyFile, RefusalsNameTheLine) {
    struct Case {
        std::string text;
        int line;
        std::string says;
    };
    const std::string head = "study s {experiment demo}\n";
    // Names are compared without regard to case, so W.a.value and w.A.VALUE are one target. A
    // range without a step is refused at its vary line, since whether it needs one depends on the
    // design. For the size, 2 x 1000 x 1000 gives 2000000 runs, and sobol gives 300000 x (2 + 2) =
    // 1200000. The product 2e9 x 1e15 doesn't fit in 64 bits and must be reported as such, not
    // wrap round to a small number. Literals are split after a \x escape because it would swallow
    // following hex digits.
    const std::vector<Case> cases = {
        {"", 0, "no study record"},
        {"vary A.b.value {values 1}\n", 1, "starts with the study record"},
        {"study s {file seed.exp}\n", 1, "names no experiment"},
        {"study s {experiment ../x}\n", 1, "not a plain name"},
        {"study s {experiment demo replicates 0}\n", 1, "replicates needs a whole number of 1 or more"},
        {"study s {experiment demo seed -1}\n", 1, "seed needs a whole number"},
        {"study s {experiment demo duration 10 until-extinction}\n", 1, "exclude each other"},
        {"study s {experiment demo colour red}\n", 1, "unknown key"},
        {"study s {experiment demo crn maybe}\n", 1, "crn is true or false"},
        {"study s {experiment demo seed}\n", 1, "seed needs a value"},
        {head + head, 2, "a second study record"},
        {head + "vary Worker.foodLevel {values 1}\n", 2, "is not CLASS.VARIABLE.FACET"},
        {head + "vary Worker.foodLevel.colour {values 1}\n", 2, "neither a facet"},
        {head + "vary Worker.foodLevel.value {values 1 x}\n", 2, "needs a number"},
        {head + "vary Worker.foodLevel.value {values 1 1}\n", 2, "given twice"},
        {head + "vary Worker.foodLevel.value {values}\n", 2, "at least one number"},
        {head + "vary Worker.foodLevel.value {from 5 to 1 step 1}\n", 2, "ends below its start"},
        {head + "vary Worker.foodLevel.value {from 1 step 1}\n", 2, "needs from A and to B"},
        {head + "\n/ comment\nvary Worker.foodLevel.value {from 1 to 5}\n", 4, "give its step"},
        {head + "vary W.a.value {values 1}\nvary w.A.VALUE {values 2}\n", 3, "varied twice"},
        {head + "vary W.a.value {values 1} more\n", 2, "braced group ends its line"},
        {head + "save pictures 100\n", 2, "unknown save kind"},
        {head + "save demography 0\n", 2, "1 or more"},
        {head + "save demography 10\nsave demography 20\n", 3, "saved twice"},
        {head + "design grid\ndesign grid\n", 3, "a second design"},
        {head + "design sobel\n", 2, "the design is grid"},
        {head + "vary W.a.value {from 0 to 1}\ndesign sobol\n", 3, "design sobol {samples N}"},
        {head + "vary W.a.value {values 1 2}\ndesign sobol {samples 4}\n", 2, "draws from ranges"},
        {head + "vary W.a.value {values 1 2}\ndesign lhs {samples 4}\n", 2, "draws from ranges"},
        {head + "design morris {trajectories 4 levels 4}\n", 2, "nothing to vary"},
        {head + "vary W.a.value {from 0 to 1}\ndesign morris {trajectories 4 levels 5}\n", 3, "even number of levels"},
        {head + "vary W.a.value {from 0 to 1}\ndesign lhs {}\n", 3, "design lhs {samples N}"},
        {head + "repeat 3\n", 2, "unknown record"},
        {head + "measure 2x {count worker}\n", 2, "letters, digits and _"},
        {head + "measure cycle {count worker}\n", 2, "a column of the tables"},
        {head + "measure a {median Worker.foodLevel}\n", 2, "measure NAME {count WHO"},
        {head + "measure a {mean Worker}\n", 2, "takes CLASS.VARIABLE"},
        {head + "measure a {mean Worker.foodLevel task care}\n", 2, "only count takes"},
        {head + "measure a {count worker colour red}\n", 2, "unknown key"},
        {head + "measure a {count worker}\nmeasure A {count queen}\n", 3, "given twice"},
        {head + "measures {}\n", 2, "measures {every N}"},
        {head + "measure a {count worker}\nstop a {within 3}\n", 3, "{below V} or {above V}"},
        {head + "measure a {count worker}\nstop b {below 3}\n", 1, "no measure record gives"},
        // Every value is checked as the float the run takes.
        {head + "vary Worker.foodLevel.value {values 1e39 1}\n", 2, "1e39 is beyond the range of a single-precision"},
        {head + "vary Worker.foodLevel.value {values 1 -1e-50}\n", 2, "-1e-50 is beyond the range"},
        {head + "vary Worker.foodLevel.value {from -1e39 to 1}\ndesign lhs {samples 2}\n", 2, "beyond the range"},
        {head + "vary Worker.foodLevel.value {values 1 1.00000001}\n", 2, "1.00000001 is given twice"},
        {head + "vary Worker.foodLevel.value {from 1 to 1.0001 step 1e-8}\n", 2, "finer than single precision near 1"},
        // A letter outside ASCII would read as a blank and cut its word.
        {"study s {experiment d\xC3\xA9"
         "mo}\n",
         1, "the byte 0xC3 at column 22"},
        {"study s {experiment demo m\xC3\xB6"
         "de 1}\n",
         1, "byte 0xC3 at column 27"},
        // The size of a study is bounded before anything is planned.
        {"study s {experiment demo replicates 1000000000}\n", 1,
         "the study has 1000000000 runs (points times replicates), "
         "more than the 1000000 a study may have"},
        {"study s {experiment demo replicates 2}\nvary A.a.value {from 0 to 999 step 1}\n"
         "vary A.b.value {from 0 to 999 step 1}\n",
         1, "the study has 2000000 runs"},
        {"study s {experiment demo replicates 2000000000}\nvary A.a.value {from 0 to 99999 step 1}\n"
         "vary A.b.value {from 0 to 99999 step 1}\nvary A.c.value {from 0 to 99999 step 1}\n",
         1,
         "the study has more than 18446744073709551615 runs"},
        {"study s {experiment demo}\nvary A.a.value {from 0 to 1}\nvary A.b.value {from 0 to 1}\n"
         "design sobol {samples 300000}\n",
         1, "the study has 1200000 runs"},
    };
    for (const Case& c : cases) {
        try {
            parseStudy(c.text, "bad.swp");
            // This is reached when the text is accepted. It records a failure without leaving the
            // loop, so the remaining cases still run.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const EStudyError& error) {
            EXPECT_EQ(error.file, "bad.swp");
            EXPECT_EQ(error.line, c.line) << c.text << error.what();
            // A part of the message is compared, so the wording around it may change without
            // touching the table.
            EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << c.text << " gave " << error.what();
        }
    }
}

// A table of points made elsewhere: its header names the targets, its rows are the points, in their order.
TEST(StudyFile, APointsTableGivesTheTargetsAndThePoints) {
    const std::string scratch = makeScratchFolder("orlix-points");
    ASSERT_NE(scratch, "");
    const std::string studyPath = scratch + "/s.swp";
    // Opening the stream empties the file, so each call replaces the former table.
    const auto table = [&](const std::string& text) { std::ofstream(scratch + "/p.csv") << text; };
    const std::string head = "study s {experiment demo replicates 2}\n";
    table("Worker.feedme.threshold,Simulation.feedingTime.value\n6,1500\n14,3000\n\n6,3000\n");
    // The study names p.csv without a folder, and it is found beside the study file, not in the
    // working directory.
    const TStudy study = parseStudy(head + "design points {file p.csv}\n", studyPath);
    // The targets come from the header of the table, although the study has no vary record.
    ASSERT_EQ(study.varies.size(), 2u);
    EXPECT_EQ(study.varies[1].target.text, "Simulation.feedingTime.value");
    // The rows are taken as they stand and not crossed, and the blank line between them is
    // skipped. Three points with two replicates give the six runs checked next.
    EXPECT_EQ(makeDesign(study).points, (std::vector<TPoint>{{6, 1500}, {14, 3000}, {6, 3000}}));
    EXPECT_EQ(studyRunCount(study), 6u);

    // Unlike the earlier table of cases, this one also holds the file to be named, because a
    // mistake can lie in the points table or in the study.
    struct Case {
        std::string table;
        std::string study;
        std::string file;
        int line;
        std::string says;
    };
    const std::string points = head + "design points {file p.csv}\n";
    const std::vector<Case> cases = {
        {"Worker.feedme.threshold\n6\n6\n", points, scratch + "/p.csv", 3, "given twice"},
        {"Worker.feedme.threshold,Worker.feedme.weight\n6,1\n7\n", points, scratch + "/p.csv", 3, "as many fields"},
        {"Worker.feedme.threshold\nnan\n", points, scratch + "/p.csv", 2, "needs a number"},
        {"Worker.feedme.threshold\n1e39\n", points, scratch + "/p.csv", 2, "single-precision"},
        {"Worker.feedme\n6\n", points, scratch + "/p.csv", 1, "is not CLASS.VARIABLE.FACET"},
        {"Worker.feedme.threshold\n", points, scratch + "/p.csv", 0, "a header of targets and a row"},
        {"Worker.feedme.threshold\n6\n", head + "vary Worker.feedme.weight {values 1}\ndesign points {file p.csv}\n", studyPath, 2,
         "no vary with it"},
        {"", head + "design points {file none.csv}\n", studyPath, 2, "no points table none.csv"},
        {"", head + "design points\n", studyPath, 2, "design points {file F.csv}"},
    };
    for (const Case& c : cases) {
        table(c.table);
        try {
            parseStudy(c.study, studyPath);
            ADD_FAILURE() << "accepted: " << c.table;
        } catch (const EStudyError& error) {
            EXPECT_EQ(error.file, c.file) << c.table;
            EXPECT_EQ(error.line, c.line) << c.table << error.what();
            EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << c.table << " gave " << error.what();
        }
    }
    std::filesystem::remove_all(scratch);
}

// The seeds are compared with literal values because a change in how they are derived would give
// the same study other random numbers, and its finished runs could no longer be repeated.
TEST(Seeds, SplitMixAndTheRunSeedsAreFixed) {
    // The reference splitmix64: its first output from the state 0.
    EXPECT_EQ(splitmix64(0), 0xE220A8397B1DCDAFULL);
    EXPECT_EQ(runSeed(7, 1, 1, true), 8677100917786336ULL);
    EXPECT_EQ(runSeed(7, 1, 2, true), 2635896789999826ULL);
    // With common random numbers the point has no influence: replicate 1 gets the same seed at
    // point 5 as at point 1, so points are compared under equal chance. Without them, each of the
    // two points tested below has its own seed.
    EXPECT_EQ(runSeed(7, 5, 1, true), runSeed(7, 1, 1, true));  // common random numbers
    EXPECT_EQ(runSeed(7, 1, 1, false), 7116649149189062ULL);
    EXPECT_NE(runSeed(7, 2, 1, false), runSeed(7, 1, 1, false));
    // The seed stays below 2^53, the range in which a double holds each whole number exactly.
    EXPECT_EQ(runSeed(0, 1, 1, true) >> 53, 0u);
}

TEST(Designs, GridLhsAndMorrisHaveTheirSizesAndProperties) {
    const TDesign grid = makeDesign(parseStudy(forage, "f.swp"));
    EXPECT_EQ(grid.points.front(), (TPoint{-0.002f, 6, 1500}));
    EXPECT_EQ(grid.points[1], (TPoint{-0.002f, 6, 3000}));  // the last target changes fastest
    EXPECT_EQ(grid.points.back(), (TPoint{-0.008f, 14, 3000}));
    // A set drops duplicates, so a size of 18 shows that no combination comes twice.
    EXPECT_EQ(std::set<TPoint>(grid.points.begin(), grid.points.end()).size(), 18u);

    const std::string ranges = "study s {experiment demo seed 11}\nvary A.a.value {from 0 to 10}\nvary A.b.min {from -1 to 1}\n";
    const TDesign lhs = makeDesign(parseStudy(ranges + "design lhs {samples 20}\n", "l.swp"));
    ASSERT_EQ(lhs.points.size(), 20u);
    // Every stratum of every range holds exactly one sample.
    for (std::size_t j = 0; j < 2; ++j) {
        // These bounds repeat the two ranges in the study text above and must change with it.
        const double from = j == 0 ? 0 : -1;
        const double width = j == 0 ? 10 : 2;
        std::set<int> strata;
        for (const TPoint& point : lhs.points) {
            ASSERT_GE(point[j], from);
            ASSERT_LE(point[j], from + width);
            // The share of the range times 20 gives the stratum: 3.7 in [0, 10] falls in stratum
            // 7. A value rounded up to the end of its range would give 20, so it is counted in the
            // last one, 19.
            strata.insert(std::min(19, static_cast<int>((point[j] - from) / width * 20)));
        }
        // Twenty samples in twenty different strata leave exactly one for each.
        EXPECT_EQ(strata.size(), 20u) << "target " << j;
    }
    // The draw depends on the seed in the study, so reading the same text again must give the same
    // points.
    EXPECT_EQ(makeDesign(parseStudy(ranges + "design lhs {samples 20}\n", "l.swp")).points, lhs.points);

    const TDesign morris = makeDesign(parseStudy(ranges + "design morris {trajectories 6 levels 4}\n", "m.swp"));
    // A trajectory over two targets has three points joined by two steps, so six of them give 18
    // points and 12 steps.
    ASSERT_EQ(morris.points.size(), 6u * 3u);
    ASSERT_EQ(morris.steps.size(), 6u * 2u);
    for (std::size_t t = 0; t < 6; ++t) {
        std::set<std::size_t> moved;
        for (std::size_t m = 0; m < 2; ++m) {
            // The steps lie trajectory after trajectory, two to each, so trajectory 2 has steps 4
            // and 5.
            const TMorrisStep& step = morris.steps[t * 2 + m];
            moved.insert(step.factor);
            EXPECT_EQ(step.after, step.before + 1);
            // For 4 levels the step is 4 / (2 x 3), two thirds of the range, and it may go up or
            // down. On [0, 10] that is a move of about 6.67.
            EXPECT_NEAR(std::abs(step.delta), 4.0 / 6.0, 1e-12);
            const TPoint& a = morris.points[step.before];
            const TPoint& b = morris.points[step.after];
            const double width = step.factor == 0 ? 10 : 2;
            // One target moves by delta of its range, the other stays.
            EXPECT_NEAR(b[step.factor] - a[step.factor], step.delta * width, 1e-5);
            // With two targets, 1 - factor is the other one. It is copied and not computed again,
            // so it must be exactly equal.
            EXPECT_EQ(a[1 - step.factor], b[1 - step.factor]);
        }
        EXPECT_EQ(moved.size(), 2u);  // each target once per trajectory
    }

    // Saltelli's sample, its shares scaled to the ranges.
    const TDesign sobol = makeDesign(parseStudy(ranges + "design sobol {samples 8}\n", "s.swp"));
    // The seed 11 is the one in the study text; with another the shares would not match the
    // design.
    const auto shares = saltelliSample(8, 2, 11);
    ASSERT_EQ(sobol.points.size(), 8u * (2 + 2));
    for (std::size_t i = 0; i < sobol.points.size(); ++i) {
        // The scaling is done in double precision and rounded once to float, which makes an exact
        // comparison possible. Shares of 0.25 become 2.5 and -0.5.
        EXPECT_EQ(sobol.points[i], (TPoint{static_cast<float>(10 * shares[i][0]), static_cast<float>(-1 + 2 * shares[i][1])}));
    }
}

TEST(Designs, MorrisIndexesOfALinearResponse) {
    // y = 3 a - 2 b over a in [0, 10] and b in [-1, 1]: the effect of a is 3 x 10 per unit share, of b -2 x 2.
    const TStudy study = parseStudy("study s {experiment demo seed 5}\nvary A.a.value {from 0 to 10}\n"
                                    "vary A.b.value {from -1 to 1}\ndesign morris {trajectories 5 levels 6}\n",
                                    "m.swp");
    const TDesign design = makeDesign(study);
    std::vector<double> responses;
    // The responses stand in the order of the points, because the steps refer to them by index.
    for (const TPoint& point : design.points) responses.push_back(3.0 * point[0] - 2.0 * point[1]);
    const TMorrisIndex a = morrisIndex(design.steps, 0, responses);
    EXPECT_EQ(a.r, 5u);
    EXPECT_NEAR(a.mu, 30, 1e-4);
    EXPECT_NEAR(a.muStar, 30, 1e-4);
    // In a linear response the effect is the same wherever a step starts, so its spread is 0 apart
    // from the rounding of the points to float.
    EXPECT_NEAR(a.sigma, 0, 1e-4);
    const TMorrisIndex b = morrisIndex(design.steps, 1, responses);
    EXPECT_NEAR(b.mu, -4, 1e-4);
    // The mean effect keeps its sign, -4, while muStar averages the absolute effects and gives 4.
    EXPECT_NEAR(b.muStar, 4, 1e-4);
    // A point without a response takes its steps out.
    responses[design.steps.front().after] = std::numeric_limits<double>::quiet_NaN();
    // Each target has one step per trajectory, so losing one leaves 4 of 5. The lost point also
    // begins the next step, but that one moves the other target and doesn't count for this figure.
    EXPECT_EQ(morrisIndex(design.steps, design.steps.front().factor, responses).r, 4u);
}

TEST(Plans, AChangedStudyKeepsItsRunsOnlyWhenItAddsReplicatesOrValues) {
    const std::string head = "study s {experiment demo seed 3 replicates 2 duration 100}\n";
    const TStudy first = parseStudy(head + "vary W.a.value {values 1 2}\n", "s.swp");
    // The first plan is made without a former one to keep to.
    const TPlan plan = makePlan(first, {}, "");
    ASSERT_EQ(plan.runs.size(), 4u);
    EXPECT_EQ(plan.runs[3].id, 4);
    EXPECT_EQ(plan.runs[3].point, 2);
    EXPECT_EQ(plan.runs[3].replicate, 2);
    EXPECT_EQ(plan.runs[3].seed, runSeed(3, 2, 2, true));

    // A value in front and a replicate more: the former runs keep their numbers, the new come after.
    const TStudy more = parseStudy("study s {experiment demo seed 3 replicates 3 duration 100}\nvary W.a.value {values 0 1 2}\n", "s.swp");
    // The former plan comes with the fingerprint of the study it was made from, so that makePlan
    // can tell a study that has merely grown from one that has changed otherwise.
    const TPlan grown = makePlan(more, plan, studyFingerprint(first));
    // Three values with three replicates give 9 runs: the 4 former ones and 5 new.
    ASSERT_EQ(grown.runs.size(), 9u);
    // Runs are looked up by value and replicate, not by position, because the order of the values
    // in the study no longer matches the numbers of the points.
    const auto idOf = [&](float value, int64_t replicate) {
        for (const TPlannedRun& run : grown.runs) {
            if (grown.pointNumbered(run.point).values == TPoint{value} && run.replicate == replicate) return run.id;
        }
        // The type is spelled out because all returns of a lambda without a declared return type
        // must agree. No run has the number -1, so a missing run fails the comparison.
        return int64_t{-1};
    };
    EXPECT_EQ(idOf(1, 1), 1);
    EXPECT_EQ(idOf(2, 2), 4);
    // The value 0 stands first in the study but was added later, so its first run comes right
    // after the former four and its point is number 3, after those of 1 and 2.
    EXPECT_EQ(idOf(0, 1), 5);
    EXPECT_EQ(grown.pointNumbered(3).values, TPoint{0});

    // In order: another seed, another duration, a replicate fewer, the value 2 replaced by 3, and
    // another target. Each would leave former runs that no longer belong to the study, so the plan
    // is refused rather than renumbered.
    const std::vector<std::string> refused = {
        "study s {experiment demo seed 4 replicates 2 duration 100}\nvary W.a.value {values 1 2}\n",
        "study s {experiment demo seed 3 replicates 2 duration 200}\nvary W.a.value {values 1 2}\n",
        "study s {experiment demo seed 3 replicates 1 duration 100}\nvary W.a.value {values 1 2}\n",
        "study s {experiment demo seed 3 replicates 2 duration 100}\nvary W.a.value {values 1 3}\n",
        "study s {experiment demo seed 3 replicates 2 duration 100}\nvary W.b.value {values 1 2}\n",
    };
    for (const std::string& text : refused) {
        EXPECT_THROW(makePlan(parseStudy(text, "s.swp"), plan, studyFingerprint(first)), EStudyError) << text;
    }
}

}  // namespace
