/*
 * Offers the Qt Sql work on a road database as one table of functions. Opening and row reading in
 * that table go straight to the server functions, while the grid's model is chosen by the
 * database's format. Connections are handled by name alone, so a caller can ask about one or close
 * it without holding a QSqlDatabase.
 */
#include "sql_side.h"

#include "access_table_model.h"
#include "server_database.h"
#include "sqlite_connection.h"

#include <QSqlDatabase>

namespace {

Result<std::unique_ptr<GridTableModel>, QString> MakeModelOfKind(const RoadDatabase& database,
                                                                 QObject* parent)
{
    if (database.format == DatabaseFormat::Access)
        return MakeAccessGridModel(database, parent);
    if (database.format == DatabaseFormat::Server)
        return MakeServerGridModel(database, parent);
    // Every format other than Access and Server ends up here.
    return MakeSqliteGridModel(database, parent);
}

Result<std::unique_ptr<GridTableModel>, QString> MakeGridModelTelling(
    const RoadDatabase& database, QObject* parent, const std::function<void(const QString&)>& tell)
{
    auto made = MakeModelOfKind(database, parent);
    auto* model = std::get_if<std::unique_ptr<GridTableModel>>(&made);
    // On failure the error passes through unchanged. The model is also the context object, so both
    // connections end with it.
    if (model && tell) {
        QObject::connect(model->get(), &GridTableModel::ValueRefused, model->get(), tell);
        QObject::connect(model->get(), &GridTableModel::ReadFailed, model->get(), tell);
    }
    return made;
}

bool ConnectionInUse(const QString& connection_name)
{
    return QSqlDatabase::contains(connection_name);
}

void CloseConnection(const QString& connection_name)
{
    if (!QSqlDatabase::contains(connection_name))
        return;
    {  // no QSqlDatabase may be alive at removeDatabase, or Qt warns "still in use"
        // The false keeps a closed connection from being opened just to be closed again.
        QSqlDatabase db = QSqlDatabase::database(connection_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection_name);
}

}  // namespace

const SqlSide& SqlSideItself()
{
    static const SqlSide side{&OpenServerRoadDatabaseOrFail, &ReadServerRoadRowsOrFail, &MakeGridModelTelling,
                              &ConnectionInUse, &CloseConnection};
    return side;
}
