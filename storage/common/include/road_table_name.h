#pragma once
// Table "1" as SQL names it, and how any name is quoted in SQL. Every statement on the road
// table, whatever the database, takes the name and the quoting from here.

#include <QString>

// The road table's name, as the product has always called it.
constexpr char kRoadTable[] = "1";
// The same name in SQL: quoted, since a bare 1 is a number.
constexpr char kRoadTableSql[] = "\"1\"";

// `name` as an SQL identifier: in double quotes, a double quote inside doubled. SQLite and
// PostgreSQL read it alike.
inline QString QuotedName(const QString& name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}
