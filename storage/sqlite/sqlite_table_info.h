#pragma once
// What SQLite tells about table "1": its columns, its primary key and the name rowid goes by.

#include "road_table_name.h"

#include <QLatin1String>
#include <QString>
#include <QStringList>

// One row per column of table "1", generated and hidden ones included: its name in field 1,
// declared type in 2, place in the primary key in 5 (0: not in it), in 6 whether it is hidden
// (1) or generated (2, 3).
inline QString RoadColumnsPragma()
{
    return QStringLiteral("PRAGMA table_xinfo(%1)").arg(QLatin1String(kRoadTableSql));
}

// Rows only for a WITHOUT ROWID table: its primary key's columns.
inline QString RoadKeyIndexPragma()
{
    return QStringLiteral("PRAGMA index_info(%1)").arg(QLatin1String(kRoadTableSql));
}

// The first of rowid's three names that no column of `columns` took for itself; empty when
// the table took all three.
inline QString RowidAlias(const QStringList& columns)
{
    for (const char* alias : {"rowid", "_rowid_", "oid"}) {
        if (!columns.contains(QLatin1String(alias), Qt::CaseInsensitive))
            return QLatin1String(alias);
    }
    return QString();
}
