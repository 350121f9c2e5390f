#include "checked_write.h"

#include "road_table_name.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// "rowid = ? AND "a" IS NOT DISTINCT FROM ? AND ..."; the values to bind, in order. With a row
// version: the key's columns and "version = ?" instead of every column.
// "t1 AND t2 AND ...", in parenthesised groups: SQLite refuses an expression nested more than
// 1,000 deep, and a table's 2,000 columns would make one chain of ANDs that deep.
QString AllOf(const QStringList& terms)
{
    constexpr int kGroup = 100;
    if (terms.size() <= kGroup)
        return terms.join(QStringLiteral(" AND "));
    QStringList groups;
    for (int first = 0; first < terms.size(); first += kGroup)
        groups << QLatin1Char('(') + terms.mid(first, kGroup).join(QStringLiteral(" AND ")) +
                      QLatin1Char(')');
    return groups.join(QStringLiteral(" AND "));
}

QString RowMatches(const SqlDialect& dialect, const TableShape& shape, const StoredRow& as_read,
                   QVariantList& bound)
{
    QStringList terms;
    if (shape.key_columns.isEmpty()) {
        terms << QuotedName(shape.rowid_name) + QStringLiteral(" = ?");
        bound << as_read.rowid;
    }
    const bool by_version = !shape.row_version.isEmpty();
    for (int column = 0; column < shape.columns.size(); ++column) {
        if (by_version && !shape.key_columns.contains(column))
            continue;
        terms << QStringLiteral("%1 %2 ?").arg(QuotedName(shape.columns[column]), dialect.same_value);
        bound << as_read.values.value(column);
    }
    if (by_version) {
        terms << shape.row_version + QStringLiteral(" = ?");
        bound << as_read.version;
    }
    return AllOf(terms);
}

bool Run(QSqlQuery& query, const QString& sql, const QVariantList& bound)
{
    if (!query.prepare(sql))
        return false;
    for (const QVariant& value : bound)
        query.addBindValue(value);
    return query.exec();
}

// One statement in its own write transaction; `expect_one` rolls back unless exactly one
// row changed. `wants_rowid` asks for the inserted row's rowid: only where there is one, since
// QPSQL asks the server for lastval(), whose error would abort the transaction and turn its
// COMMIT into a silent rollback. `returned` names the columns the statement returns, in order.
WriteResult InTransaction(const QSqlDatabase& db, const SqlDialect& dialect, const QString& sql,
                          const QVariantList& bound, bool expect_one, bool wants_rowid = false,
                          const QVector<int>& returned = {})
{
    WriteResult result;
    QSqlQuery begin(db);
    if (!begin.exec(dialect.begin_write))
        return {WriteResult::Kind::Error, begin.lastError(), {}};
    {
        QSqlQuery statement(db);
        if (!Run(statement, sql, bound))
            result = {WriteResult::Kind::Error, statement.lastError(), {}};
        else if (expect_one && statement.numRowsAffected() != 1)
            result.kind = WriteResult::Kind::RowNotAsRead;
        else if (wants_rowid)
            result.new_rowid = statement.lastInsertId();
        else if (!returned.isEmpty() && statement.next()) {
            for (int i = 0; i < returned.size(); ++i)
                result.new_key[returned[i]] = statement.value(i);
        }
    }
    QSqlQuery end(db);
    if (result.kind == WriteResult::Kind::Done && end.exec(QStringLiteral("COMMIT")))
        return result;
    if (result.kind == WriteResult::Kind::Done)
        result = {WriteResult::Kind::Error, end.lastError(), {}};
    QSqlQuery rollback(db);
    rollback.exec(QStringLiteral("ROLLBACK"));  // after a failed COMMIT the transaction is still open
    return result;
}

}  // namespace

QString DriverText(const QSqlError& error)
{
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}

bool SameStoredValue(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a.typeId() == b.typeId() && a == b;
}

