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
    return QStringLiteral("「%1」").arg(ShownText(value.toString()));
}

bool SameRow(const StoredRow& a, const StoredRow& b)
{
    if (a.values.size() != b.values.size())
        return false;
    for (int column = 0; column < a.values.size(); ++column) {
        if (!SameStoredValue(a.values[column], b.values[column]))
            return false;
    }
    return true;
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
    written.expected.clear();
    written.is_new = false;
    SetUnwritten(row, QString());
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// A row found where the user's row was, under another road's name: a reused rowid or key.
bool CheckedTableModel::NamesAnotherRoad(const StoredRow& as_read, const StoredRow& stored) const
{
    if (shape_.name_column < 0)
        return false;
    return !SameStoredValue(as_read.values.value(shape_.name_column),
                            stored.values.value(shape_.name_column));
}

// The check found the row not as read: say whether it changed, went, is another road now, or
// was never touched (the database itself passed the statement over, e.g. a trigger's IGNORE).
RowWrite CheckedTableModel::RowNotAsRead(int row)
{
    const StoredRow as_read = AsChecked(row);
    const auto read_back = ReadRowByIdentityOrFail(db_, Dialect(), shape_, as_read);
    if (const auto* error = std::get_if<QSqlError>(&read_back))
        return Failure(row, *error);
    const std::optional<StoredRow>& stored = std::get<std::optional<StoredRow>>(read_back);
    RowWrite write;
    if (!stored) {
        write.outcome = RowWrite::Outcome::Deleted;
        SetUnwritten(row, QStringLiteral("其他程式在您編輯時刪除了這一筆。"));
    } else if (NamesAnotherRoad(as_read, *stored)) {
        write.outcome = RowWrite::Outcome::AnotherRoad;
        write.stored = stored->values;
        write.stored_version = stored->version;
        SetUnwritten(row, QStringLiteral("其他程式在您編輯時把這一筆換成了另一條道路。"));
    } else if (!shape_.row_version.isEmpty() ? SameStoredValue(as_read.version, stored->version)
                                             : SameRow(as_read, *stored)) {
        write.outcome = RowWrite::Outcome::Failed;
        write.message = QStringLiteral(
                            "資料庫略過了第 %1 筆的寫入，也沒有說明原因（可能是資料表的觸發程序）。"
                            "表格中的這一筆保持您看到的樣子，尚未寫入；請檢查資料表的設定後再試。")
                            .arg(row + 1);
        SetUnwritten(row, QStringLiteral("資料庫略過了這一筆的寫入。"));
    } else {
        write.outcome = RowWrite::Outcome::Changed;
        write.stored = stored->values;
        write.stored_version = stored->version;
        SetUnwritten(row, QStringLiteral("其他程式在您編輯時修改了這一筆。"));
    }
    return write;
}

// Nothing is written from a stale view of the file: one replaced is never written again, one
// overwritten in place is read afresh (the write's check then sees what it holds now).
bool CheckedTableModel::CheckFileBeforeWrite()
{
    if (!gone_)
        gone_ = GoneReason();
    if (gone_)
        return false;
    if (ReopenIfChangedUnseen())
        change_counter_ = QVariant();  // the next poll reads the rows again
    return true;
}

RowWrite CheckedTableModel::WriteRow(int row)
{
    GridRow& target = rows_[size_t(row)];
    if (target.edits.isEmpty())
        return {};
    CheckFileBeforeWrite();
    if (auto reason = ReadOnlyReason()) {
        RowWrite refused{RowWrite::Outcome::Failed, *reason, false, {}};
        SetUnwritten(row, *reason);
        return refused;
    }
    const WriteResult result = target.is_new
                                   ? InsertRow(db_, Dialect(), shape_, target.edits)
                                   : CheckedUpdate(db_, Dialect(), shape_, AsChecked(row), target.edits);
    switch (result.kind) {
    case WriteResult::Kind::Done: {
        StoredRow identity = AsChecked(row);
        for (auto edit = target.edits.begin(); edit != target.edits.end(); ++edit)
            identity.values[edit.key()] = edit.value();
        if (target.is_new)
            identity.rowid = result.new_rowid;
        NoteOwnWrite();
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
    CheckFileBeforeWrite();
    if (auto reason = ReadOnlyReason())
        return RowWrite{RowWrite::Outcome::Failed, *reason, false, {}};
    const WriteResult result = CheckedDelete(db_, Dialect(), shape_, AsChecked(row));
    if (result.kind == WriteResult::Kind::Done) {
        NoteOwnWrite();
        DropRow(row);
        return {};
    }
    RowWrite write =
        result.kind == WriteResult::Kind::RowNotAsRead ? RowNotAsRead(row) : Failure(row, result.error);
    // A delete that did not happen leaves the row as it was: marked only for edits of its own.
    rows_[size_t(row)].expected.clear();
    if (rows_[size_t(row)].edits.isEmpty())
        SetUnwritten(row, QString());
    return write;
}

// The user's row as they see it, every column the database lets a write set.
QMap<int, QVariant> CheckedTableModel::RowAsShown(int row) const
{
    QMap<int, QVariant> values;
    for (int column = 0; column < columnCount(); ++column) {
        const QVariant value = data(index(row, column), Qt::EditRole);
        if (!value.isNull() && !shape_.generated.contains(column))
            values[column] = value;
    }
    return values;
}

void CheckedTableModel::AcceptStoredRow(int row, const RowWrite& write, bool keep_mine)
{
    GridRow& target = rows_[size_t(row)];
    target.expected.clear();
    if (write.outcome == RowWrite::Outcome::Deleted) {
        if (!keep_mine) {
            DropRow(row);
            return;
        }
        // The user's row, as they see it, becomes a new row to insert.
        target.edits = RowAsShown(row);
        target.is_new = true;
        target.as_read = StoredRow{QVariant(), QVector<QVariant>(shape_.columns.size())};
    } else if (write.outcome == RowWrite::Outcome::AnotherRoad) {
        // The other road keeps its place in the file and is shown as stored, below the user's.
        GridRow other{target.as_read, {}, false, {}, generation_};
        other.as_read.values = write.stored;
        other.as_read.version = write.stored_version;
        if (keep_mine) {
            target.edits = RowAsShown(row);
            target.is_new = true;
            target.as_read = StoredRow{QVariant(), QVector<QVariant>(shape_.columns.size())};
            beginInsertRows(QModelIndex(), row + 1, row + 1);
            rows_.insert(rows_.begin() + row + 1, std::move(other));
            endInsertRows();
        } else {
            rows_[size_t(row)] = std::move(other);
        }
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
    const StoredRow as_read = AsChecked(row);
    QStringList lines;
    for (auto edit = target.edits.begin(); edit != target.edits.end(); ++edit) {
        const QString column = shape_.columns[edit.key()];
        if (write.outcome == RowWrite::Outcome::Changed)
            lines << QStringLiteral("欄位「%1」：資料庫中現在是%2，您輸入的是%3。")
                         .arg(column, ValueText(write.stored.value(edit.key())), ValueText(edit.value()));
        else
            lines << QStringLiteral("欄位「%1」：您輸入的是%2。").arg(column, ValueText(edit.value()));
    }
    if (write.outcome == RowWrite::Outcome::AnotherRoad && shape_.name_column >= 0)
        lines.prepend(QStringLiteral("這一筆原本是%1，資料庫中這個位置現在是%2。")
                          .arg(ValueText(as_read.values.value(shape_.name_column)),
                               ValueText(write.stored.value(shape_.name_column))));
    if (write.outcome == RowWrite::Outcome::AnotherRoad)
        return lines.join(QLatin1Char('\n'));
    // What changed beside the user's edits tells a changed row from a different row.
    for (int column = 0; column < write.stored.size(); ++column) {
        const QVariant& was = as_read.values.value(column);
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
    const bool reopened = ReopenIfChangedUnseen();
    const QVariant counter = ReadChangeCounter();
    change.rows_changed = reopened || counter != change_counter_;
    change_counter_ = counter;
    return change;
}
