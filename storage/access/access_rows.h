#pragma once
// What reading an Access file gives: its columns and rows, or the error that stopped it. Qt Core only.

#include "road_table.h"
#include "storage_result.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct AccessColumn {
    std::string name;       // UTF-8, as stored
    std::string type_name;  // Access's type: "Long Integer", "Text", "Memo", "Currency", ...
    CellValue::Kind kind = CellValue::Kind::Other;  // what this column's non-NULL cells are
};

struct AccessRows {
    std::vector<AccessColumn> columns;
    // Cells follow `columns`; NULL is Kind::Null. Kind::Other cells carry libmdb's rendering in
    // `text` (a DateTime as "1981-12-12 00:00:00", a Boolean as "0"/"1") so a grid can show it.
    std::vector<std::vector<CellValue>> rows;
    std::optional<std::int64_t> row_count;  // the table's size from its definition, if known
    std::int64_t rows_fetched = 0;          // rows the reader went through, skipped ones included
};

enum class AccessErrorKind {
    ReaderMissing,   // roadfinder-mdb-reader is not installed where it is looked for
    FileUnreadable,  // missing, a folder, or no permission
    Damaged,         // not an Access file, truncated, or libmdb failed, crashed or hung
    Encrypted,       // password-protected or encrypted
    TableMissing,
    BadText,  // text the file's code page does not define, or too long to read whole
};

struct AccessError {
    AccessErrorKind kind = AccessErrorKind::Damaged;
    QString message;  // Traditional Chinese; names the file
};

struct AccessReaderOptions {
    QString reader_program;    // empty: AccessReaderProgram()
    int time_limit_ms = 5000;  // the whole 200,000-row sample reads in well under a second
};
