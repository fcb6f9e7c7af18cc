/*
 * Cuts record text into words, names and tokens, and converts numbers to and from their file
 * spelling. A record line goes through recordName for its name and recordBody for its tokens;
 * recordBody turns to readGroup when the line does not hold the whole group, which moves the
 * reader forward. The tokens then go to scanKeyValues, whose callback usually converts them with
 * textToReal or textToInt. The number readers do not fail: they take the longest numeric start of
 * the text and limit what is out of range.
 */
#include "text/strutils.h"

#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>

#include "text/textfile.h"

int32_t cycleCount = 0;

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The -1 for any other character is what ends the hexadecimal loop in textToInt.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    char l = static_cast<char>(lowerByte(static_cast<unsigned char>(c)));
    if (l >= 'a' && l <= 'f') return l - 'a' + 10;
    return -1;
}

}  // namespace

std::string trimSeparators(std::string_view text) {
    size_t start = 0;
    size_t end = text.size();
    while (start < end && isSeparatorChar(static_cast<unsigned char>(text[start]))) ++start;
    while (end > start && isSeparatorChar(static_cast<unsigned char>(text[end - 1]))) --end;
    return std::string(text.substr(start, end - start));
}

// Each run of bytes outside 33..126 becomes one blank, so "a", two tabs and "b" give "a b". Bytes
// above 126 count as blanks here, though trimSeparators leaves them in place.
std::string normalizeBlanks(std::string_view text) {
    std::string trimmed = trimSeparators(text);
    std::string result;
    result.reserve(trimmed.size());
    bool inWord = false;
    for (char c : trimmed) {
        if (isWordChar(static_cast<unsigned char>(c))) {
            result += c;
            inWord = true;
        } else {
            if (inWord) result += ' ';
            inWord = false;
        }
    }
    // A trailing byte above 126 survives the trimming and leaves one blank, which is dropped here.
    if (!result.empty() && result.back() == ' ') result.pop_back();
    return result;
}

std::string stripBlanks(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        if (isWordChar(static_cast<unsigned char>(c))) result += c;
    }
    return result;
}

// Only bytes 0..32 end the word, so a byte above 126 stays part of it. A text of separators alone
// gives an empty word.
std::string firstWord(std::string_view text) {
    std::string trimmed = trimSeparators(text);
    for (size_t i = 0; i < trimmed.size(); ++i) {
        if (isSeparatorChar(static_cast<unsigned char>(trimmed[i]))) return trimmed.substr(0, i);
    }
    return trimmed;
}

std::string lastWord(std::string_view text) {
    std::string trimmed = trimSeparators(text);
    for (size_t i = trimmed.size(); i > 0; --i) {
        if (isSeparatorChar(static_cast<unsigned char>(trimmed[i - 1]))) return trimmed.substr(i);
    }
    return trimmed;
}

std::string textBefore(std::string_view text, std::string_view separator) {
    size_t p = text.find(separator);
    return std::string(p == std::string_view::npos ? text : text.substr(0, p));
}

// A missing separator gives an empty text here, while textBefore then returns the whole text.
std::string textAfter(std::string_view text, std::string_view separator) {
    size_t p = text.find(separator);
    return p == std::string_view::npos ? std::string() : std::string(text.substr(p + separator.size()));
}

// Cuts at the first closing character, then takes what follows the first opening one: "x {a  b}
// {c}" gives "a b". Without an opening character the result is empty.
std::string textBetween(std::string_view line, char opening, char closing) {
    std::string before = textBefore(line, std::string_view(&closing, 1));
    return normalizeBlanks(textAfter(before, std::string_view(&opening, 1)));
}

std::string replaceChar(std::string text, char oldChar, char newChar) {
    for (char& c : text) {
        if (c == oldChar) c = newChar;
    }
    return text;
}

std::string lowerCase(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = static_cast<char>(lowerByte(static_cast<unsigned char>(c)));
    return result;
}

bool sameText(std::string_view a, std::string_view b) { return a.size() == b.size() && compareText(a, b) == 0; }

