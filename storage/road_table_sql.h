#pragma once
// Table "1" as SQL names it, and what SQLite tells about its columns and row order. Every
// statement on the road table takes the name from here.

#include <QLatin1String>
#include <QString>
#include <QStringList>

// The road table's name, as the product has always called it.
constexpr char kRoadTable[] = "1";
// The same name in SQL: quoted, since a bare 1 is a number.
constexpr char kRoadTableSql[] = "\"1\"";

// One row per column of table "1": its name in field 1, declared type in 2, place in the
// primary key in 5 (0: not in it).
inline QString RoadColumnsPragma()
{
    return QStringLiteral("PRAGMA table_info(%1)").arg(QLatin1String(kRoadTableSql));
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
