#include "checked_table_model.h"

#include "road_table_name.h"

#include <QSqlQuery>

namespace {

// Rows per read: small enough that each read is over in a moment, whatever the table's size.
constexpr int kPageRows = 256;

}  // namespace

bool CheckedTableModel::SameIdentity(const StoredRow& a, const StoredRow& b) const
{
    if (!SameStoredValue(a.rowid, b.rowid))
        return false;
    for (int column : shape_.key_columns) {
        if (!SameStoredValue(a.values.value(column), b.values.value(column)))
            return false;
    }
    return true;
}

CheckedTableModel::CheckedTableModel(QObject* parent, const QSqlDatabase& database)
    : GridTableModel(parent), db_(database)
{
}

// A read that failed: what the user sees first, the driver's words on a line of their own.
QString CheckedTableModel::ReadProblem(const QSqlError& error)
{
    const QString said = DriverText(error);
    return QStringLiteral(
               "無法讀取資料表「1」的資料列，表格只顯示已讀到的部分。請稍後重新開啟程式再試。\n"
               "（資料庫的訊息：%1）")
        .arg(said);
}

Status CheckedTableModel::SelectRoadTableOrFail()
{
    if (auto problem = ReadShapeOrFail())
        return problem;
    read_only_ = ReadOnlyAtOpen();
    PrepareConnection();
    change_counter_ = ReadChangeCounter();
    auto read = ReadPageOrFail(nullptr, 0);
    if (const auto* problem = std::get_if<QString>(&read))
        return *problem;
    std::vector<StoredRow>& page = std::get<std::vector<StoredRow>>(read);
    beginResetModel();
    rows_.clear();
    for (StoredRow& row : page)
        rows_.push_back(GridRow{std::move(row), {}, false, {}});
    exhausted_ = page.size() < size_t(kPageRows);
    endResetModel();
    return std::nullopt;
}

// Pages follow the stored order and start after the last row read, so no read is left
// open between pages. A table with neither rowid nor key can only count.
Result<std::vector<StoredRow>, QString> CheckedTableModel::ReadPageOrFail(const StoredRow* after,
                                                                          int offset) const
{
    QStringList order;
    QStringList after_names;
    QVariantList bound;
    if (!shape_.rowid_name.isEmpty()) {
        order << QuotedName(shape_.rowid_name);
        if (after)
            bound << after->rowid;
    } else {
        for (int column : shape_.key_columns) {
            order << QuotedName(shape_.columns[column]);
            if (after)
                bound << after->values.value(column);
        }
    }
    QString sql = SelectRowsSql(shape_);
    if (after && !order.isEmpty()) {
        QStringList marks;
        for (int i = 0; i < order.size(); ++i)
            marks << QStringLiteral("?");
        sql += QStringLiteral(" WHERE (%1) > (%2)").arg(order.join(", "), marks.join(", "));
    }
    if (!order.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + order.join(", ");
    sql += QStringLiteral(" LIMIT %1").arg(kPageRows);
    if (order.isEmpty())
        sql += QStringLiteral(" OFFSET %1").arg(offset);
    QSqlQuery query(db_);
    query.setForwardOnly(true);
    query.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (!query.prepare(sql))
        return ReadProblem(query.lastError());
    for (const QVariant& value : bound)
        query.addBindValue(value);
    if (!query.exec())
        return ReadProblem(query.lastError());
    std::vector<StoredRow> page;
    while (query.next())
        page.push_back(StoredRowFromQuery(query, int(shape_.columns.size())));
    if (query.lastError().isValid())
        return ReadProblem(query.lastError());
    return page;
}

Status CheckedTableModel::RefreshOrFail()
{
    std::vector<StoredRow> fresh;
    bool exhausted = false;
    while (!exhausted && (fresh.empty() || fresh.size() < rows_.size())) {
        auto read = ReadPageOrFail(fresh.empty() ? nullptr : &fresh.back(), int(fresh.size()));
        if (const auto* problem = std::get_if<QString>(&read))
            return *problem;
        std::vector<StoredRow>& page = std::get<std::vector<StoredRow>>(read);
        exhausted = page.size() < size_t(kPageRows);
        for (StoredRow& row : page)
            fresh.push_back(std::move(row));
    }
    bool same_rows = fresh.size() == rows_.size();
    for (size_t i = 0; same_rows && i < fresh.size(); ++i)
        same_rows = SameIdentity(fresh[i], rows_[i].as_read);
    // The same rows keep the view's current cell and scroll; others make a new list.
    if (!same_rows)
        beginResetModel();
    rows_.resize(fresh.size());
    for (size_t i = 0; i < fresh.size(); ++i)
        rows_[i] = GridRow{std::move(fresh[i]), {}, false, {}};
    exhausted_ = exhausted;
    if (!same_rows)
        endResetModel();
    else if (!rows_.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    return std::nullopt;
}

int CheckedTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int CheckedTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(shape_.columns.size());
}

QVariant CheckedTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const GridRow& row = rows_[size_t(index.row())];
    if (role == Qt::ToolTipRole && !row.unwritten.isEmpty())
        return QStringLiteral("尚未寫入：") + row.unwritten;
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    const auto edit = row.edits.constFind(index.column());
    return edit != row.edits.constEnd() ? *edit : row.as_read.values.value(index.column());
}

