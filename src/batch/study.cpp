/*
 * Reads a study file, a text of one record per line, into a TStudy and refuses anything it cannot
 * take literally, with an error that names the file and line. parseStudy cuts each line into
 * keyword, name and braced tokens with splitLine and hands it to the TParser method for that
 * record. Checks that need several records, such as stops against measures or ranges against the
 * design, wait until the last line is read, because the records after the first may come in any
 * order. A points design then fills its targets and points from a CSV table, and the number of
 * runs is checked last. studyFingerprint goes the other way and writes the settings that shape the
 * runs as one text.
 */
#include "batch/study.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>

#include "batch/csv.h"
#include "text/strutils.h"
#include "text/system.h"
#include "text/textfile.h"

namespace {

// Kind k of a TSaveSetting is the name at k - 1, so the order is fixed and the kinds run from 1 to
// 5.
constexpr const char* saveKindNames[] = {"global", "demography", "positions", "tasks", "taskfreq"};

// One line of the study file: its keyword, its name and the tokens of its braced group.
struct TLine {
    int number = 0;
    std::string keyword;
    std::string name;
    TStringList body;
    // Tells a record without braces from one with empty braces, as both leave `body` empty.
    bool hasBody = false;
};

// Reads and checks single records. It holds nothing but the file name for its errors, and what it
// reads goes into the TStudy passed in, so a second parser with the table's path serves
// readPointsTable. Each refusal goes through `fail`, which does not return, so the code after a
// check can rely on it.
class TParser {
public:
    TParser(std::string fileName) : fileName(std::move(fileName)) {}

    [[noreturn]] void fail(int line, const std::string& message) const { throw EStudyError(fileName, line, message); }

    // The type T sets the upper limit, as from_chars reports a number that does not fit. The whole
    // text must be used up: "12x", "1.5" and "+3" are refused, and so is "-1" for an unsigned
    // type.
    template <class T>
    T whole(const TLine& line, const std::string& key, const std::string& text, T least) const {
        T value{};
        const char* end = text.data() + text.size();
        const auto [stop, failure] = std::from_chars(text.data(), end, value);
        if (text.empty() || failure != std::errc() || stop != end || value < least) {
            fail(line.number, key + " needs a whole number of " + std::to_string(least) + " or more, not \"" + text + "\"");
        }
        return value;
    }

    double real(const TLine& line, const std::string& key, const std::string& text) const {
        double value = 0;
        const char* end = text.data() + text.size();
        const auto [stop, failure] = std::from_chars(text.data(), end, value);
        // from_chars also reads "inf" and "nan", which the test for a finite value turns away.
        if (text.empty() || failure != std::errc() || stop != end || !std::isfinite(value)) {
            fail(line.number, key + " needs a number, not \"" + text + "\"");
        }
        return value;
    }

    // A number that the run takes as a float: one that a float cannot hold (beyond its range, or so small
    // that it would become 0) is refused.
    double single(const TLine& line, const std::string& key, const std::string& text) const {
        const double value = real(line, key, text);
        const float rounded = static_cast<float>(value);
        // 1e39 becomes infinite as a float and 1e-50 becomes 0, and both are refused. The double
        // is returned unrounded, so that a range can be stepped in double precision and each point
        // rounded once.
        if (!std::isfinite(rounded) || (rounded == 0 && value != 0)) {
            fail(line.number, key + ": " + text + " is beyond the range of a single-precision value");
        }
        return value;
    }

    // The key/value pairs of a braced group, keys lower-cased; `flags` are keys without a value.
    std::vector<std::pair<std::string, std::string>> pairs(const TLine& line, const std::set<std::string>& keys,
                                                           const std::set<std::string>& flags = {}) const {
        std::vector<std::pair<std::string, std::string>> found;
        std::set<std::string> seen;
        // Pairs come back in the order of the file: {from 1 to 5} gives ("from", "1") and ("to",
        // "5"). Values keep their case, and a key with a value moves the index on by one more.
        for (std::size_t i = 0; i < line.body.size(); ++i) {
            const std::string key = lowerCase(line.body[i]);
            if (!seen.insert(key).second) fail(line.number, key + " is given twice");
            if (flags.count(key)) {
                found.emplace_back(key, "");
                continue;
            }
            if (!keys.count(key)) fail(line.number, "unknown key \"" + line.body[i] + "\" in the " + line.keyword + " record");
            if (i + 1 >= line.body.size()) fail(line.number, key + " needs a value");
            found.emplace_back(key, line.body[++i]);
        }
        return found;
    }

