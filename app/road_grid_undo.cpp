// Undo and redo. A value typed and not yet written is simply taken back in the grid; a written
// step is undone by writing again, through the same checked writes as typing, expecting the row
// to hold what this window stored: a row another program changed since is a conflict the user
// decides in the usual box, never something written over.

#include "road_grid.h"

#include "grid_table_model.h"

#include <QItemSelectionModel>
#include <QTableView>

#include <algorithm>

namespace {

// The values on one side of a change, by column.
QMap<int, QVariant> SideOf(const RowChange& change, bool after)
{
    QMap<int, QVariant> values;
    for (const CellChange& cell : change.cells)
        values[cell.column] = after ? cell.after : cell.before;
    return values;
}

QString TravelWord(UndoDirection direction)
{
    return direction == UndoDirection::Undo ? QStringLiteral("復原") : QStringLiteral("取消復原");
}

}  // namespace

bool RoadGrid::CanTravel(UndoDirection direction) const
{
    const std::vector<UndoEntry>& stack = direction == UndoDirection::Undo ? undo_ : redo_;
    return std::any_of(stack.begin(), stack.end(), [this, direction](const UndoEntry& entry) {
        return !entry.pending || IsTypedValueThere(entry, direction);
    });
}

// Takes the newest entry of one stack and applies it backwards (undo) or forwards (redo). Typed
// values written or typed over since are passed over; an empty stack does nothing.
void RoadGrid::Travel(UndoDirection direction)
{
    if (!model_)
        return;
    CommitOpenEditor();
    std::vector<UndoEntry>& stack = direction == UndoDirection::Undo ? undo_ : redo_;
    while (!stack.empty()) {
        UndoEntry entry = std::move(stack.back());
        stack.pop_back();
        if (!entry.pending) {
            ApplyStep(std::move(entry), direction);
            return;
        }
        if (IsTypedValueThere(entry, direction)) {
            MoveTypedValue(std::move(entry), direction);
            return;
        }
    }
}

// A typed value can be taken back while its cell still shows it, and typed again while the cell
// shows what it held before.
bool RoadGrid::IsTypedValueThere(const UndoEntry& entry, UndoDirection direction) const
{
    const RowChange& change = entry.rows.front();
    if (!model_ || !change.row.isValid())
        return false;
    const CellChange& cell = change.cells.front();
    const QVariant shown = model_->index(change.row.row(), cell.column).data(Qt::EditRole);
    return SameCellValue(shown, direction == UndoDirection::Undo ? cell.after : cell.before);
}

