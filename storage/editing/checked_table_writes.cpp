// The grid's writes: one row per checked transaction, what to tell when one cannot land, and
// what other programs did meanwhile.

#include "checked_table_model.h"

#include <QSqlQuery>

namespace {

QString ValueText(const QVariant& value)
{
    if (value.isNull())
        return QStringLiteral("（空白）");
    if (value.typeId() == QMetaType::Double)
        return QStringLiteral("「%1」").arg(GridNumberText(value.toDouble()));
    return QStringLiteral("「%1」").arg(value.toString());
}

}  // namespace

void CheckedTableModel::SetUnwritten(int row, const QString& why)
{
    rows_[size_t(row)].unwritten = why;
    emit headerDataChanged(Qt::Vertical, row, row);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1), {Qt::ToolTipRole});
}

// What is stored is what the grid shows: the row is read back after its write.
void CheckedTableModel::StoreRowAsWritten(int row, const StoredRow& identity)
{
    GridRow& written = rows_[size_t(row)];
    const auto read_back = ReadRowByIdentityOrFail(db_, Dialect(), shape_, identity);
    const auto* stored = std::get_if<std::optional<StoredRow>>(&read_back);
    if (stored && *stored) {
        written.as_read = **stored;
    } else {
        for (auto edit = written.edits.begin(); edit != written.edits.end(); ++edit)
            written.as_read.values[edit.key()] = edit.value();
        written.as_read.rowid = identity.rowid;
    }
    written.edits.clear();
    written.is_new = false;
    SetUnwritten(row, QString());
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// The check found the row not as read: say whether it changed or went.
RowWrite CheckedTableModel::RowNotAsRead(int row)
{
    const auto read_back = ReadRowByIdentityOrFail(db_, Dialect(), shape_, rows_[size_t(row)].as_read);
    if (const auto* error = std::get_if<QSqlError>(&read_back))
        return Failure(row, *error);
    const std::optional<StoredRow>& stored = std::get<std::optional<StoredRow>>(read_back);
    RowWrite write;
    if (stored) {
        write.outcome = RowWrite::Outcome::Changed;
        write.stored = stored->values;
        write.stored_version = stored->version;
        SetUnwritten(row, QStringLiteral("其他程式在您編輯時修改了這一筆。"));
    } else {
        write.outcome = RowWrite::Outcome::Deleted;
        SetUnwritten(row, QStringLiteral("其他程式在您編輯時刪除了這一筆。"));
    }
    return write;
}

RowWrite CheckedTableModel::WriteRow(int row)
{
    GridRow& target = rows_[size_t(row)];
    if (target.edits.isEmpty())
        return {};
    if (!gone_)
        gone_ = GoneReason();
    if (auto reason = ReadOnlyReason()) {
        RowWrite refused{RowWrite::Outcome::Failed, *reason, false, {}};
        SetUnwritten(row, *reason);
        return refused;
    }
    const WriteResult result = target.is_new
                                   ? InsertRow(db_, Dialect(), shape_, target.edits)
                                   : CheckedUpdate(db_, Dialect(), shape_, target.as_read, target.edits);
    switch (result.kind) {
    case WriteResult::Kind::Done: {
        StoredRow identity = target.as_read;
        for (auto edit = target.edits.begin(); edit != target.edits.end(); ++edit)
            identity.values[edit.key()] = edit.value();
        if (target.is_new)
            identity.rowid = result.new_rowid;
        for (auto key = result.new_key.begin(); key != result.new_key.end(); ++key)
            identity.values[key.key()] = key.value();
        StoreRowAsWritten(row, identity);
        return {};
    }
    case WriteResult::Kind::RowNotAsRead: return RowNotAsRead(row);
    case WriteResult::Kind::Error: break;
    }
    return Failure(row, result.error);
}

RowWrite CheckedTableModel::DeleteRowOrFail(int row)
{
    if (rows_[size_t(row)].is_new) {
        DropRow(row);
        return {};
    }
    if (!gone_)
        gone_ = GoneReason();
    if (auto reason = ReadOnlyReason())
        return RowWrite{RowWrite::Outcome::Failed, *reason, false, {}};
    const WriteResult result = CheckedDelete(db_, Dialect(), shape_, rows_[size_t(row)].as_read);
    switch (result.kind) {
    case WriteResult::Kind::Done: DropRow(row); return {};
    case WriteResult::Kind::RowNotAsRead: return RowNotAsRead(row);
    case WriteResult::Kind::Error: break;
    }
    return Failure(row, result.error);
}

void CheckedTableModel::AcceptStoredRow(int row, const RowWrite& write, bool keep_mine)
{
    GridRow& target = rows_[size_t(row)];
    if (write.outcome == RowWrite::Outcome::Deleted) {
        if (!keep_mine) {
            DropRow(row);
            return;
        }
        // The user's row, as they see it, becomes a new row to insert.
        QMap<int, QVariant> values;
        for (int column = 0; column < columnCount(); ++column) {
            const QVariant value = data(index(row, column), Qt::EditRole);
            if (!value.isNull())
                values[column] = value;
        }
        target.edits = values;
        target.is_new = true;
        target.as_read = StoredRow{QVariant(), QVector<QVariant>(shape_.columns.size())};
    } else if (write.outcome == RowWrite::Outcome::Changed) {
        target.as_read.values = write.stored;
        target.as_read.version = write.stored_version;
        if (!keep_mine)
            target.edits.clear();
    }
    SetUnwritten(row, QString());
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

QString CheckedTableModel::ConflictLines(int row, const RowWrite& write) const
{
    const GridRow& target = rows_[size_t(row)];
    QStringList lines;
    for (auto edit = target.edits.begin(); edit != target.edits.end(); ++edit) {
        const QString column = shape_.columns[edit.key()];
        if (write.outcome == RowWrite::Outcome::Changed)
            lines << QStringLiteral("欄位「%1」：資料庫中現在是%2，您輸入的是%3。")
                         .arg(column, ValueText(write.stored.value(edit.key())), ValueText(edit.value()));
        else
            lines << QStringLiteral("欄位「%1」：您輸入的是%2。").arg(column, ValueText(edit.value()));
    }
    // What changed beside the user's edits tells a changed row from a different row.
    for (int column = 0; column < write.stored.size(); ++column) {
        const QVariant& was = target.as_read.values.value(column);
        if (!target.edits.contains(column) && !SameStoredValue(was, write.stored[column]))
            lines << QStringLiteral("欄位「%1」：原本是%2，資料庫中現在是%3。")
                         .arg(shape_.columns[column], ValueText(was), ValueText(write.stored[column]));
    }
    return lines.join(QLatin1Char('\n'));
}

std::optional<QString> CheckedTableModel::ReadOnlyReason() const
{
    return gone_ ? gone_ : read_only_;
}

OutsideChange CheckedTableModel::PollOutsideChanges()
{
    OutsideChange change;
    if (gone_)
        return change;
    if ((gone_ = GoneReason())) {
        change.file_gone = gone_;
        return change;
    }
    const QVariant counter = ReadChangeCounter();
    change.rows_changed = counter != change_counter_;
    change_counter_ = counter;
    return change;
}