    // Defaults of the TStudy stay in force for keys that are not given. pairs has already refused
    // unknown and repeated keys, so the last branch can only be "crn".
    void readStudyRecord(const TLine& line, TStudy& study) const {
        if (line.name.empty() || !line.hasBody) fail(line.number, "the study record is study NAME {experiment E ...}");
        study.name = line.name;
        study.line = line.number;
        for (const auto& [key, value] : pairs(line, {"experiment", "file", "replicates", "seed", "duration", "crn", "max-cycles"},
                                              {"until-extinction"})) {
            if (key == "experiment" || key == "file") {
                if (!isSafeName(value)) fail(line.number, key + " \"" + value + "\" is not a plain name of the program folder");
                (key == "experiment" ? study.experiment : study.file) = value;
            } else if (key == "replicates") {
                study.replicates = whole<int32_t>(line, key, value, 1);
            } else if (key == "seed") {
                study.seed = whole<uint64_t>(line, key, value, 0);
            } else if (key == "duration" || key == "until-extinction") {
                // Both keys set the same optional field, so finding it set means that the other
                // key came before. A run until extinction is stored as -1, which a given duration,
                // 1 at least, can never be.
                if (study.duration) fail(line.number, "duration and until-extinction exclude each other");
                study.duration = key == "duration" ? whole<int32_t>(line, key, value, 1) : -1;
            } else if (key == "max-cycles") {
                study.maxCycles = whole<int64_t>(line, key, value, 0);
            } else {
                const std::string flag = lowerCase(value);
                if (flag != "true" && flag != "false") fail(line.number, "crn is true or false, not \"" + value + "\"");
                study.crn = flag == "true";
            }
        }
        if (study.experiment.empty()) fail(line.number, "the study record names no experiment");
    }

    // Takes a target with either a list of values or a range. Whether the form suits the design is
    // checked in parseStudy, as the design record may come later.
    TVary readVary(const TLine& line) const {
        TVary vary;
        vary.line = line.number;
        std::string why;
        vary.target = parseParameterTarget(line.name, why);
        if (!why.empty()) fail(line.number, why);
        if (!line.hasBody || line.body.empty()) fail(line.number, "vary TARGET {values ...} or {from A to B step S}");
        if (lowerCase(line.body[0]) == "values") {
            // The list is measured before any number is read. The first token is the word "values"
            // and does not count.
            if (line.body.size() - 1 > maxStudyRuns) {
                fail(line.number, "values lists " + std::to_string(line.body.size() - 1) + " numbers, more than the " +
                                      std::to_string(maxStudyRuns) + " runs a study may have");
            }
            // Values are compared as the floats the runs take, so 16777216 and 16777217 count as
            // the same value, just as 0.1 and 0.10 do.
            std::set<float> seen;
            for (std::size_t i = 1; i < line.body.size(); ++i) {
                const float value = static_cast<float>(single(line, "values", line.body[i]));
                if (!seen.insert(value).second) fail(line.number, "the value " + line.body[i] + " is given twice");
                vary.values.push_back(value);
            }
            if (vary.values.empty()) fail(line.number, "values needs at least one number");
            return vary;
        }
        vary.isRange = true;
        bool hasFrom = false;
        bool hasTo = false;
        for (const auto& [key, value] : pairs(line, {"from", "to", "step"})) {
            // The step is not held to the range of a float because it is used only in double
            // arithmetic. The ends are values a run may take.
            const double number = key == "step" ? real(line, key, value) : single(line, key, value);
            if (key == "from") {
                vary.from = number;
                hasFrom = true;
            } else if (key == "to") {
                vary.to = number;
                hasTo = true;
            } else {
                vary.step = number;
            }
        }
        if (!hasFrom || !hasTo) fail(line.number, "a range needs from A and to B");
        if (vary.to < vary.from) fail(line.number, "the range ends below its start");
        if (vary.step < 0) fail(line.number, "the step must be above 0");
        // A range without a step keeps `values` empty. That is enough for the designs that draw
        // from ranges, and parseStudy refuses it for a grid.
        if (vary.step > 0) {
            // The small addition makes up for rounding in the division: from 0 to 0.3 by 0.1 gives
            // 2.9999999999999996, which would lose the last value. With it the count is 3 and the
            // values are 0, 0.1, 0.2 and 0.3.
            const double count = std::floor((vary.to - vary.from) / vary.step + 1e-9);
            // Checked before the loop, since a tiny step could make the count huge or even
            // infinite.
            if (count > 100000) fail(line.number, "the range has more than 100000 values");
            for (double i = 0; i <= count; ++i) {
                // Each value is worked out from the start and not from the one before, so rounding
                // errors do not add up along the range.
                const float value = static_cast<float>(vary.from + i * vary.step);
                // The points rise with i: two that meet are the same float.
                if (!vary.values.empty() && value <= vary.values.back()) {
                    fail(line.number, "the step is finer than single precision near " + valueText(value) +
                                          ": the range gives that value twice");
                }
                vary.values.push_back(value);
            }
        }
        return vary;
    }