QString SelectRowsSql(const TableShape& shape)
{
    QStringList selected;
    if (!shape.rowid_name.isEmpty())
        selected << QuotedName(shape.rowid_name);
    if (!shape.row_version.isEmpty())
        selected << shape.row_version;
    for (const QString& column : shape.columns)
        selected << QuotedName(column);
    return QStringLiteral("SELECT %1 FROM %2")
        .arg(selected.join(QStringLiteral(", ")), QuotedName(shape.table));
}

StoredRow StoredRowFromQuery(const QSqlQuery& query, const TableShape& shape)
{
    StoredRow row;
    int place = 0;
    if (!shape.rowid_name.isEmpty())
        row.rowid = query.value(place++);
    if (!shape.row_version.isEmpty())
        row.version = query.value(place++);
    row.values.reserve(shape.columns.size());
    for (int column = 0; column < shape.columns.size(); ++column)
        row.values << query.value(place++);
    return row;
}

WriteResult CheckedUpdate(const QSqlDatabase& db, const SqlDialect& dialect, const TableShape& shape,
                          const StoredRow& as_read, const QMap<int, QVariant>& edits)
{
    QStringList sets;
    QVariantList bound;
    for (auto edit = edits.begin(); edit != edits.end(); ++edit) {
        sets << QuotedName(shape.columns[edit.key()]) + QStringLiteral(" = ?");
        bound << edit.value();
    }
    const QString where = RowMatches(dialect, shape, as_read, bound);
    const QString sql =
        QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(QuotedName(shape.table), sets.join(", "), where);
    return InTransaction(db, dialect, sql, bound, true);
}

WriteResult CheckedDelete(const QSqlDatabase& db, const SqlDialect& dialect, const TableShape& shape,
                          const StoredRow& as_read)
{
    QVariantList bound;
    const QString where = RowMatches(dialect, shape, as_read, bound);
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(QuotedName(shape.table), where);
    return InTransaction(db, dialect, sql, bound, true);
}

WriteResult InsertRow(const QSqlDatabase& db, const SqlDialect& dialect, const TableShape& shape,
                      const QMap<int, QVariant>& values)
{
    QStringList names, marks;
    QVariantList bound;
    for (auto value = values.begin(); value != values.end(); ++value) {
        names << QuotedName(shape.columns[value.key()]);
        marks << QStringLiteral("?");
        bound << value.value();
    }
    QString sql = names.isEmpty()
                      ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(QuotedName(shape.table))
                      : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(QuotedName(shape.table), names.join(", "), marks.join(", "));
    if (!shape.rowid_name.isEmpty())
        return InTransaction(db, dialect, sql, bound, false, true);
    // Without rowid the key tells the new row, and the database may have given it (a default).
    QStringList key;
    for (int column : shape.key_columns)
        key << QuotedName(shape.columns[column]);
    if (!key.isEmpty())
        sql += QStringLiteral(" RETURNING ") + key.join(", ");
    return InTransaction(db, dialect, sql, bound, false, false, shape.key_columns);
}

Result<std::optional<StoredRow>, QSqlError> ReadRowByIdentityOrFail(const QSqlDatabase& db,
                                                                    const SqlDialect& dialect,
                                                                    const TableShape& shape,
                                                                    const StoredRow& as_read)
{
    QStringList terms;
    QVariantList bound;
    if (shape.key_columns.isEmpty()) {
        terms << QuotedName(shape.rowid_name) + QStringLiteral(" = ?");
        bound << as_read.rowid;
    }
    for (int column : shape.key_columns) {
        terms << QStringLiteral("%1 %2 ?").arg(QuotedName(shape.columns[column]), dialect.same_value);
        bound << as_read.values.value(column);
    }
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    const QString sql =
        SelectRowsSql(shape) + QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
    if (!Run(query, sql, bound))
        return query.lastError();
    if (!query.next()) {
        if (query.lastError().isValid())
            return query.lastError();
        return std::optional<StoredRow>();
    }
    return std::optional<StoredRow>(StoredRowFromQuery(query, shape));
}
