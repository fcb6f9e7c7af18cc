#pragma once
// Record syntax, string and number helpers shared by every reader and writer of the system's files.

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TTextReader;

using TStringList = std::vector<std::string>;

// Completed simulation cycles; advanced by the scheduler, restored from experiment files, stamped on debug lines.
extern int32_t cycleCount;

// Character classes of the 8-bit code page; a blank is any byte that is not a word character.
inline bool isWordChar(unsigned char c) { return c >= 33 && c <= 126; }
inline bool isSeparatorChar(unsigned char c) { return c <= 32; }

std::string normalizeBlanks(std::string_view text);
std::string stripBlanks(std::string_view text);
std::string trimSeparators(std::string_view text);  // removes leading and trailing bytes 0..32
std::string firstWord(std::string_view text);
std::string lastWord(std::string_view text);
std::string textBefore(std::string_view text, std::string_view separator);
std::string textAfter(std::string_view text, std::string_view separator);
std::string textBetween(std::string_view line, char opening, char closing);
std::string replaceChar(std::string text, char oldChar, char newChar);
std::string lowerCase(std::string_view text);  // ASCII letters only
bool sameText(std::string_view a, std::string_view b);  // equal without regard to (ASCII) case
// The ASCII capital letters lowered; every other byte as it is.
inline unsigned char lowerByte(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }
// Case-insensitive three-way comparison (<0, 0, >0); in line, for the dictionaries' searches.
inline int compareText(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char ca = lowerByte(static_cast<unsigned char>(a[i]));
        const unsigned char cb = lowerByte(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

// Splits a normalized text at single blanks that lie outside parentheses and square brackets.
TStringList splitTokens(std::string_view text);

// The record keyword of a line: its first word, lower-cased.
std::string keywordOf(std::string_view line);
// The record's name: the text before the first "{", less the first occurrence of the keyword, normalized.
std::string recordName(std::string_view line);
// The token list of the record's first group; reads the next braced group from the file when the
// header line does not hold it.
TStringList recordBody(std::string_view line, TTextReader& file);
// The text of the next group of the file, from the next `opening` up to the next `closing`, normalized.
std::string readGroup(TTextReader& file, char opening, char closing);
TStringList readGroupTokens(TTextReader& file);

// The key/value scan of record bodies: for every token but the last, `apply(token i, token i+1)`.
// The callee compares the key with its own keys; unknown keys are simply ignored by it.
void scanKeyValues(const TStringList& tokens, const std::function<void(const std::string& key, const std::string& value)>& apply);

int32_t textToInt(std::string_view text);   // decimal or "$" hexadecimal; 0 for a non-number
// "." is always the decimal separator; 0 for a non-number; "inf", "-inf", "nan" and "-nan" (as the writers
// below spell the values that are not finite) give those values back.
float textToReal(std::string_view text);
std::string intToPadded(int64_t value, int width);  // "0" added in front up to `width` characters
std::string realToText(int width, double value);   // "3" for whole values, else four decimals right-aligned
std::string realToFixed3(double value);            // three decimals, at least five characters ('1.000', '-1.000')

// Rounded to the nearest integer, halves to even (the one rounding rule of the system).
inline double roundHalfEven(double value) { return std::nearbyint(value); }
int32_t roundToInt(double value);  // roundHalfEven, limited to the 32-bit range

inline int32_t intMax(int32_t a, int32_t b) { return a > b ? a : b; }
inline int32_t intMin(int32_t a, int32_t b) { return a < b ? a : b; }
inline float realMax(float a, float b) { return a > b ? a : b; }
inline float realMin(float a, float b) { return a < b ? a : b; }