    // A save record has no braces, so splitLine leaves both its words in the name, as in
    // "positions 10".
    void readSave(const TLine& line, TStudy& study) const {
        const TStringList words = splitTokens(normalizeBlanks(line.name));
        if (words.size() != 2 || line.hasBody) fail(line.number, "save KIND INTERVAL (or off)");
        TSaveSetting save;
        for (int k = 1; k <= 5; ++k) {
            if (lowerCase(words[0]) == saveKindNames[k - 1]) save.kind = k;
        }
        if (save.kind == 0) fail(line.number, "unknown save kind \"" + words[0] + "\" (global, demography, positions, tasks or taskfreq)");
        // "off" is stored as 0, which a written interval, 1 at least, cannot be. The record is
        // kept, so a second one for the same kind is still refused.
        save.interval = lowerCase(words[1]) == "off" ? 0 : whole<int32_t>(line, "the interval", words[1], 1);
        for (const TSaveSetting& earlier : study.saves) {
            if (earlier.kind == save.kind) fail(line.number, "the kind " + words[0] + " is saved twice");
        }
        study.saves.push_back(save);
    }

    void readMeasure(const TLine& line, TStudy& study) const {
        const std::string& name = line.name;
        // The letters are spelled out so that the locale has no say in what counts as one.
        const bool plain = !name.empty() && !std::isdigit(static_cast<unsigned char>(name[0])) &&
                           name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") ==
                               std::string::npos;
        if (!plain) fail(line.number, "a measure's name is made of letters, digits and _, not \"" + name + "\"");
        // These are names of columns in the tables, compared without regard to case. A new column
        // there should be added here.
        static const std::set<std::string> taken = {"run", "point", "replicate", "seed", "status", "ending", "message",
                                                    "cycles", "seconds", "command", "cycle", "day", "measure", "value"};
        if (taken.count(lowerCase(name))) fail(line.number, "\"" + name + "\" names a column of the tables already");
        for (const TStudyMeasure& earlier : study.measures) {
            if (sameText(earlier.name, name)) fail(line.number, "the measure " + name + " is given twice");
        }
        static const std::set<std::string> kinds = {"count", "sum", "mean", "min", "max", "shares"};
        // The test for two tokens also guards the reading of body[1] below.
        if (!line.hasBody || line.body.size() < 2 || !kinds.count(lowerCase(line.body[0]))) {
            fail(line.number, "measure NAME {count WHO [task T] [code N]}, {sum|mean|min|max CLASS.VARIABLE} or {shares WHO}");
        }
        TStudyMeasure measure;
        measure.name = name;
        measure.kind = lowerCase(line.body[0]);
        measure.who = line.body[1];
        if (measure.kind != "count" && measure.kind != "shares") {
            // Split at the first dot: "Worker.foodLevel" gives the class "Worker" and the variable
            // "foodLevel". Neither side may be empty.
            const std::size_t dot = measure.who.find('.');
            if (dot == std::string::npos || dot == 0 || dot + 1 == measure.who.size()) {
                fail(line.number, measure.kind + " takes CLASS.VARIABLE, not \"" + measure.who + "\"");
            }
            // The variable is copied out before `who` is cut at the dot, which would drop it.
            measure.variable = measure.who.substr(dot + 1);
            measure.who.resize(dot);
        }
        if (line.body.size() > 2) {
            // Kind and class are two tokens and each option adds two, so a complete record has an
            // even number: "count Worker task T code 3" has six.
            if (measure.kind != "count" || line.body.size() % 2 != 0) fail(line.number, "only count takes task T and code N");
            for (std::size_t i = 2; i + 1 < line.body.size(); i += 2) {
                const std::string key = lowerCase(line.body[i]);
                if (key == "task") {
                    measure.task = line.body[i + 1];
                } else if (key == "code") {
                    measure.code = whole<int32_t>(line, key, line.body[i + 1], 0);
                } else {
                    fail(line.number, "unknown key \"" + line.body[i] + "\" in the measure record (task, code)");
                }
            }
        }
        study.measures.push_back(measure);
    }

