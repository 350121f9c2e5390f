#pragma once
// Table "1" whole, as files of rows carry it: every row handed out for an export, rows taken in
// for an import. The words every room speaks; the database room's road_table_exchange.h says
// where each kind does it.

#include "road_table.h"
#include "storage_result.h"
#include "table_copy.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// How a column takes a field of text read from a file.
enum class FieldKind {
    Integer,  // whole numbers (SQLite's INTEGER affinity, a server's smallint, integer, bigint)
    Real,     // any number, stored as floating point
    Numeric,  // a whole number as an integer, any other number as floating point
    Text,     // the text as it is
    Any,      // an SQLite column without a declared type: a number written as one (without
              // quotes, in a CSV file) as that number, anything else as text
    Server,   // any other server type (numeric, dates, boolean, ...): the server reads the text
};

struct ExchangeColumn {
    std::string name;
    FieldKind kind = FieldKind::Text;
    bool generated = false;  // computed by the database: a file's values for it are not written
};

// What an export hands every row to, in the order the grid reads the rows. A problem either
// returns stops the reading and is what the export returns.
struct TableRowSink {
    std::function<Status(const std::vector<std::string>& columns)> columns;
    // Every value whole. A value with no text of its own (a blob) is Kind::Other with empty text;
    // one of a type the file's reader renders (a date, a server's numeric) is Kind::Other with it.
    std::function<Status(const std::vector<CellValue>& row)> row;
};

struct ImportPlan {
    std::vector<int> columns;  // for each value of a row, its column (an index of the column list)
    bool replace = false;      // every row deleted first, in the same transaction
    bool dry_run = false;      // everything done and checked, then taken back
    std::int64_t rows = 0;     // how many rows the source will give, for the progress
};

// Puts the next row's values, in the plan's column order, into `values`: true, or false at the
// end. The source's own problem stops the import and is what the import returns.
using ImportRowSource = std::function<Result<bool, QString>(std::vector<CellValue>& values)>;

struct ImportProblem {
    QString message;       // Traditional Chinese, the database's own words after ours
    std::int64_t row = 0;  // the source's row (from 1) that the database refused; 0: no one row
};

// Rows written (or, for a dry run, that would have been), or why none were.
using ImportOutcome = Result<std::int64_t, ImportProblem>;
