// The record syntax and the tokeniser: every line of the input read as a record header, with its name, its
// first group (read on from the file when the line does not hold it) and a second group; the string and
// number helpers on every line and every token.

#include <cstdlib>

#include "harness.h"
#include "text/strutils.h"
#include "text/textfile.h"

namespace {

// A normalized text has no leading, trailing or doubled blank and only word characters besides blanks.
void checkNormalized(const std::string& text) {
    if (text.empty()) return;
    if (text.front() == ' ' || text.back() == ' ' || text.find("  ") != std::string::npos) std::abort();
    for (unsigned char c : text) {
        if (c != ' ' && !isWordChar(c)) std::abort();
    }
}

void tokenHelpers(const std::string& token) {
    (void)textToInt(token);
    (void)textToReal(token);
    (void)firstWord(token);
    (void)lastWord(token);
    (void)textBetween(token, '(', ')');
    (void)stripBlanks(token);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzStartUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TTextReader file = TTextReader::fromText(inputText(data, size), "fuzz.txt");
    std::string line;
    while (file.readLine(line)) {
        const std::string name = recordName(line);
        checkNormalized(name);
        (void)keywordOf(line);
        const TStringList body = recordBody(line, file);
        scanKeyValues(body, [](const std::string& key, const std::string& value) {
            tokenHelpers(key);
            tokenHelpers(value);
        });
        if (file.lineNumber() % 2 == 0) {
            for (const std::string& token : readGroupTokens(file)) tokenHelpers(token);
        }
        const std::string normalized = normalizeBlanks(line);
        checkNormalized(normalized);
        size_t joined = 0;
        for (const std::string& token : splitTokens(normalized)) joined += token.size() + 1;
        if (!normalized.empty() && joined != normalized.size() + 1) std::abort();
    }
    file.rewind();
    char c = 0;
    size_t count = 0;
    while (file.readChar(c)) ++count;
    if (count != size) std::abort();
    return 0;
}