// Brackets hold a token together: "f (a b) c" gives "f", "(a b)" and "c". The input must be
// normalized, because only one separator is skipped and a second one would become the first
// character of the next token. After an unbalanced bracket, blanks stop splitting until the depth
// is 0 again.
TStringList splitTokens(std::string_view text) {
    TStringList tokens;
    std::string token;
    int depth = 0;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '(' || c == '[') ++depth;
        if (c == ')' || c == ']') --depth;
        token += c;
        ++i;
        if (i >= text.size()) break;  // the end of the text ends the last token, whatever the depth
        if (depth == 0 && isSeparatorChar(static_cast<unsigned char>(text[i]))) {
            tokens.push_back(std::move(token));
            token.clear();
            ++i;  // only the one separator after the token
        }
    }
    if (!token.empty()) tokens.push_back(std::move(token));
    return tokens;
}

std::string keywordOf(std::string_view line) { return lowerCase(firstWord(line)); }

// For "var Energy {min 0}" the head is "var Energy " and the result "Energy". With no blank before
// the brace, the first word runs past it and is not found in the head, hence the check before
// erasing.
std::string recordName(std::string_view line) {
    std::string keyword = firstWord(line);
    std::string head = textBefore(line, "{");
    if (!keyword.empty()) {
        size_t p = head.find(keyword);
        if (p != std::string::npos) head.erase(p, keyword.size());
    }
    return normalizeBlanks(head);
}

TStringList recordBody(std::string_view line, TTextReader& file) {
    size_t open = line.find('{');
    size_t close = line.find('}');
    std::string body;
    if (open != std::string_view::npos && close != std::string_view::npos && close > open) {
        body = textBetween(line, '{', '}');
    } else if (close != std::string_view::npos) {
        body.clear();  // "{}" or a lone closing brace: an empty group, nothing more is read
    } else if (open != std::string_view::npos && !normalizeBlanks(line.substr(open + 1)).empty()) {
        // A group opened on the header line and closed further down: the text after "{" is joined,
        // without a blank, to the next complete group of the file.
        body = normalizeBlanks(line.substr(open + 1)) + readGroup(file, '{', '}');
    } else {
        // Reached when the line has no brace, or only blanks after its "{"; readGroup then skips
        // ahead to the next "{" in the file.
        body = readGroup(file, '{', '}');
    }
    return splitTokens(normalizeBlanks(body));
}

// Characters before the opening one are read and dropped. Groups do not nest: the first closing
// character ends the text. When the file ends before it, the characters gathered so far are
// returned.
std::string readGroup(TTextReader& file, char opening, char closing) {
    char c = 0;
    bool opened = false;
    while (file.readChar(c)) {
        if (c == opening) {
            opened = true;
            break;
        }
    }
    if (!opened || file.eof()) return {};
    std::string gathered;
    while (file.readChar(c)) {
        if (c == closing) break;
        gathered += c;
    }
    return normalizeBlanks(gathered);
}

TStringList readGroupTokens(TTextReader& file) { return splitTokens(normalizeBlanks(readGroup(file, '{', '}'))); }

void scanKeyValues(const TStringList& tokens,
                   const std::function<void(const std::string& key, const std::string& value)>& apply) {
    // The pairs overlap: "min 0 max 10" gives (min, 0), (0, max) and (max, 10), so a value spelled
    // like a key is also applied as one. Writing i + 1 on the left keeps an empty list from
    // wrapping size() - 1 around.
    for (size_t i = 0; i + 1 < tokens.size(); ++i) apply(tokens[i], tokens[i + 1]);
}

