#pragma once
// The tables of a study: comma-separated, a header row, one observation per row, "." decimals. A field with a
// comma, a quote or a line break is quoted, its quotes doubled. Lines end with LF.

#include <string>
#include <vector>

using TCsvRow = std::vector<std::string>;

std::string csvLine(const TCsvRow& fields);
// The fields of one line (without its line end).
TCsvRow csvFields(const std::string& line);
// The fields of a line of the system's own data files, which write ";" between fields.
TCsvRow dataFields(const std::string& line);

// A whole table: its header and rows. An EInOutError names the file when it cannot be read.
struct TCsvTable {
    TCsvRow header;
    std::vector<TCsvRow> rows;
    // The position of a column, or -1.
    int column(const std::string& name) const;
};
TCsvTable readCsv(const std::string& path);
// Writes the table through a temporary file renamed over `path`.
void writeCsv(const std::string& path, const TCsvRow& header, const std::vector<TCsvRow>& rows);

// A table written row by row, for tables too large to hold: into a temporary file of the same folder (named as
// writeCsv names its own, `path` + ".XXXXXX"), renamed over `path` by commit(). A writer destroyed before its
// commit removes its temporary file and leaves `path` as it was. Errors are EInOutErrors naming `path`.
class TCsvWriter {
public:
    TCsvWriter(const std::string& path, const TCsvRow& header);
    ~TCsvWriter();
    TCsvWriter(const TCsvWriter&) = delete;
    TCsvWriter& operator=(const TCsvWriter&) = delete;
    void write(const TCsvRow& row);
    void commit();

private:
    void flush();
    std::string path;
    std::string temporary;
    int descriptor = -1;
    std::string buffer;
};
