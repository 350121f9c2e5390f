#pragma once
// Qt's QSQLITE connection to an SQLite road database, under which the grid's model works.

#include "database_handle.h"
#include "storage_result.h"

#include <QSqlDatabase>

// The open database's Qt connection, made under its connection name the first time it is
// asked for (the grid, once the window is on screen) and removed when the database is closed.
Result<QSqlDatabase> SqliteConnectionOrFail(const RoadDatabase& database);
