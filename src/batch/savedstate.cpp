/*
 * Takes measures from the text lines of a saved simulation state. broodNearHumidity goes through
 * the lines twice, first for the humid cells and the brood classes and then for the agents, so the
 * order of the records does not matter to it. foodByType goes through them once and carries the
 * current agent's type from line to line, so a class must come before its agents and an agent
 * before its variables. Both match class names in lower case.
 */
#include "batch/savedstate.h"

#include <map>
#include <set>
#include <utility>

#include "kernel/nestcodes.h"

namespace {

// The value of `key` in the first braced group of a record line, as a whole number (0 when absent).
int32_t bodyValue(const std::string& line, const std::string& key) {
    // If the key occurs more than once, the last value wins.
    int32_t value = 0;
    scanKeyValues(splitTokens(textBetween(line, '{', '}')), [&](const std::string& k, const std::string& v) {
        if (k == key) value = textToInt(v);
    });
    return value;
}

}  // namespace

TBroodPlaces broodNearHumidity(const TStringList& lines) {
    std::set<std::pair<int32_t, int32_t>> humidity;
    std::set<std::string> broodClasses;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string keyword = keywordOf(lines[i]);
        // Once a nest has given humid cells, later nest records are skipped.
        if (keyword == "nest" && humidity.empty()) {
            const int32_t height = bodyValue(lines[i], "height");
            // The rows follow the line "{", one line of codes each.
            for (int32_t y = 1; y <= height && i + 1 + y < lines.size(); ++y) {
                // With the nest record at index 10, the brace is at 11 and row 1 at 12. The loop's
                // bound on lines.size() covers a nest cut short.
                const TStringList codes = splitTokens(lines[i + 1 + y]);
                for (std::size_t x = 0; x < codes.size(); ++x) {
                    // Cells are stored counting from 1 in both directions, the way the agents' x
                    // and y are compared below.
                    if (textToInt(codes[x]) == codeHumidity) humidity.insert({static_cast<int32_t>(x) + 1, y});
                }
            }
        } else if (keyword == "class") {
            std::string system;
            scanKeyValues(splitTokens(textBetween(lines[i], '{', '}')), [&](const std::string& k, const std::string& v) {
                if (k == "system") system = v;
            });
            if (system == "TBroodAgent") broodClasses.insert(lowerCase(recordName(lines[i])));
        }
    }
    TBroodPlaces places;
    for (const std::string& line : lines) {
        if (keywordOf(line) != "agent" || broodClasses.count(lowerCase(recordName(line))) == 0) continue;
        ++places.brood;
        const int32_t x = bodyValue(line, "x");
        const int32_t y = bodyValue(line, "y");
        // An agent with x at 0 or absent still counts as brood but is not looked up, so it lowers
        // the share.
        if (x == 0) continue;
        bool near = false;
        // Tests the agent's own cell and its eight neighbours: with a source at 5, 5 an agent at
        // 4, 6 is near and one at 3, 5 is not.
        for (int32_t dx = -1; dx <= 1 && !near; ++dx) {
            for (int32_t dy = -1; dy <= 1 && !near; ++dy) near = humidity.count({x + dx, y + dy}) != 0;
        }
        if (near) ++places.nearHumidity;
    }
    return places;
}

std::vector<std::pair<std::string, double>> foodByType(const TStringList& lines) {
    std::map<std::string, std::string> typeOfClass;  // lower-case class name -> type
    const auto byText = [](const std::string& a, const std::string& b) { return compareText(a, b) < 0; };
    std::map<std::string, double, decltype(byText)> food(byText);
    std::string current;  // the type of the agent whose variables follow, "" when none
    for (const std::string& line : lines) {
        const std::string keyword = keywordOf(line);
        if (keyword == "class") {
            scanKeyValues(splitTokens(textBetween(line, '{', '}')), [&](const std::string& k, const std::string& v) {
                if (k != "type") return;
                typeOfClass[lowerCase(recordName(line))] = v;
                food.emplace(v, 0.0);  // a type without an agent left holds no food
            });
            // Ends the previous agent, so variables listed after a class are not added to that
            // agent's type.
            current.clear();
        } else if (keyword == "agent") {
            const auto found = typeOfClass.find(lowerCase(recordName(line)));
            // An agent of an unknown class leaves this empty, and its variables are passed over.
            current = found == typeOfClass.end() ? std::string() : found->second;
            if (!current.empty()) food.emplace(current, 0.0);
        } else if (keyword == "var" && !current.empty() && sameText(recordName(line), "foodLevel")) {
            const TStringList body = splitTokens(textBetween(line, '{', '}'));
            // The second token of the braces is the amount; a record with fewer tokens adds
            // nothing.
            if (body.size() >= 2) food[current] += textToReal(body[1]);
        }
    }
    return {food.begin(), food.end()};
}
