#pragma once
// Table "1" on a server as exports and imports see it: what each column holds and takes.

#include "table_exchange.h"

#include <QSqlDatabase>
#include <QString>

#include <vector>

// One column as the catalog tells it.
struct ServerColumn {
    ExchangeColumn exchange;
    bool bytes = false;  // bytea: no text of its own
};

Result<std::vector<ServerColumn>> ServerColumnsOrFail(const QSqlDatabase& db, const QString& uri);
