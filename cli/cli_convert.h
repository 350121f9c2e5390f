#pragma once
// `convert OUT`: an editable SQLite copy of an Access file's table "1".

#include "progress_line.h"

#include <ostream>
#include <string>

// Writes every row and column of table "1" of the Access file `source` into a new SQLite
// file `out`, values and nulls kept. Never overwrites: `out` must not exist. Exit code:
// 0 done, 1 refused or failed (said on `err`). `progress`, when given, follows the rows written.
int ConvertToSqlite(const std::string& source, const std::string& out, std::ostream& err,
                    const RowProgress& progress = nullptr);
