// The one place on the Qt Sql side where the kind of database decides what happens; the Qt
// Core side has its own, road_database.cpp.

#include "sql_side.h"

#include "access_grid.h"
#include "qt_connections.h"
#include "server_database.h"
#include "sqlite_grid.h"

namespace {

// Chooses the model by the stored format. All cases are listed without a default, so a compiler
// that warns about unhandled enum values can point here when a format is added.
Result<std::unique_ptr<GridTableModel>, QString> MakeModelOfKind(const RoadDatabase& database,
                                                                 QObject* parent)
{
    switch (database.format) {
    case DatabaseFormat::Access: return MakeAccessGridModel(database, parent);
    case DatabaseFormat::Server: return MakeServerGridModel(database, parent);
    // Formats other than Access and Server leave the switch and get the SQLite model.
    case DatabaseFormat::SQLite:
    case DatabaseFormat::Missing:
    case DatabaseFormat::Unreadable:
    case DatabaseFormat::Unknown: break;
    }
    return MakeSqliteGridModel(database, parent);
}

// Makes the model, then attaches `tell`. Messages from the making itself come back as the returned
// problem, not through `tell`.
Result<std::unique_ptr<GridTableModel>, QString> MakeGridModelTelling(
    const RoadDatabase& database, QObject* parent, const std::function<void(const QString&)>& tell)
{
    auto made = MakeModelOfKind(database, parent);
    auto* model = std::get_if<std::unique_ptr<GridTableModel>>(&made);
    // Skipped when making failed or when `tell` is empty.
    if (model && tell)
        (*model)->SetTell(tell);
    return made;
}

// Fits CreateServerTableOrFail to the field's signature by translating its error and outcome into
// the conversion's own types.
Result<ConvertDone, ConvertProblem> CreateServerTable(const QString& uri, const RoadTable& table,
                                                      const QString& from)
{
    auto made = CreateServerTableOrFail(uri, table, from);
    if (const auto* error = std::get_if<StorageError>(&made))
        return ConvertProblem{error->message, false};
    const ServerConvertOutcome& done = std::get<ServerConvertOutcome>(made);
    return ConvertDone{done.rows, done.administrator_sql};
}

}  // namespace

const SqlSide& SqlSideItself()
{
    // Filled by position, so the order must match the fields of SqlSide. Being static, it is built
    // once, on the first call, and its address stays valid for the module's entry point to hand
    // out.
    static const SqlSide side{&OpenServerRoadDatabaseOrFail,
                              &ReadServerRoadRowsOrFail,
                              &MakeGridModelTelling,
                              &QtConnectionInUse,
                              &CloseQtConnection,
                              &WriteSqliteCopyOrFail,
                              &CreateServerTable,
                              &ReadEveryServerRowOrFail,
                              &ReadServerImportColumnsOrFail,
                              &ImportServerRowsOrFail};
    return side;
}
