#pragma once
// Table "1" whole, out to a file of rows and in from one, whatever kind of database holds it:
// SQLite files and servers both ways, Access files out only.

#include "table_exchange.h"

#include <QString>

// Hands the column names, then every row of table "1" of `location`, every value whole, in the
// order the grid shows them (stored order in a file, key order on a server).
Status ReadEveryRoadRowOrFail(const QString& location, const TableRowSink& sink);

// The columns an import into table "1" of `location` fills, in the table's order. An Access file
// is refused: it is never written.
Result<std::vector<ExchangeColumn>> ReadImportColumnsOrFail(const QString& location);

// Adds the source's rows to table "1" of `location` in one transaction (after deleting every row
// for a replace): any row refused, nothing is written. `progress` hears the rows written.
ImportOutcome ImportRoadRowsOrFail(const QString& location, const ImportPlan& plan,
                                   const ImportRowSource& source, const CopyProgress& progress = nullptr);
