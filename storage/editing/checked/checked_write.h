#pragma once
// Writes of one grid row that land only where the user meant them: each update and delete
// checks, in its own transaction, that the row still holds every value the grid last read (or,
// where the database keeps a version of each row, the version read).
// The SQL that differs between database kinds sits in each kind's SqlDialect. Qt Core + Sql only.

#include "storage_result.h"

#include <QMap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <optional>

class QSqlQuery;

enum class SqlFailure { Busy, ReadOnly, FileGone, DiskFull, InputOutput, Other };

struct SqlDialect {
    QString begin_write;    // takes the write lock first, so a busy file fails before anything is done
    QString same_value;     // NULL-safe equality
    QString changes_probe;  // cheap; its answer changes when another connection commits
    SqlFailure (*classify)(const QSqlError& error);
};

// The table as the checked writes see it. Values are bound, never spliced into the SQL.
struct TableShape {
    QString table;             // unquoted
    QStringList columns;       // every column, in the table's order
    QVector<int> key_columns;  // the declared primary key; empty: rows are told apart by rowid
    QString rowid_name;        // the name rowid goes by here; empty: the table has none
    int name_column = -1;      // the column that names the road; -1: the table has none
    QVector<int> generated;    // columns the database computes: read, never written
    // An expression the database changes on every write of a row (PostgreSQL: xmin::text); set: a
    // row matches by its identity and this version, not by every value, since some values
    // (microseconds, long numerics) do not survive the trip through Qt unchanged.
    QString row_version{};
};

// A row as last read: its rowid (null without one), every column's value and its version
// (null where the shape has none).
struct StoredRow {
    QVariant rowid;
    QVector<QVariant> values;
    QVariant version{};
};

struct WriteResult {
    enum class Kind { Done, RowNotAsRead, Error };
    Kind kind = Kind::Done;
    QSqlError error;     // Error
    QVariant new_rowid;  // Done, for an insert
    // Done, for an insert into a table without rowid: its key as stored (perhaps the database's default)
    QMap<int, QVariant> new_key{};
};

// What the database itself said of `error`, or Qt's words when it said nothing.
QString DriverText(const QSqlError& error);

// Equal as stored: the same kind of value and the same value (NULL only equals NULL).
bool SameStoredValue(const QVariant& a, const QVariant& b);

// "SELECT rowid, version, "a", "b", ... FROM t", rowid and version only where the shape has
// them: every column by name, so that values and titles come from one list.
QString SelectRowsSql(const TableShape& shape);
StoredRow StoredRowFromQuery(const QSqlQuery& query, const TableShape& shape);

[[nodiscard]] WriteResult CheckedUpdate(const QSqlDatabase& db, const SqlDialect& dialect,
                                        const TableShape& shape, const StoredRow& as_read,
                                        const QMap<int, QVariant>& edits);
[[nodiscard]] WriteResult CheckedDelete(const QSqlDatabase& db, const SqlDialect& dialect,
                                        const TableShape& shape, const StoredRow& as_read);
[[nodiscard]] WriteResult InsertRow(const QSqlDatabase& db, const SqlDialect& dialect,
                                    const TableShape& shape, const QMap<int, QVariant>& values);

// The row with the identity of `as_read` as it is stored now: nothing when it is gone.
Result<std::optional<StoredRow>, QSqlError> ReadRowByIdentityOrFail(const QSqlDatabase& db,
                                                                    const SqlDialect& dialect,
                                                                    const TableShape& shape,
                                                                    const StoredRow& as_read);
