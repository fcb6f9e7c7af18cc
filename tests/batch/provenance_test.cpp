// The study's tables in SQLite, and the hashes of the provenance file.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "batch/manifest.h"
#include "batch/sqlitetables.h"
#include "support/testworld.h"
#include "text/errors.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps each \n as one byte on platforms that translate line ends, which the hashes
// and the line numbers below rely on. The temporary stream closes at the end of the statement, so
// the file is complete before the next call reads it.
void writeText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The result of a query of one value, as text ("NULL" for a null, "type:value" otherwise).
std::string queryOne(sqlite3* database, const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    // An ASSERT can't stand in a function that returns a value. After a failed prepare the
    // statement stays null, the step then gives no row, and finalizing a null statement does
    // nothing.
    EXPECT_EQ(sqlite3_prepare_v2(database, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sql;
    std::string value = "no row";
    if (sqlite3_step(statement) == SQLITE_ROW) {
        // The type is asked before the value is fetched, since SQLite leaves it undefined after a
        // conversion. The prefix tells a stored number 4 from the text "4".
        switch (sqlite3_column_type(statement, 0)) {
            case SQLITE_NULL: value = "NULL"; break;
            case SQLITE_INTEGER: value = "integer:" + std::to_string(sqlite3_column_int64(statement, 0)); break;
            // std::to_string writes six decimals, so 0.08333333333 comes back as "real:0.083333".
            case SQLITE_FLOAT: value = "real:" + std::to_string(sqlite3_column_double(statement, 0)); break;
            default: value = "text:" + std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        }
    }
    sqlite3_finalize(statement);
    return value;
}

TEST(Provenance, Sha256OfKnownTexts) {
    const std::string scratch = makeScratchFolder("orlix-sha");
    ASSERT_NE(scratch, "");
    writeText(scratch + "/abc", "abc");
    writeText(scratch + "/empty", "");
    EXPECT_EQ(fileSha256(scratch + "/abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(fileSha256(scratch + "/empty"), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // A file that can't be read must raise an error, or it would pass for an empty one, which has
    // a valid hash of its own.
    EXPECT_THROW(fileSha256(scratch + "/missing"), EInOutError);
    fs::remove_all(scratch);
}

TEST(Provenance, TablesGoToSqliteWithTheirTypesAndIndexes) {
    const std::string scratch = makeScratchFolder("orlix-sqlite");
    ASSERT_NE(scratch, "");
    writeText(scratch + "/results.csv",
              "run,point,replicate,seed,cycle,day,type,count\n"
              "1,1,1,42,1000,0.08333333333,worker,4\n2,1,2,43,1000,0.08333333333,egg,0\n");
    // The quoted fields hold a comma and a line break, so splitting at each comma or line end
    // would tear these rows. The empty fields test for NULL.
    writeText(scratch + "/runs.csv",
              "run,point,status,message,dol_index,command\n"
              "1,1,done,,0.5,\"orlix-run --set 'a=1,2'\"\n"
              "2,1,failed,\"two\nlines\",,x\n");
    ASSERT_NO_THROW(writeSqliteTables(scratch));
    sqlite3* database = nullptr;
    // Without the create flag a missing database fails to open instead of appearing as a new,
    // empty one.
    ASSERT_EQ(sqlite3_open_v2((scratch + "/results.sqlite").c_str(), &database, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    EXPECT_EQ(queryOne(database, "SELECT count(*) FROM results"), "integer:2");
    EXPECT_EQ(queryOne(database, "SELECT count FROM results WHERE run = 1"), "integer:4");
    EXPECT_EQ(queryOne(database, "SELECT day FROM results WHERE run = 2"), "real:0.083333");
    EXPECT_EQ(queryOne(database, "SELECT type FROM results WHERE run = 2"), "text:egg");
    EXPECT_EQ(queryOne(database, "SELECT message FROM runs WHERE run = 1"), "NULL");
    EXPECT_EQ(queryOne(database, "SELECT message FROM runs WHERE run = 2"), "text:two\nlines");
    EXPECT_EQ(queryOne(database, "SELECT command FROM runs WHERE run = 1"), "text:orlix-run --set 'a=1,2'");
    EXPECT_EQ(queryOne(database, "SELECT count(*) FROM sqlite_master WHERE type = 'index'"), "integer:4");
    // The folder has no summary.csv yet, so no table of that name may exist.
    EXPECT_EQ(queryOne(database, "SELECT count(*) FROM sqlite_master WHERE name = 'summary'"), "integer:0");
    sqlite3_close(database);

    // A cut table: the error names it and its line, and the former database stays as it was.
    writeText(scratch + "/summary.csv", "point,cycle,n\n1,1000\n");
    try {
        writeSqliteTables(scratch);
        ADD_FAILURE() << "a cut table was stored";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.file, scratch + "/summary.csv");
        EXPECT_EQ(error.line, 2);
    }
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(scratch)) ++files;
    EXPECT_EQ(files, 4) << "results.csv, runs.csv, summary.csv and results.sqlite, no temporary file";
    fs::remove_all(scratch);
}

}  // namespace
