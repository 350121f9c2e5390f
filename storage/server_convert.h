#pragma once
// Moving a file's road table onto a PostgreSQL server, for a team that edits it together.

#include "road_database.h"

struct ServerConvertOutcome {
    int rows = 0;
    // Empty when live updates were installed; otherwise the SQL an administrator has to run.
    QString administrator_sql;
};

// Creates table "1" at `uri` with every row and column of table "1" of the SQLite or Access file
// `file`, nulls kept, plus a primary key column that keeps the file's row order; all in one
// transaction. Refuses when the server already has a table "1". Also installs the trigger that
// tells other windows about changes, or hands its SQL back when the account may not.
Result<ServerConvertOutcome> ConvertToServerTableOrFail(const QString& file, const QString& uri);

// The SQL that makes every change to table "1" send a notification on the channel the grid listens on.
QString LiveUpdateSql();

// The notification channel of table "1".
extern const char* const kRoadTableChannel;