    // Only the form is checked here. The measure may be declared further down, so parseStudy looks
    // the name up once the whole file is read.
    void readStop(const TLine& line, TStudy& study) const {
        if (line.name.empty() || !line.hasBody || line.body.size() != 2) fail(line.number, "stop MEASURE {below V} or {above V}");
        TStopCondition stop;
        stop.measure = line.name;
        const std::string side = lowerCase(line.body[0]);
        if (side != "below" && side != "above") fail(line.number, "stop MEASURE {below V} or {above V}");
        stop.above = side == "above";
        stop.bound = real(line, side, line.body[1]);
        study.stops.push_back(stop);
    }

    // The numbers read here are 1 or more, so a 0 left at the end of a branch means that the key
    // was not given. A record without braces gives no pairs and fails the same way.
    void readDesign(const TLine& line, TStudy& study) const {
        const std::string kind = lowerCase(line.name);
        // A grid takes no settings, so "grid" with braces falls through to the error at the end.
        if (kind == "grid" && !line.hasBody) {
            study.design = TDesignKind::grid;
        } else if (kind == "lhs") {
            study.design = TDesignKind::lhs;
            for (const auto& [key, value] : pairs(line, {"samples"})) study.samples = whole<int32_t>(line, key, value, 1);
            if (study.samples == 0) fail(line.number, "design lhs {samples N}");
        } else if (kind == "morris") {
            study.design = TDesignKind::morris;
            for (const auto& [key, value] : pairs(line, {"trajectories", "levels"})) {
                (key == "trajectories" ? study.trajectories : study.levels) = whole<int32_t>(line, key, value, key == "levels" ? 2 : 1);
            }
            if (study.trajectories == 0 || study.levels == 0) fail(line.number, "design morris {trajectories R levels P}");
            if (study.levels % 2 != 0) fail(line.number, "morris needs an even number of levels");
        } else if (kind == "points") {
            study.design = TDesignKind::points;
            for (const auto& [key, value] : pairs(line, {"file"})) study.pointsFile = value;
            if (study.pointsFile.empty()) fail(line.number, "design points {file F.csv}");
        } else if (kind == "sobol") {
            study.design = TDesignKind::sobol;
            // At least 2, because sobolIndex gives no figures from fewer than two usable rows.
            for (const auto& [key, value] : pairs(line, {"samples"})) study.samples = whole<int32_t>(line, key, value, 2);
            if (study.samples == 0) fail(line.number, "design sobol {samples N}");
        } else {
            fail(line.number,
                 "the design is grid, lhs {samples N}, morris {trajectories R levels P}, sobol {samples N} or "
                 "points {file F.csv}");
        }
    }

