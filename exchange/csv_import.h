#pragma once
// A CSV file's rows into table "1": the whole file checked first (its header names the table's
// columns, every field fits its column), then written in one transaction.

#include "result.h"
#include "table_copy.h"

#include <QString>

#include <cstdint>

struct CsvImportRequest {
    QString location;      // the database
    QString file;          // the CSV file
    bool replace = false;  // every row of the table deleted first, in the same transaction
    bool dry_run = false;  // everything checked and written, then taken back
};

// The rows written (or, for a dry run, that would be), or the sentence that says why none were:
// for a row, the file's line where it starts, the column and why. `progress` hears the rows
// written.
Result<std::int64_t, QString> ImportCsvOrFail(const CsvImportRequest& request,
                                              const CopyProgress& progress = nullptr);
