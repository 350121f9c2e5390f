#pragma once
// Copying table "1" of a file into a new place: an Access file's table into a new, editable
// SQLite file, or a file's table onto a PostgreSQL server for a team.

#include "storage_result.h"
#include "table_copy.h"

#include <QString>

struct ConvertDone {
    int rows = 0;
    // A server whose account may not install live updates: the SQL an administrator has to run.
    QString administrator_sql;
};

struct ConvertProblem {
    QString message;           // Traditional Chinese, naming the file or the server
    bool from_reader = false;  // the Access reader's own sentence, shown as it is
};

// Never overwrites: a file at `to` is refused, as is a server that already has a table "1".
// `progress`, when given, hears the rows written into a new file.
Result<ConvertDone, ConvertProblem> ConvertRoadTableOrFail(const QString& from, const QString& to,
                                                           const CopyProgress& progress = nullptr);