    std::string fileName;
};

// The table of a points design: its header gives the targets (as vary entries holding each target's values),
// each row a point of single-precision values, none twice. Errors name the table and its line, or the study
// file's design line when the table cannot be read.
void readPointsTable(TStudy& study, int designLine) {
    const std::filesystem::path folder = std::filesystem::path(study.path).parent_path();
    // A study read from a file named "study.planned" takes its table from the fixed name beside
    // it, whatever name its design record gives. Any other study has the name resolved against its
    // own folder.
    const bool planned = std::filesystem::path(study.path).filename() == "study.planned";
    const std::string path = planned ? (folder / plannedPointsName).string()
                                     : resolvePath((folder / "").string(), study.pointsFile);
    study.pointsPath = path;
    if (!fileExists(path)) throw EStudyError(study.path, designLine, "no points table " + study.pointsFile);
    TTextReader reader = TTextReader::open(path, path);
    // A parser under the table's name, so that errors in a row point to the table and its line.
    const TParser table(path);
    std::string raw;
    bool header = true;
    std::set<std::vector<float>> seen;
    while (reader.readLine(raw)) {
        if (trimSeparators(raw).empty()) continue;
        const int number = reader.lineNumber();
        const TCsvRow fields = csvFields(raw);
        if (header) {
            std::set<std::string> names;
            for (const std::string& name : fields) {
                TVary vary;
                vary.line = designLine;
                std::string why;
                vary.target = parseParameterTarget(trimSeparators(name), why);
                if (!why.empty()) table.fail(number, why);
                // Compared in lower case by the target's parsed text, as parseStudy does for vary
                // records.
                if (!names.insert(lowerCase(vary.target.text)).second) table.fail(number, name + " is a column twice");
                study.varies.push_back(std::move(vary));
            }
            header = false;
            continue;
        }
        // Also keeps the index into `varies` in range in the loop below.
        if (fields.size() != study.varies.size()) table.fail(number, "the row has not as many fields as the header");
        if (study.points.size() >= maxStudyRuns) table.fail(number, "more points than a study may have runs");
        std::vector<float> point;
        // Carries only the line number that `single` needs for its errors.
        TLine line;
        line.number = number;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            point.push_back(static_cast<float>(table.single(line, study.varies[i].target.text, trimSeparators(fields[i]))));
            // Each number is stored twice, by column in varies[i].values and by row in `points`,
            // so value r of target i equals points[r][i]. Columns may repeat a value, which is why
            // only whole rows are checked for repeats.
            study.varies[i].values.push_back(point.back());
        }
        if (!seen.insert(point).second) table.fail(number, "the point is given twice");
        study.points.push_back(std::move(point));
    }
    // Reached with an empty table, or with a header and no row after it.
    if (header || study.points.empty()) throw EStudyError(path, 0, "the points table needs a header of targets and a row");
}

// Expects trimmed text whose braced group, if there is one, ends the line, as parseStudy has
// checked. "stop food {below 5}" gives the name "food" and the tokens "below" and "5". Without
// braces, everything after the keyword is the name.
TLine splitLine(const std::string& text, int number) {
    TLine line;
    line.number = number;
    line.keyword = keywordOf(text);
    const std::size_t open = text.find('{');
    const std::string head = text.substr(0, open);
    const std::size_t start = head.find_first_not_of(" \t");
    const std::size_t afterKeyword = head.find_first_of(" \t", start);
    line.name = afterKeyword == std::string::npos ? std::string() : normalizeBlanks(head.substr(afterKeyword));
    if (open != std::string::npos) {
        line.hasBody = true;
        line.body = splitTokens(normalizeBlanks(text.substr(open + 1, text.find('}', open) - open - 1)));
    }
    return line;
}

}  // namespace

// The points of the design times the replicates. For four targets, 10 Morris trajectories make 10
// * 5 = 50 points and 100 Sobol samples make 100 * 6 = 600. A grid multiplies the numbers of
// values, so with nothing varied it is a single point.
uint64_t studyRunCount(const TStudy& study) {
    // Saturated at the largest count, so that no product overflows.
    const auto times = [](uint64_t a, uint64_t b) {
        uint64_t product = 0;
        return __builtin_mul_overflow(a, b, &product) ? UINT64_MAX : product;
    };
    uint64_t points = 1;
    switch (study.design) {
        case TDesignKind::grid:
            for (const TVary& vary : study.varies) points = times(points, vary.values.size());
            break;
        case TDesignKind::lhs:
            points = static_cast<uint64_t>(study.samples);
            break;
        case TDesignKind::morris:
            points = times(static_cast<uint64_t>(study.trajectories), study.varies.size() + 1);
            break;
        case TDesignKind::sobol:
            points = times(static_cast<uint64_t>(study.samples), study.varies.size() + 2);
            break;
        case TDesignKind::points:
            points = study.points.size();
            break;
    }
    return times(points, static_cast<uint64_t>(study.replicates));
}

