#pragma once
// Table "1" of an SQLite file whole, for exports and imports, with the SQLite library itself: a
// million rows go through one prepared statement, without Qt's driver in between. Reached only
// through the database room.

#include "table_exchange.h"

#include <QString>

#include <vector>

// Every row in stored order (rowid order; a WITHOUT ROWID table in its key's order).
Status ReadEverySqliteRowOrFail(const QString& path, const TableRowSink& sink);

// Every column with what it takes, as the grid's typing decides it from the declared type.
Result<std::vector<ExchangeColumn>> ReadSqliteImportColumnsOrFail(const QString& path);

ImportOutcome ImportSqliteRowsOrFail(const QString& path, const ImportPlan& plan,
                                     const ImportRowSource& source, const CopyProgress& progress);
