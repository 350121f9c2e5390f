// Rows of a file into table "1" on a server, in one transaction: a batch of rows per statement,
// and when the server refuses a batch, its rows one by one to find the row it refuses.
#include "server_database.h"

#include "qt_connections.h"
#include "road_table_name.h"
#include "server_connection.h"
#include "server_exchange.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <cmath>

namespace {

const char* const kImportConnection = "roadfinder-import";
constexpr size_t kBatchRows = 200;

using Rows = std::vector<std::vector<CellValue>>;

// Reals go as text with every digit they need: the server reads back the same double.
QVariant Bound(const CellValue& value)
{
    switch (value.kind) {
    case CellValue::Kind::Null: return QVariant();
    case CellValue::Kind::Integer: return QVariant(qlonglong(value.integer));
    case CellValue::Kind::Real:
        if (std::isinf(value.real))
            return QString::fromLatin1(value.real < 0 ? "-Infinity" : "Infinity");
        return QString::number(value.real, 'g', 17);
    case CellValue::Kind::Text:
    case CellValue::Kind::Other: break;
    }
    return QString::fromStdString(value.text);
}

// A value the file gives for an identity column is written as it is, as convert writes its keys.
QString InsertSql(const std::vector<ServerColumn>& columns, const std::vector<int>& chosen, size_t rows)
{
    if (chosen.empty())
        return QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(QLatin1String(kRoadTableSql));
    QStringList names, marks, tuples;
    for (const int column : chosen) {
        names << QuotedName(QString::fromStdString(columns.at(size_t(column)).exchange.name));
        marks << QStringLiteral("?");
    }
    const QString tuple = QLatin1Char('(') + marks.join(QLatin1String(", ")) + QLatin1Char(')');
    for (size_t r = 0; r < rows; ++r)
        tuples << tuple;
    return QStringLiteral("INSERT INTO %1 (%2) OVERRIDING SYSTEM VALUE VALUES %3")
        .arg(QLatin1String(kRoadTableSql), names.join(QLatin1String(", ")), tuples.join(QLatin1String(", ")));
}

// What writes the batches of one import; the full batch's statement is prepared once.
struct BatchWriter {
    QSqlDatabase db;
    QString uri;
    std::vector<ServerColumn> columns;
    std::vector<int> chosen;
    size_t batch_rows = kBatchRows;  // one when every value is the table's default
    QSqlQuery full;
    bool full_prepared = false;
};

bool ExecRows(QSqlQuery& query, const Rows& rows, size_t first, size_t count)
{
    int place = 0;
    for (size_t r = first; r < first + count; ++r)
        for (const CellValue& value : rows[r])
            query.bindValue(place++, Bound(value));
    return query.exec();
}

// A batch shorter than the full one (the last) goes through `partial`.
bool InsertAllOrFail(BatchWriter& writer, const Rows& rows, QSqlQuery& partial)
{
    if (rows.size() == writer.batch_rows) {
        if (!writer.full_prepared &&
            !writer.full.prepare(InsertSql(writer.columns, writer.chosen, rows.size())))
            return false;
        writer.full_prepared = true;
        return ExecRows(writer.full, rows, 0, rows.size());
    }
    return partial.prepare(InsertSql(writer.columns, writer.chosen, rows.size())) &&
           ExecRows(partial, rows, 0, rows.size());
}

// The row's own values were refused (SQLSTATE classes 22, data, and 23, constraints), not the
// account or the server.
bool RowsFault(const QSqlError& error)
{
    const QString state = error.nativeErrorCode();
    return state.startsWith(QLatin1String("22")) || state.startsWith(QLatin1String("23"));
}

// One batch inside a savepoint; refused, its rows again one at a time, so that the problem names
// the row. `before`: rows written before this batch.
BasicStatus<ImportProblem> WriteBatchOrFail(BatchWriter& writer, const Rows& rows, std::int64_t before)
{
    // Every statement outlives the savepoint's rollback: its end is then heard by the server.
    QSqlQuery query(writer.db), partial(writer.db);
    if (!query.exec(QStringLiteral("SAVEPOINT batch")))
        return ImportProblem{DescribeServerError(writer.uri, query.lastError()), 0};
    if (InsertAllOrFail(writer, rows, partial)) {
        if (query.exec(QStringLiteral("RELEASE SAVEPOINT batch")))
            return std::nullopt;
        return ImportProblem{DescribeServerError(writer.uri, query.lastError()), 0};
    }
    const QSqlError batch_error =
        rows.size() == writer.batch_rows ? writer.full.lastError() : partial.lastError();
    query.exec(QStringLiteral("ROLLBACK TO SAVEPOINT batch"));
    if (query.prepare(InsertSql(writer.columns, writer.chosen, 1))) {
        for (size_t r = 0; r < rows.size(); ++r) {
            if (!ExecRows(query, rows, r, 1)) {
                const QSqlError error = query.lastError();
                QSqlQuery(writer.db).exec(QStringLiteral("ROLLBACK TO SAVEPOINT batch"));
                return ImportProblem{DescribeServerError(writer.uri, error),
                                     RowsFault(error) ? before + std::int64_t(r) + 1 : 0};
            }
        }
    }
    return ImportProblem{
        DescribeServerError(writer.uri, query.lastError().isValid() ? query.lastError() : batch_error), 0};
}

// Keys the file gave for an identity or serial column: the server's next number follows them,
// so that a row added later does not take one. Best effort: an account that may not move the
// sequence still gets its rows.
void ContinueNumbering(BatchWriter& writer)
{
    QSqlQuery query(writer.db);
    for (const int column : writer.chosen) {
        const QString name = QString::fromStdString(writer.columns.at(size_t(column)).exchange.name);
        QString literal = name;
        literal.replace(QLatin1Char('\''), QLatin1String("''"));
        query.exec(QStringLiteral("SAVEPOINT numbering"));
        const bool moved = query.exec(
            QStringLiteral("SELECT setval(s, m + 1, false) FROM (SELECT pg_get_serial_sequence('%1', '%2') "
                           "AS s, (SELECT max(%3) FROM %1) AS m) x WHERE s IS NOT NULL AND m IS NOT NULL "
                           "AND m >= coalesce(pg_sequence_last_value(s::regclass), 0)")
                .arg(QLatin1String(kRoadTableSql), literal, QuotedName(name)));
        query.exec(moved ? QStringLiteral("RELEASE SAVEPOINT numbering")
                         : QStringLiteral("ROLLBACK TO SAVEPOINT numbering"));
    }
}

ImportOutcome WriteRowsOrFail(BatchWriter& writer, const ImportPlan& plan, const ImportRowSource& source,
                              const CopyProgress& progress)
{
    std::int64_t written = 0;
    Rows rows;
    for (bool more = true; more;) {
        rows.clear();
        while (rows.size() < writer.batch_rows) {
            rows.emplace_back();
            auto next = source(rows.back());
            if (const auto* problem = std::get_if<QString>(&next))
                return ImportProblem{*problem, 0};
            if (!std::get<bool>(next)) {
                rows.pop_back();
                more = false;
                break;
            }
        }
        if (rows.empty())
            break;
        if (auto problem = WriteBatchOrFail(writer, rows, written))
            return *problem;
        written += std::int64_t(rows.size());
        if (progress)
            progress(written, plan.rows);
    }
    ContinueNumbering(writer);
    return written;
}

ImportOutcome ImportOrFail(BatchWriter& writer, const ImportPlan& plan, const ImportRowSource& source,
                           const CopyProgress& progress)
{
    const auto read = ServerColumnsOrFail(writer.db, writer.uri);
    if (const auto* error = std::get_if<StorageError>(&read))
        return ImportProblem{error->message, 0};
    writer.columns = std::get<std::vector<ServerColumn>>(read);
    if (!writer.db.transaction())
        return ImportProblem{DescribeServerError(writer.uri, writer.db.lastError()), 0};
    QSqlQuery query(writer.db);
    if (plan.replace && !query.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(kRoadTableSql)))) {
        writer.db.rollback();
        return ImportProblem{DescribeServerError(writer.uri, query.lastError()), 0};
    }
    ImportOutcome outcome = WriteRowsOrFail(writer, plan, source, progress);
    if (!outcome.Ok() || plan.dry_run) {
        writer.db.rollback();
        return outcome;
    }
    if (!writer.db.commit())
        return ImportProblem{DescribeServerError(writer.uri, writer.db.lastError()), 0};
    return outcome;
}

}  // namespace

ImportOutcome ImportServerRowsOrFail(const QString& uri, const ImportPlan& plan,
                                     const ImportRowSource& source, const CopyProgress& progress)
{
    const QString name = QLatin1String(kImportConnection);
    if (auto error = ConnectToServerOrFail(uri, name))
        return ImportProblem{error->message, 0};
    ImportOutcome outcome = std::int64_t(0);
    {
        BatchWriter writer{QSqlDatabase::database(name, false),   uri,         {},   plan.columns,
                           plan.columns.empty() ? 1 : kBatchRows, QSqlQuery(), false};
        writer.full = QSqlQuery(writer.db);
        outcome = ImportOrFail(writer, plan, source, progress);
    }
    CloseQtConnection(name);
    return outcome;
}
