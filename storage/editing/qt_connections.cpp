#include "qt_connections.h"

#include <QSqlDatabase>

bool QtConnectionInUse(const QString& connection_name)
{
    return QSqlDatabase::contains(connection_name);
}

void CloseQtConnection(const QString& connection_name)
{
    if (!QSqlDatabase::contains(connection_name))
        return;
    {  // no QSqlDatabase may be alive at removeDatabase, or Qt warns "still in use"
        QSqlDatabase db = QSqlDatabase::database(connection_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection_name);
}