bool CheckedTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !(flags(index) & Qt::ItemIsEditable))
        return false;
    auto fitted = FitValueToColumn(affinities_[index.column()], shape_.columns[index.column()], value);
    if (auto* refusal = std::get_if<QString>(&fitted)) {
        Tell(*refusal);
        return false;
    }
    GridRow& row = rows_[size_t(index.row())];
    const QVariant& typed = std::get<QVariant>(fitted);
    if (!row.is_new && SameStoredValue(typed, row.as_read.values.value(index.column())))
        row.edits.remove(index.column());  // typed back to what is stored: nothing to write
    else
        row.edits[index.column()] = typed;
    emit dataChanged(index, index);
    emit headerDataChanged(Qt::Vertical, index.row(), index.row());
    return true;
}

QVariant CheckedTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal)
        return role == Qt::DisplayRole ? QVariant(shape_.columns.value(section)) : QVariant();
    if (section < 0 || size_t(section) >= rows_.size())
        return QVariant();
    const GridRow& row = rows_[size_t(section)];
    if (role == Qt::ToolTipRole && !row.unwritten.isEmpty())
        return QStringLiteral("尚未寫入：") + row.unwritten;
    if (role != Qt::DisplayRole)
        return QVariant();
    if (row.is_new)
        return QStringLiteral("*");
    // A row whose edits could not be stored says so in its header until they are.
    return row.unwritten.isEmpty() ? QString::number(section + 1) : QStringLiteral("！%1").arg(section + 1);
}

Qt::ItemFlags CheckedTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (!ReadOnlyReason() && data(index).typeId() != QMetaType::QByteArray)
        result |= Qt::ItemIsEditable;
    return result;
}

bool CheckedTableModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && !exhausted_;
}

void CheckedTableModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    const StoredRow* last = nullptr;
    for (auto row = rows_.rbegin(); row != rows_.rend() && !last; ++row) {
        if (!row->is_new)
            last = &row->as_read;
    }
    auto read = ReadPageOrFail(last, int(rows_.size()));
    if (const auto* problem = std::get_if<QString>(&read)) {
        exhausted_ = true;
        Tell(*problem);
        return;
    }
    std::vector<StoredRow>& page = std::get<std::vector<StoredRow>>(read);
    exhausted_ = page.size() < size_t(kPageRows);
    if (page.empty())
        return;
    // New rows stay last, after every stored row.
    size_t first = rows_.size();
    while (first > 0 && rows_[first - 1].is_new)
        --first;
    beginInsertRows(QModelIndex(), int(first), int(first + page.size()) - 1);
    std::vector<GridRow> fetched;
    fetched.reserve(page.size());
    for (StoredRow& row : page)
        fetched.push_back(GridRow{std::move(row), {}, false, {}});
    rows_.insert(rows_.begin() + std::ptrdiff_t(first), fetched.begin(), fetched.end());
    endInsertRows();
}

bool CheckedTableModel::RowHasEdits(int row) const
{
    return !rows_[size_t(row)].edits.isEmpty();
}

bool CheckedTableModel::HasEdits() const
{
    for (const GridRow& row : rows_) {
        if (!row.edits.isEmpty())
            return true;
    }
    return false;
}

bool CheckedTableModel::IsUntouchedNewRow(int row) const
{
    return rows_[size_t(row)].is_new && rows_[size_t(row)].edits.isEmpty();
}

bool CheckedTableModel::AppendNewRow()
{
    if (ReadOnlyReason())
        return false;
    beginInsertRows(QModelIndex(), rowCount(), rowCount());
    GridRow row;
    row.is_new = true;
    row.as_read.values.resize(shape_.columns.size());
    rows_.push_back(std::move(row));
    endInsertRows();
    return true;
}

void CheckedTableModel::DropRow(int row)
{
    beginRemoveRows(QModelIndex(), row, row);
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
}
