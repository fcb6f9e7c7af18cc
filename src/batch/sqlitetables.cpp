/*
 * Copies the CSV tables of a study's output folder into a fresh SQLite database and puts it in
 * place with one rename. writeSqliteTables owns the temporary file and the single transaction,
 * storeTable creates and fills one table from one CSV file, and bindField picks the type of each
 * value by its text. Any failure is thrown as an exception, which closes the database and removes
 * the temporary file, leaving an earlier results.sqlite as it was.
 */
#include "batch/sqlitetables.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "batch/csv.h"
#include "text/errors.h"

namespace fs = std::filesystem;

namespace {

// The tables collect writes, in the order they are stored.
constexpr const char* tableNames[] = {"results", "tasks", "runs", "summary", "morris", "sobol"};

// An open database that closes itself, and the statements it prepares.
class TDatabase {
public:
    explicit TDatabase(const std::string& path) : path(path) {
        if (sqlite3_open(path.c_str(), &handle) != SQLITE_OK) fail("cannot open");
    }
    // sqlite3_close refuses a connection that still has statements, so whoever calls prepare must
    // finalize the statement before the database goes out of scope, on error paths too.
    ~TDatabase() { sqlite3_close(handle); }
    TDatabase(const TDatabase&) = delete;
    TDatabase& operator=(const TDatabase&) = delete;

    void execute(const std::string& sql) {
        if (sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) fail("cannot write");
    }
    sqlite3_stmt* prepare(const std::string& sql) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(handle, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) fail("cannot write");
        return statement;
    }
    [[noreturn]] void fail(const std::string& what) const {
        throw EInOutError(path, what + ": " + (handle != nullptr ? sqlite3_errmsg(handle) : "out of memory"));
    }

private:
    std::string path;
    sqlite3* handle = nullptr;
};

// An SQL identifier in double quotes may hold any column name of a CSV header, with a quote inside
// it doubled: a"b becomes "a""b".
std::string quotedName(const std::string& name) {
    std::string quoted = "\"";
    for (char c : name) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

// Binds a field as the number its whole text is, or as text; an empty field is NULL.
void bindField(sqlite3_stmt* statement, int index, const std::string& field) {
    if (field.empty()) {
        sqlite3_bind_null(statement, index);
        return;
    }
    const char* end = field.data() + field.size();
    long long whole = 0;
    // The number must take up the whole text: "12" is an integer, while "1e3" stops at the "e"
    // here and becomes the real 1000 below, and "12a" ends up as text. A whole number too large
    // for 64 bits also falls through to the real.
    if (const auto [at, error] = std::from_chars(field.data(), end, whole); error == std::errc() && at == end) {
        sqlite3_bind_int64(statement, index, whole);
        return;
    }
    double real = 0;
    if (const auto [at, error] = std::from_chars(field.data(), end, real); error == std::errc() && at == end) {
        sqlite3_bind_double(statement, index, real);
        return;
    }
    sqlite3_bind_text(statement, index, field.c_str(), static_cast<int>(field.size()), SQLITE_TRANSIENT);
}

// Reads the next row of a CSV file, a quoted field running over line ends included; false at its end.
bool nextRow(std::istream& in, TCsvRow& row) {
    // An odd count of quotes means that a quoted field is still open at the line's end. Doubled
    // quotes inside a field add two and do not disturb this.
    std::string line;
    if (!std::getline(in, line)) return false;
    std::string more;
    while (std::count(line.begin(), line.end(), '"') % 2 != 0 && std::getline(in, more)) line += "\n" + more;
    row = csvFields(line);
    return true;
}

void storeTable(TDatabase& database, const std::string& name, const std::string& csvPath) {
    std::ifstream in(csvPath, std::ios::binary);
    TCsvRow header;
    if (!in || !nextRow(in, header)) throw EInOutError(csvPath, "cannot read");
    std::string columns;
    std::string marks;
    for (const std::string& column : header) {
        columns += (columns.empty() ? "" : ", ") + quotedName(column);
        marks += marks.empty() ? "?" : ", ?";
    }
    // The columns are declared without a type, so SQLite keeps each value in the type bindField
    // gave it.
    database.execute("CREATE TABLE " + quotedName(name) + " (" + columns + ")");
    sqlite3_stmt* insert = database.prepare("INSERT INTO " + quotedName(name) + " VALUES (" + marks + ")");
    TCsvRow row;
    int line = 1;
    while (nextRow(in, row)) {
        ++line;
        if (row.size() == 1 && row[0].empty()) continue;
        if (row.size() != header.size()) {
            // Finalized by hand before each throw, since nothing owns the statement.
            sqlite3_finalize(insert);
            throw EInOutError(csvPath, line, "the row has not as many fields as the header");
        }
        // SQLite numbers its parameters from 1.
        for (std::size_t i = 0; i < row.size(); ++i) bindField(insert, static_cast<int>(i) + 1, row[i]);
        const int status = sqlite3_step(insert);
        // The reset makes the statement ready for the next row. The status is taken before it.
        sqlite3_reset(insert);
        if (status != SQLITE_DONE) {
            sqlite3_finalize(insert);
            database.fail("cannot write");
        }
    }
    sqlite3_finalize(insert);
    // The index is named after table and column, such as "results_run", because index names are
    // shared by the whole database.
    for (const char* key : {"run", "point"}) {
        if (std::find(header.begin(), header.end(), key) == header.end()) continue;
        database.execute("CREATE INDEX " + quotedName(name + "_" + key) + " ON " + quotedName(name) + " (" +
                         quotedName(key) + ")");
    }
}

}  // namespace

void writeSqliteTables(const std::string& outDir) {
    const std::string path = outDir + "/results.sqlite";
    std::string temporary = path + ".XXXXXX";
    // mkstemp replaces the X's in place. The file lies in the folder of its target, so the rename
    // stays within one file system.
    const int descriptor = ::mkstemp(temporary.data());
    if (descriptor < 0) throw EInOutError(path, "cannot create a temporary file");
    ::close(descriptor);
    try {
        {
            // The inner block closes the database before the rename.
            TDatabase database(temporary);
            // Without journal and syncing the load is fast, and a crash can spoil only the
            // temporary file. The one transaction spares a commit per row.
            database.execute("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; BEGIN");
            for (const char* name : tableNames) {
                const std::string csv = outDir + "/" + name + ".csv";
                // A table that collect did not write is passed over.
                if (fs::is_regular_file(csv)) storeTable(database, name, csv);
            }
            database.execute("COMMIT");
        }
        if (std::rename(temporary.c_str(), path.c_str()) != 0) throw EInOutError(path, "cannot write");
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
}
