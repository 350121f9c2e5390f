/*
 * Serves the grid from rows_, a list in memory that holds each loaded row as last read and, apart
 * from that, the user's edits by column. SelectRoadTableOrFail has to come first, since the other
 * methods index shape_ and affinities_, which it fills; fetchMore then appends further pages.
 * setData only puts a value among the row's edits, and data() lays edits over the values read, so
 * nothing here writes to the database: WriteRow sends the edits later. New rows sit after the
 * stored ones, and fetchMore keeps them there.
 */
#include "checked_table_model.h"

#include "road_table_name.h"

#include <QSqlQuery>

namespace {

// The column whose value names a road: a row that names another road is another road.
constexpr char kRoadNameColumn[] = "roadname";

}  // namespace

// Without a rowid both sides hold null there, which compares equal, so the key columns decide.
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
    // Keeps a name column that ReadShapeOrFail has already set; otherwise the first match in any
    // letter case wins, and -1 stays when there is none.
    for (int column = 0; column < shape_.columns.size() && shape_.name_column < 0; ++column) {
        if (shape_.columns[column].compare(QLatin1String(kRoadNameColumn), Qt::CaseInsensitive) == 0)
            shape_.name_column = column;
    }
    read_only_ = ReadOnlyAtOpen();
    PrepareConnection();
    // Read before the rows: a commit that lands between the two reads then shows as a change at
    // the next poll. In the other order it would go unnoticed.
    change_counter_ = ReadChangeCounter();
    auto read = ReadPageOrFail(nullptr, 0);
    if (const auto* problem = std::get_if<QString>(&read))
        return *problem;
    std::vector<StoredRow>& page = std::get<std::vector<StoredRow>>(read);
    beginResetModel();
    rows_.clear();
    for (StoredRow& row : page)
        rows_.push_back(GridRow{std::move(row), {}, false, {}, generation_});
    // Only a short page proves the end. With 512 rows the pages hold 256, 256 and 0 rows, and the
    // empty third one sets the flag.
    exhausted_ = page.size() < size_t(kPageRows);
    endResetModel();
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
    if (role == Qt::ToolTipRole && IsLongValue(index))
        return QStringLiteral("這個值太長，表格只顯示開頭，不能在表格中修改。");
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    const auto edit = row.edits.constFind(index.column());
    const QVariant& value = edit != row.edits.constEnd() ? *edit : row.as_read.values.value(index.column());
    // Only the display text is shortened. EditRole must return the whole value, because RowAsShown
    // builds the row to insert from it.
    if (role == Qt::DisplayRole && value.typeId() == QMetaType::QString)
        return ShownText(value.toString());
    return value;
}

// Stored values the grid must not lay out whole are shown cut and left alone.
bool CheckedTableModel::IsLongValue(const QModelIndex& index) const
{
    // Judged by the stored value, not the edit over it: a long value pasted over with a short one
    // stays closed to typing until it is written.
    const QVariant& value = rows_[size_t(index.row())].as_read.values.value(index.column());
    return value.typeId() == QMetaType::QString && value.toString().size() > kEditableChars;
}

bool CheckedTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // A long value is not edited in a cell, but undo and paste may still write over it.
    if (role != Qt::EditRole || !index.isValid() || !IsWritable(index))
        return false;
    auto fitted = FitValueToColumn(affinities_[index.column()], shape_.columns[index.column()], value);
    if (auto* refusal = std::get_if<QString>(&fitted)) {
        Tell(*refusal);
        return false;
    }
    GridRow& row = rows_[size_t(index.row())];
    const QVariant& typed = std::get<QVariant>(fitted);
    // A new row has nothing stored to go back to, so even an empty value typed there is kept as an
    // edit for the insert.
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
    if (IsWritable(index) && !IsLongValue(index))
        result |= Qt::ItemIsEditable;
    return result;
}

// Looks at the value shown, edits included. Long text passes here; flags() is what keeps it from
// being typed into.
bool CheckedTableModel::IsWritable(const QModelIndex& index) const
{
    return !ReadOnlyReason() && data(index, Qt::EditRole).typeId() != QMetaType::QByteArray &&
           !shape_.generated.contains(index.column());
}

bool CheckedTableModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && !exhausted_;
}

void CheckedTableModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    // The next page starts after the last stored row. A new row has a null rowid and null keys,
    // and comparing with NULL would match no row. The pointer leads into rows_, so it must not be
    // used once rows are inserted below.
    const StoredRow* last = nullptr;
    for (auto row = rows_.rbegin(); row != rows_.rend() && !last; ++row) {
        if (!row->is_new)
            last = &row->as_read;
    }
    // The row count matters only for a table with neither rowid nor key, which is paged by OFFSET.
    auto read = ReadPageOrFail(last, int(rows_.size()));
    if (const auto* problem = std::get_if<QString>(&read)) {
        // Stops the view from asking again, and the same message from coming back, at each scroll;
        // RefreshOrFail lifts it.
        exhausted_ = true;
        Tell(*problem);
        return;
    }
    std::vector<StoredRow>& page = std::get<std::vector<StoredRow>>(read);
    exhausted_ = page.size() < size_t(kPageRows);
    // An empty range must not reach beginInsertRows, whose last row would come before its first.
    if (page.empty())
        return;
    // New rows stay last, after every stored row.
    size_t first = rows_.size();
    // With 256 stored and 2 new rows, first goes from 258 to 256; a page of 40 then takes rows 256
    // to 295, and the new rows move to 296 and 297.
    while (first > 0 && rows_[first - 1].is_new)
        --first;
    beginInsertRows(QModelIndex(), int(first), int(first + page.size()) - 1);
    std::vector<GridRow> fetched;
    fetched.reserve(page.size());
    for (StoredRow& row : page)
        fetched.push_back(GridRow{std::move(row), {}, false, {}, generation_});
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
    // One null per column, so that code writing into values by column number stays in range.
    row.as_read.values.resize(shape_.columns.size());
    rows_.push_back(std::move(row));
    endInsertRows();
    return true;
}

// Later rows move up by one, and references into rows_ from this row on are no longer valid:
// callers must not touch them afterwards.
void CheckedTableModel::DropRow(int row)
{
    beginRemoveRows(QModelIndex(), row, row);
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
}
