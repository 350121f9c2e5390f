// The grid's reads: pages in the stored order, and after another program's change only the
// rows the view shows; the other loaded rows are read again when the view comes to them.

#include "checked_table_model.h"

#include "road_table_name.h"

#include <QSqlQuery>

#include <algorithm>

namespace {

QString Marks(int count)
{
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

}  // namespace

// The columns of the stored order: rowid, or the primary key; none for a table with neither.
QStringList CheckedTableModel::OrderColumns() const
{
    QStringList order;
    if (!shape_.rowid_name.isEmpty()) {
        order << QuotedName(shape_.rowid_name);
        return order;
    }
    for (int column : shape_.key_columns)
        order << QuotedName(shape_.columns[column]);
    return order;
}

QVariantList CheckedTableModel::OrderValues(const StoredRow& row) const
{
    if (!shape_.rowid_name.isEmpty())
        return {row.rowid};
    QVariantList values;
    for (int column : shape_.key_columns)
        values << row.values.value(column);
    return values;
}

Result<std::vector<StoredRow>, QString> CheckedTableModel::RunReadOrFail(const QString& sql,
                                                                         const QVariantList& bound) const
{
    QSqlQuery query(db_);
    query.setForwardOnly(true);
    query.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (!query.prepare(sql))
        return ReadProblem(query.lastError());
    for (const QVariant& value : bound)
        query.addBindValue(value);
    if (!query.exec())
        return ReadProblem(query.lastError());
    std::vector<StoredRow> rows;
    while (query.next())
        rows.push_back(StoredRowFromQuery(query, shape_));
    if (query.lastError().isValid())
        return ReadProblem(query.lastError());
    return rows;
}

// Pages follow the stored order and start after the last row read, so no read is left
// open between pages. A table with neither rowid nor key can only count.
Result<std::vector<StoredRow>, QString> CheckedTableModel::ReadPageOrFail(const StoredRow* after,
                                                                          int offset) const
{
    const QStringList order = OrderColumns();
    QString sql = SelectRowsSql(shape_);
    QVariantList bound;
    if (after && !order.isEmpty()) {
        bound = OrderValues(*after);
        sql += QStringLiteral(" WHERE (%1) > (%2)").arg(order.join(", "), Marks(int(order.size())));
    }
    if (!order.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + order.join(", ");
    sql += QStringLiteral(" LIMIT %1").arg(kPageRows);
    if (order.isEmpty())
        sql += QStringLiteral(" OFFSET %1").arg(offset);
    return RunReadOrFail(sql, bound);
}

// At most `limit` rows in the stored order, from `from` on (from the first row without it).
Result<std::vector<StoredRow>, QString> CheckedTableModel::ReadFromOrFail(const StoredRow* from,
                                                                          int limit) const
{
    const QStringList order = OrderColumns();
    QString sql = SelectRowsSql(shape_);
    QVariantList bound;
    if (from) {
        sql += QStringLiteral(" WHERE (%1) >= (%2)").arg(order.join(", "), Marks(int(order.size())));
        bound = OrderValues(*from);
    }
    return RunReadOrFail(sql + QStringLiteral(" ORDER BY %1 LIMIT %2").arg(order.join(", ")).arg(limit),
                         bound);
}

Status CheckedTableModel::RefreshOrFail()
{
    ++generation_;
    if (OrderColumns().isEmpty() || rows_.empty())
        return RefreshEveryRowOrFail(rows_.empty() ? 0 : rows_.size() - 1);
    exhausted_ = false;  // rows another program added after the last one read come with the next fetch
    return RereadShownOrFail();
}

Status CheckedTableModel::RefreshIfStaleOrFail()
{
    const int first = std::max(ShownFirst(), 0);
    const int last = std::min(ShownLast(), rowCount() - 1);
    for (int row = first; row <= last; ++row) {
        if (rows_[size_t(row)].read_at < generation_ && !rows_[size_t(row)].is_new)
            return RereadShownOrFail();
    }
    return std::nullopt;
}

// The stored rows shown read again by their place in the stored order. The same rows get their
// new values in place (the view keeps its cell and scroll); rows another program added or
// deleted among them make a new list.
Status CheckedTableModel::RereadShownOrFail()
{
    int stored = int(rows_.size());
    while (stored > 0 && rows_[size_t(stored) - 1].is_new)
        --stored;
    if (stored == 0)
        return std::nullopt;
    const int first = std::clamp(ShownFirst(), 0, stored - 1);
    const int last = std::clamp(ShownLast(), first, stored - 1);
    // One row more than shown: a row after the last one read means the table goes on.
    const size_t shown = size_t(last - first) + 1;
    auto read = ReadFromOrFail(first == 0 ? nullptr : &rows_[size_t(first)].as_read, int(shown) + 1);
    if (const auto* problem = std::get_if<QString>(&read))
        return *problem;
    std::vector<StoredRow>& fresh = std::get<std::vector<StoredRow>>(read);
    if (fresh.size() > shown) {
        fresh.pop_back();
        exhausted_ = exhausted_ && last < stored - 1;
    }
    bool same_rows = fresh.size() == shown;
    for (size_t i = 0; same_rows && i < fresh.size(); ++i)
        same_rows = SameIdentity(fresh[i], rows_[size_t(first) + i].as_read);
    if (!same_rows)
        return RefreshEveryRowOrFail(size_t(last));
    for (size_t i = 0; i < fresh.size(); ++i)
        rows_[size_t(first) + i] = GridRow{std::move(fresh[i]), {}, false, {}, generation_};
    emit dataChanged(index(first, 0), index(last, columnCount() - 1));
    return std::nullopt;
}

// Reads the table again from its start through row `through` (at least a page), as a new list:
// for a table read by counting (neither rowid nor key; read-only), and for rows another program
// added or deleted among those shown, where the rows before them may have moved too.
Status CheckedTableModel::RefreshEveryRowOrFail(size_t through)
{
    std::vector<StoredRow> fresh;
    bool exhausted = false;
    while (!exhausted && (fresh.empty() || fresh.size() <= through)) {
        auto read = ReadPageOrFail(fresh.empty() ? nullptr : &fresh.back(), int(fresh.size()));
        if (const auto* problem = std::get_if<QString>(&read))
            return *problem;
        std::vector<StoredRow>& page = std::get<std::vector<StoredRow>>(read);
        exhausted = page.size() < size_t(kPageRows);
        for (StoredRow& row : page)
            fresh.push_back(std::move(row));
    }
    beginResetModel();
    rows_.clear();
    for (StoredRow& row : fresh)
        rows_.push_back(GridRow{std::move(row), {}, false, {}, generation_});
    exhausted_ = exhausted;
    endResetModel();
    return std::nullopt;
}
