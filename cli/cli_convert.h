#pragma once
// `convert OUT`: table "1" of the database into a new SQLite file or onto a server.

#include "progress_line.h"

#include "progress_line.h"

#include <ostream>
#include <string>

// Writes every row and column of table "1" of the Access file `source` into a new SQLite file
// `out`, or of any file onto the server `out` names, values and nulls kept. Never overwrites.
// Exit code: 0 done, 1 refused or failed (said on `err`).
// `progress`, when given, follows the rows written.
int ConvertTableOrFail(const std::string& source, const std::string& out, std::ostream& err,
                       const RowProgress& progress = nullptr);