void RoadGrid::MoveTypedValue(UndoEntry entry, UndoDirection direction)
{
    const CellChange& cell = entry.rows.front().cells.front();
    const QModelIndex index = model_->index(entry.rows.front().row.row(), cell.column);
    if (direction == UndoDirection::Undo)
        TakeBack(index, cell.before);
    else if (!StageValue(index, cell.after))
        return;  // the model said why
    (direction == UndoDirection::Undo ? redo_ : undo_).push_back(std::move(entry));
    if (view_->currentIndex() != index)  // leaving another row writes it, as always
        view_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

// The cell shows `value` again, unwritten only if it is not what is stored; the row's edit
// follows: what is left of it stays as it was, or it is over.
void RoadGrid::TakeBack(const QModelIndex& index, const QVariant& value)
{
    const int row = index.row();
    const bool stored = SameCellValue(value, model_->StoredValue(row, index.column()));
    if (stored)
        model_->DropEdit(row, index.column());
    else if (!model_->setData(index, value, Qt::EditRole))
        return;
    if (RowEdit* edit = FindRowEdit(row)) {
        const QString title = model_->headerData(index.column(), Qt::Horizontal).toString();
        const auto typed = std::find_if(edit->typed.begin(), edit->typed.end(),
                                        [&title](const auto& cell) { return cell.first == title; });
        if (typed != edit->typed.end() && stored)
            edit->typed.erase(typed);
        else if (typed != edit->typed.end())
            typed->second = index.data(Qt::EditRole);
    }
    Step(row, model_->RowHasEdits(row) ? EditEvent::TakeBack : EditEvent::TakeBackLast);
}

// The row being edited is written first, as leaving it would; then each row of the step. Rows
// that cannot be changed now stay on their stack, as one step still.
void RoadGrid::ApplyStep(UndoEntry entry, UndoDirection direction)
{
    WriteCurrentRow();
    if (direction == UndoDirection::Undo)
        std::reverse(entry.rows.begin(), entry.rows.end());
    std::vector<RowChange> kept;
    for (const RowChange& change : entry.rows) {
        if (!ApplyRowChange(change, ChangeOrigin{entry.id, direction}))
            kept.push_back(change);
    }
    if (kept.empty())
        return;
    if (direction == UndoDirection::Undo)
        std::reverse(kept.begin(), kept.end());
    entry.rows = std::move(kept);
    (direction == UndoDirection::Undo ? undo_ : redo_).push_back(std::move(entry));
}

// One row of a step, from the values on one side to those on the other: an edit written back, a
// row deleted, or one inserted again. False when it must wait (told), to stay on its stack.
bool RoadGrid::ApplyRowChange(const RowChange& change, const ChangeOrigin& origin)
{
    const bool undo = origin.direction == UndoDirection::Undo;
    const QMap<int, QVariant> from = SideOf(change, undo);
    const QMap<int, QVariant> to = SideOf(change, !undo);
    if (!(undo ? change.exists_after : change.existed_before)) {
        InsertAgain(to, origin);
        return true;
    }
    const int row = LocateRow(change);
    if (row < 0 || from.isEmpty()) {
        Tell(
            QStringLiteral("這一步修改的資料列已被其他程式刪除，無法%1。").arg(TravelWord(origin.direction)));
        return true;
    }
    if (model_->RowHasEdits(row) || IsBeingWritten(row)) {
        Tell(QStringLiteral("第 %1 筆還有尚未寫入的修改，請先讓它寫入（離開這一列）或按 Ctrl+Z 取回，再%2。")
                 .arg(row + 1)
                 .arg(TravelWord(origin.direction)));
        return false;
    }
    ShowCell(row, from.firstKey());
    if (!(undo ? change.existed_before : change.exists_after)) {
        model_->ExpectStored(row, from);
        return DeleteRowAndSettle(row, origin) != DeleteEnd::Busy;
    }
    for (auto value = to.begin(); value != to.end(); ++value) {
        if (const auto refusal = RefusalOfCell(row, value.key(), value.value())) {
            Tell(*refusal);
            return true;
        }
    }
    model_->ExpectStored(row, from);
    for (auto value = to.begin(); value != to.end(); ++value)
        StageValue(model_->index(row, value.key()), value.value());
    ExpectInJournal(row, from);
    origins_.push_back({QPersistentModelIndex(model_->index(row, 0)), origin});
    WriteRowAndSettle(row);
    return true;
}

// A deleted row comes back as a new row at the end, with its values (steps keep none the
// database computes); the database gives it a rowid anew.
void RoadGrid::InsertAgain(const QMap<int, QVariant>& values, const ChangeOrigin& origin)
{
    DropUntouchedNewRows();
    while (model_->canFetchMore(QModelIndex()))
        model_->fetchMore(QModelIndex());
    if (!model_->AppendNewRow())
        return;
    const int row = model_->rowCount() - 1;
    QMap<int, QVariant> typed;
    for (auto value = values.begin(); value != values.end(); ++value) {
        if (!value.value().isNull())
            typed.insert(value.key(), value.value());
    }
    std::optional<QString> refusal;
    for (auto value = typed.begin(); value != typed.end() && !refusal; ++value)
        refusal = RefusalOfCell(row, value.key(), value.value());
    if (refusal || typed.isEmpty()) {
        if (refusal)
            Tell(*refusal);
        DropRowKeepingPlace(row);
        return;
    }
    ShowCell(row, typed.firstKey());
    for (auto value = typed.begin(); value != typed.end(); ++value)
        StageValue(model_->index(row, value.key()), value.value());
    origins_.push_back({QPersistentModelIndex(model_->index(row, 0)), origin});
    WriteRowAndSettle(row);
}

// Where the row is now: where the step left it, or, after the grid read the table anew, the
// row with its identity; -1 when it is gone.
int RoadGrid::LocateRow(const RowChange& change) const
{
    if (change.identity.isNull())
        return -1;
    if (change.row.isValid() && model_->RowIdentity(change.row.row()) == change.identity)
        return change.row.row();
    return model_->RowWithIdentity(change.identity);
}