// Reads up to the first character that is no digit: "12ab" gives 12 and "-$1F" gives -31.
int32_t textToInt(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int64_t value = 0;
    // One above the largest int32_t, so that the smallest one can still be reached after negation.
    // Limiting after each digit also keeps a long number from overflowing the 64-bit value.
    constexpr int64_t limit = int64_t(std::numeric_limits<int32_t>::max()) + 1;
    if (i < text.size() && text[i] == '$') {
        ++i;
        for (; i < text.size() && hexDigit(text[i]) >= 0; ++i) {
            value = value * 16 + hexDigit(text[i]);
            if (value > limit) value = limit;
        }
    } else {
        for (; i < text.size() && isDigit(text[i]); ++i) {
            value = value * 10 + (text[i] - '0');
            if (value > limit) value = limit;
        }
    }
    if (negative) value = -value;
    // Only the positive side can still be too large: "2147483648" becomes 2147483647, while
    // "-2147483648" fits as it is.
    if (value > std::numeric_limits<int32_t>::max()) value = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

float textToReal(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    // The spellings realToFixed3 and realToText give a value that is not finite read back as that value,
    // the sign of a NaN included, so that a file holding one reloads to what was written.
    const std::string_view rest = text.substr(i);
    const bool negative = !rest.empty() && rest[0] == '-';
    const std::string_view word = rest.substr(negative ? 1 : 0);
    if (word == "inf") return negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    if (word == "nan") return negative ? -std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::quiet_NaN();
    size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    }
    // No digit before or after the point, as in "abc" or "-.", means no number.
    if (digits == 0) return 0.0f;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        size_t expStart = j;
        while (j < text.size() && isDigit(text[j])) ++j;
        // The exponent is taken only when it has digits, so "2em" reads as 2.
        if (j > expStart) i = j;
    }
    std::string number(text.substr(start, i - start));
    // std::from_chars accepts a leading minus but no plus.
    if (number[0] == '+') number.erase(0, 1);
    double value = 0.0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    (void)end;
    // std::from_chars leaves value unchanged in this case, so the sign and the exponent in the
    // text decide: "1e-400" gives 0 and "-1e400" gives -FLT_MAX.
    if (error == std::errc::result_out_of_range) {
        // Too large or too small for a real: the nearest representable value.
        bool negative = number[0] == '-';
        size_t e = number.find_first_of("eE");
        bool tiny = e != std::string::npos && number[e + 1] == '-';
        if (tiny) return negative ? -0.0f : 0.0f;
        return negative ? -FLT_MAX : FLT_MAX;
    }
    // A number such as 1e39 fits a double but not a float, so it is limited before the cast.
    if (value > FLT_MAX) return FLT_MAX;
    if (value < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(value);
}

std::string intToPadded(int64_t value, int width) {
    std::string text = std::to_string(value);
    if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), '0');
    return text;
}

std::string realToText(int width, double value) {
    char buffer[512];
    if (std::isfinite(value)) {
        // As "%.0f" and "%*.4f" write them (correctly rounded, halves to even).
        const bool whole = value == std::trunc(value);
        // The test against 0 also catches negative zero, which would otherwise be written as "-0".
        auto written = whole ? std::to_chars(buffer, buffer + sizeof buffer, value == 0 ? 0.0 : value, std::chars_format::fixed, 0)
                             : std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4);
        auto size = static_cast<std::size_t>(written.ptr - buffer);
        std::string text;
        // Only fractions are padded: 2.5 with width 8 becomes "2.5000" with two blanks in front.
        if (!whole && static_cast<std::size_t>(std::max(width, 0)) > size) text.assign(static_cast<std::size_t>(width) - size, ' ');
        text.append(buffer, size);
        return text;
    }
    // An infinity equals its truncation and is written without padding; a NaN equals nothing,
    // itself included, and goes to the padded branch. textToReal skips those leading blanks.
    if (value == std::trunc(value)) {
        std::snprintf(buffer, sizeof buffer, "%.0f", value);
    } else {
        std::snprintf(buffer, sizeof buffer, "%*.4f", width, value);
    }
    return buffer;
}

std::string realToFixed3(double value) {
    char buffer[512];
    if (std::isfinite(value)) {
        // As "%5.3f" writes it (correctly rounded, halves to even), which never needs the padding here.
        auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
        std::string_view text(buffer, static_cast<std::size_t>(written.ptr - buffer));
        // A small negative value such as -0.0004 rounds to zero and would keep its sign.
        if (text == "-0.000") return "0.000";
        return std::string(text);
    }
    std::snprintf(buffer, sizeof buffer, "%5.3f", value);
    return buffer;
}

int32_t roundToInt(double value) {
    double r = roundHalfEven(value);
    // A NaN passes both limit tests below, and casting it to an integer is undefined.
    if (std::isnan(r)) return 0;
    if (r < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    if (r > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(r);
}
