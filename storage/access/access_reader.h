#pragma once
// Reading Microsoft Access files (.mdb/.accdb) read-only. libmdb is not hardened against
// damaged files, so it runs only in the child process roadfinder-mdb-reader; this side starts it
// with a time limit and turns its output, a crash or a hang into values or clear errors.
// Qt Core only.

#include "access_rows.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// The names of the file's user tables (system tables left out), in catalog order.
Result<std::vector<std::string>, AccessError> ListAccessTablesOrFail(const QString& path,
                                                                     const AccessReaderOptions& options = {});

// Rows offset .. offset+limit-1 of `table` (matched exactly) in the file's stored order, with
// every column. The reader stops after the last row asked for.
Result<AccessRows, AccessError> ReadAccessRowsOrFail(const QString& path, const std::string& table,
                                                     std::int64_t offset, std::int64_t limit,
                                                     const AccessReaderOptions& options = {});

// The index of `name` in `tables`, compared exactly (case-sensitively); nullopt when absent.
std::optional<std::size_t> FindAccessTable(const std::vector<std::string>& tables, const std::string& name);

// The rows in the loader's form: column names and cells.
RoadTable ToRoadTable(const AccessRows& rows);