// Works in two passes: the loop takes the records one by one, and the checks after it compare them
// with each other. The points table is read between the check for stray vary records and those on
// the targets, because it fills `varies` itself.
TStudy parseStudy(const std::string& text, const std::string& fileName) {
    const TParser parser(fileName);
    TStudy study;
    study.path = fileName;
    TTextReader reader = TTextReader::fromText(text, fileName);
    std::string raw;
    // The line of the design record, or 0 while there has been none. It also places errors about
    // the points table.
    int designLine = 0;
    bool hasStudy = false;
    std::set<std::string> targets;
    while (reader.readLine(raw)) {
        const std::string trimmed = trimSeparators(raw);
        // A line that starts with "/" is a comment. It is passed over before the test for foreign
        // bytes, so a comment may hold any text.
        if (trimmed.empty() || trimmed[0] == '/') continue;
        const int number = reader.lineNumber();
        // Bytes outside ASCII would read as blanks and cut the words they stand in.
        const auto foreign = std::find_if(trimmed.begin(), trimmed.end(), [](char c) {
            const auto byte = static_cast<unsigned char>(c);
            return byte >= 127 || (byte < 32 && byte != '\t');
        });
        if (foreign != trimmed.end()) {
            char code[8];
            std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned char>(*foreign));
            parser.fail(number, "the line holds the byte " + std::string(code) + " at column " +
                                    std::to_string(foreign - trimmed.begin() + 1) +
                                    ": a study file is written in ASCII (comment lines excepted)");
        }
        const std::size_t open = trimmed.find('{');
        // The first closing brace must be the last character. A missing one gives npos and is
        // refused as well, so splitLine can count on finding it.
        if (open != std::string::npos && trimmed.find('}', open) != trimmed.size() - 1) {
            parser.fail(number, "a record's braced group ends its line");
        }
        const TLine line = splitLine(trimmed, number);
        if (line.keyword != "study" && !hasStudy) parser.fail(number, "the file starts with the study record");
        if (line.keyword == "study") {
            if (hasStudy) parser.fail(number, "a second study record");
            parser.readStudyRecord(line, study);
            hasStudy = true;
        } else if (line.keyword == "vary") {
            TVary vary = parser.readVary(line);
            // Kept in lower case, so that a target written in another case is still found to be
            // varied twice.
            if (!targets.insert(lowerCase(vary.target.text)).second) parser.fail(number, vary.target.text + " is varied twice");
            study.varies.push_back(std::move(vary));
        } else if (line.keyword == "save") {
            parser.readSave(line, study);
        } else if (line.keyword == "measure") {
            parser.readMeasure(line, study);
        } else if (line.keyword == "measures") {
            for (const auto& [key, value] : parser.pairs(line, {"every"})) study.measureEvery = parser.whole<int32_t>(line, key, value, 1);
            if (study.measureEvery == 0) parser.fail(number, "measures {every N}");
        } else if (line.keyword == "stop") {
            parser.readStop(line, study);
        } else if (line.keyword == "design") {
            if (designLine != 0) parser.fail(number, "a second design");
            parser.readDesign(line, study);
            designLine = number;
        } else {
            parser.fail(number, "unknown record \"" + line.keyword + "\" (study, vary, save, measure, measures, stop, design)");
        }
    }
    if (!hasStudy) parser.fail(0, "no study record");
    for (const TStopCondition& stop : study.stops) {
        // A "shares" measure gives several figures, so a stop may name one of them as the
        // measure's name, a dot and more text.
        const bool known = std::any_of(study.measures.begin(), study.measures.end(), [&](const TStudyMeasure& measure) {
            return sameText(measure.name, stop.measure) ||
                   (measure.kind == "shares" && stop.measure.rfind(measure.name + ".", 0) == 0);
        });
        if (!known) parser.fail(study.line, "a stop record names " + stop.measure + ", which no measure record gives");
    }
    if (study.design == TDesignKind::points) {
        if (!study.varies.empty()) parser.fail(study.varies.front().line, "the points' table names the targets: no vary with it");
        readPointsTable(study, designLine);
    }
    for (const TVary& vary : study.varies) {
        // Targets from a table are not ranges and already hold their values, so neither check
        // below applies to them.
        if (study.design == TDesignKind::points) break;
        if (study.design == TDesignKind::grid && vary.values.empty()) {
            parser.fail(vary.line, "a grid needs the values of the range: give its step");
        }
        if (study.design != TDesignKind::grid && !vary.isRange) {
            parser.fail(vary.line, "an lhs, morris or sobol design draws from ranges: give from A to B");
        }
    }
    // A grid may have nothing to vary and then runs its one point. The drawn designs would have no
    // dimension to draw in.
    if (study.design != TDesignKind::grid && study.varies.empty()) parser.fail(designLine, "the design has nothing to vary");
    // Comes last because the count needs the finished design, the points table included. A
    // saturated count is reported as "more than" its figure, since the true number is unknown.
    if (const uint64_t runs = studyRunCount(study); runs > maxStudyRuns) {
        parser.fail(study.line, "the study has " + (runs == UINT64_MAX ? "more than " : std::string()) + std::to_string(runs) +
                                    " runs (points times replicates), more than the " + std::to_string(maxStudyRuns) +
                                    " a study may have");
    }
    return study;
}

