// What the grid's undo, redo and paste ask of the model beside typing: the stored value under an
// edit, a value checked as typing checks it, a row found again by its identity, and the values a
// write must find in place (those this window stored, not those read since).

#include "checked_table_model.h"

QVariant CheckedTableModel::StoredValue(int row, int column) const
{
    return rows_[size_t(row)].as_read.values.value(column);
}

void CheckedTableModel::DropEdit(int row, int column)
{
    GridRow& target = rows_[size_t(row)];
    if (!target.edits.remove(column))
        return;
    if (target.edits.isEmpty()) {
        target.expected.clear();
        SetUnwritten(row, QString());  // nothing of the row is left to write
    }
    emit dataChanged(index(row, column), index(row, column));
    emit headerDataChanged(Qt::Vertical, row, row);
}

std::optional<QString> CheckedTableModel::RefusalOf(int row, int column, const QVariant& value) const
{
    if (column < 0 || column >= columnCount())
        return QStringLiteral("表格沒有這一欄。");
    if (shape_.generated.contains(column))
        return QStringLiteral("這一欄的值由資料庫計算，不能修改。");
    if (row < rowCount() && !IsWritable(index(row, column)))
        return QStringLiteral("這一格是二進位資料，不能在表格中修改。");
    auto fitted = FitValueToColumn(affinities_[column], shape_.columns[column], value);
    if (auto* refusal = std::get_if<QString>(&fitted))
        return *refusal;
    return std::nullopt;
}

QVariant CheckedTableModel::RowIdentity(int row) const
{
    const GridRow& target = rows_[size_t(row)];
    if (target.is_new)
        return QVariant();
    QVariantList identity{target.as_read.rowid};
    for (int column : shape_.key_columns)
        identity << target.as_read.values.value(column);
    return identity;
}

int CheckedTableModel::RowWithIdentity(const QVariant& identity) const
{
    if (identity.isNull())
        return -1;
    for (int row = 0; row < rowCount(); ++row) {
        if (!rows_[size_t(row)].is_new && RowIdentity(row) == identity)
            return row;
    }
    return -1;
}

void CheckedTableModel::ExpectStored(int row, const QMap<int, QVariant>& values)
{
    rows_[size_t(row)].expected = values;
}

// The row as a checked write must find it: as read, with the values expected in their place. A
// row version read after another program's change proves nothing about an expected value.
StoredRow CheckedTableModel::AsChecked(int row) const
{
    const GridRow& target = rows_[size_t(row)];
    StoredRow checked = target.as_read;
    for (auto value = target.expected.begin(); value != target.expected.end(); ++value) {
        if (SameStoredValue(checked.values.value(value.key()), value.value()))
            continue;
        checked.values[value.key()] = value.value();
        checked.version = QVariant();
    }
    return checked;
}
