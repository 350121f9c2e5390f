#pragma once
// Qt's named database connections, as every kind's Qt Sql side makes and ends them.

#include <QString>

// True while a connection of that name is registered.
bool QtConnectionInUse(const QString& connection_name);

// Closes and removes the connection; harmless when there is none. Every QSqlQuery and model on
// it must be gone first.
void CloseQtConnection(const QString& connection_name);