TStudy readStudy(const std::string& path) {
    if (!fileExists(path)) throw EStudyError(path, 0, "no such study file");
    TTextReader reader = TTextReader::open(path, path);
    return parseStudy(reader.text(), path);
}

// Two studies get the same text when the settings written here agree. The study's name, its
// replicates, the values of a grid and the rows of a points table are left out, so changing them
// leaves the text as it is. Records are taken in file order, so swapping two of them changes it.
std::string studyFingerprint(const TStudy& study) {
    std::string text = "experiment " + study.experiment + " file " + study.file + " seed " + std::to_string(study.seed) +
                       " crn " + (study.crn ? "true" : "false") + " duration " +
                       (study.duration ? std::to_string(*study.duration) : std::string("file")) + " max-cycles " +
                       std::to_string(study.maxCycles);
    for (const TSaveSetting& save : study.saves) {
        text += " save " + std::string(saveKindName(save.kind)) + " " + std::to_string(save.interval);
    }
    for (const TVary& vary : study.varies) text += " vary " + lowerCase(vary.target.text);
    // What the runs take as they go.
    for (const TStudyMeasure& measure : study.measures) {
        text += " measure " + measure.name + " " + measure.kind + " " + measure.who + " " + measure.variable + " " +
                measure.task + " " + std::to_string(measure.code);
    }
    text += " every " + std::to_string(study.measureEvery);
    for (const TStopCondition& stop : study.stops) {
        text += " stop " + stop.measure + (stop.above ? " above " : " below ") + std::to_string(stop.bound);
    }
    // The design goes in as the number of its enumerator, so reordering TDesignKind would change
    // the text of existing studies.
    text += " design " + std::to_string(static_cast<int>(study.design)) + " " + std::to_string(study.samples) + " " +
            std::to_string(study.trajectories) + " " + std::to_string(study.levels);
    if (study.design != TDesignKind::grid && study.design != TDesignKind::points) {
        // The ranges of a drawn design decide its every point.
        for (const TVary& vary : study.varies) text += " range " + std::to_string(vary.from) + " " + std::to_string(vary.to);
    }
    return text;
}

std::string valueText(float value) {
    char buffer[32];
    // Without a format, to_chars writes the shortest text that reads back as the same float, so
    // 0.1f gives "0.1" and not the digits of its double.
    const auto [end, failure] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return failure == std::errc() ? std::string(buffer, end) : std::string("nan");
}

// Any number outside 1 to 5 gives "?", so the table is never read out of bounds.
const char* saveKindName(int kind) { return kind >= 1 && kind <= 5 ? saveKindNames[kind - 1] : "?"; }
