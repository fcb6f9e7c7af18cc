/*
 * Turns rows of text fields into comma-separated lines and back, and moves whole tables to and
 * from files. csvLine and csvFields are the two directions for a single line; writeCsv and readCsv
 * apply them line by line and leave the file access to writeFileAtomically and fileLines.
 * dataFields is a plain splitter for semicolon lines and gives quotes no meaning.
 */
#include "batch/csv.h"

#include "batch/files.h"
#include "text/errors.h"

std::string csvLine(const TCsvRow& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) line += ',';
        const std::string& field = fields[i];
        if (field.find_first_of(",\"\r\n") == std::string::npos) {
            line += field;
            continue;
        }
        line += '"';
        for (char c : field) {
            // The quote is written twice, so a"b becomes "a""b"; csvFields folds the pair back
            // into one.
            if (c == '"') line += '"';
            line += c;
        }
        line += '"';
    }
    return line;
}

TCsvRow csvFields(const std::string& line) {
    // One empty field is there from the start, so "a," gives two fields, "a" and an empty one.
    TCsvRow fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // The pair must be tested before the single quote, which would otherwise end the
            // quoted part at the first half of the pair.
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else if (c != '\r') {
            fields.back() += c;
        }
    }
    return fields;
}

TCsvRow dataFields(const std::string& line) {
    TCsvRow fields(1);
    for (char c : line) {
        if (c == ';') fields.emplace_back();
        else fields.back() += c;
    }
    return fields;
}

int TCsvTable::column(const std::string& name) const {
    for (std::size_t i = 0; i < header.size(); ++i) {
        if (header[i] == name) return static_cast<int>(i);
    }
    return -1;
}

TCsvTable readCsv(const std::string& path) {
    TCsvTable table;
    bool first = true;
    for (const std::string& line : fileLines(path)) {
        if (line.empty()) continue;
        if (first) {
            table.header = csvFields(line);
            first = false;
        } else {
            table.rows.push_back(csvFields(line));
            // Callers index a row with positions found in the header, so a row of another length
            // is refused here.
            if (table.rows.back().size() != table.header.size()) {
                throw EInOutError(path, static_cast<int>(table.rows.size()) + 1, "the row has not as many fields as the header");
            }
        }
    }
    return table;
}

void writeCsv(const std::string& path, const TCsvRow& header, const std::vector<TCsvRow>& rows) {
    std::string text = csvLine(header) + "\n";
    for (const TCsvRow& row : rows) text += csvLine(row) + "\n";
    writeFileAtomically(path, text);
}
