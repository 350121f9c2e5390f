#pragma once
// What of the road database needs Qt Sql: the table on a server, the grid's models, a copy
// written, and Qt's connections under them. The window loads it as a module (roadfinder-sql.so)
// when it is first needed, usually once the window is on screen, so that Qt Sql and its driver
// cost its start nothing; the command line and the tests link it in. Which of the two a program
// gets is decided by the library it links: roadfinder_storage_sql_loaded or
// roadfinder_storage_sql_linked. The Qt Core side reaches it only through the functions below.

#include "database_handle.h"
#include "road_table.h"
#include "road_table_convert.h"
#include "storage_result.h"
#include "table_copy.h"
#include "table_exchange.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class GridTableModel;
class QObject;

struct SqlSide {
    Result<RoadDatabase> (*open_server)(const QString& uri, const QString& connection_name);
    Result<RoadTable> (*read_server_rows)(const RoadDatabase& database, int max_rows);
    // `tell` hears the model's own messages: a typed value refused, a later page unreadable.
    Result<std::unique_ptr<GridTableModel>, QString> (*make_grid_model)(
        const RoadDatabase& database, QObject* parent, const std::function<void(const QString&)>& tell);
    bool (*connection_in_use)(const QString& connection_name);
    // Closes and removes the connection; harmless when there is none.
    void (*close_connection)(const QString& connection_name);
    // A new SQLite file holding `table`; the problem as a sentence naming `path`.
    Status (*write_sqlite_copy)(const QString& path, const RoadTable& table,
                                const std::vector<CopyColumnType>& types, const CopyProgress& progress);
    // Table "1" made on the server at `uri` from `table`, read from the file `from`.
    Result<ConvertDone, ConvertProblem> (*create_server_table)(const QString& uri, const RoadTable& table,
                                                               const QString& from);
    // Table "1" on the server at `uri`, whole, out to a file and in from one.
    Status (*read_every_server_row)(const QString& uri, const TableRowSink& sink);
    Result<std::vector<ExchangeColumn>> (*read_server_import_columns)(const QString& uri);
    ImportOutcome (*import_server_rows)(const QString& uri, const ImportPlan& plan,
                                        const ImportRowSource& source, const CopyProgress& progress);
};

// The SqlSide itself, in roadfinder_storage_sql; the rest of storage never names it.
const SqlSide& SqlSideItself();

// The module's entry point: SqlSideItself.
extern "C" const SqlSide* roadfinder_sql_side();
constexpr const char* kSqlSideEntryPoint = "roadfinder_sql_side";

// The SqlSide, loaded first if need be; why not, in Traditional Chinese, when the module is
// missing or broken.
Result<const SqlSide*, QString> SqlSideOrFail();

// The SqlSide if it is already there, else nothing: then no connection of it exists either.
const SqlSide* SqlSideIfLoaded();
