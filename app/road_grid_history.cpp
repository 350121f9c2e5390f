// How steps get onto the undo and redo stacks: a typed value as it is confirmed, and what each
// write or delete changed once it landed, on the stack its origin says (the user's own change,
// an undo, a redo), gathered by step.

#include "road_grid.h"

#include "grid_table_model.h"

#include <algorithm>

// A typed value goes on the undo stack as it is confirmed, before its row is written; a new
// change forgets what was undone.
void RoadGrid::NoteTyped(const QModelIndex& index, const QVariant& before)
{
    const QVariant now = index.data(Qt::EditRole);
    if (SameCellValue(before, now))
        return;
    const QPersistentModelIndex row(model_->index(index.row(), 0));
    origins_.erase(std::remove_if(origins_.begin(), origins_.end(),
                                  [&row](const PendingOrigin& pending) { return pending.row == row; }),
                   origins_.end());
    redo_.clear();
    UndoEntry entry{NewStepId(), true, {}};
    entry.rows.push_back(RowChange{row, QVariant(), true, true, {CellChange{index.column(), before, now}}});
    undo_.push_back(std::move(entry));
}

// The row as stored, before a write or a delete.
RowChange RoadGrid::StoredState(int row) const
{
    RowChange state;
    state.row = QPersistentModelIndex(model_->index(row, 0));
    state.identity = model_->RowIdentity(row);
    state.existed_before = !model_->IsNewRow(row);
    for (int column = 0; column < model_->columnCount(); ++column) {
        if (!model_->IsComputedColumn(column))  // the database computes it again from the others
            state.cells.push_back({column, model_->StoredValue(row, column), QVariant()});
    }
    return state;
}

// A write landed: what it changed is a step, of the change it came from. An insert keeps every
// column (undoing it checks them all), an edit the columns it changed.
void RoadGrid::NoteWritten(int row, const RowChange& before)
{
    RowChange change = before;
    change.row = QPersistentModelIndex(model_->index(row, 0));
    change.identity = model_->RowIdentity(row);
    change.cells.clear();
    for (CellChange cell : before.cells) {
        cell.after = model_->StoredValue(row, cell.column);
        if (!before.existed_before || !SameCellValue(cell.before, cell.after))
            change.cells.push_back(cell);
    }
    const ChangeOrigin origin = TakeOrigin(row);
    if (!change.cells.empty())
        Record(std::move(change), origin);
}

// The typed values of a row that landed are part of its step now.
void RoadGrid::Record(RowChange change, const ChangeOrigin& origin)
{
    undo_.erase(std::remove_if(undo_.begin(), undo_.end(),
                               [&change](const UndoEntry& entry) {
                                   return entry.pending && entry.rows.front().row == change.row;
                               }),
                undo_.end());
    if (origin.direction == UndoDirection::Undo) {
        AddToStep(redo_, origin.id, Reversed(std::move(change)));
        return;
    }
    if (origin.direction == UndoDirection::Do)
        redo_.clear();
    AddToStep(undo_, origin.id, std::move(change));
}

// What the row's unwritten values came from: an undo, a redo, a paste, or else the user's typing.
ChangeOrigin RoadGrid::TakeOrigin(int row)
{
    for (auto pending = origins_.begin(); pending != origins_.end(); ++pending) {
        if (pending->row.isValid() && pending->row.row() == row) {
            const ChangeOrigin origin = pending->origin;
            origins_.erase(pending);
            return origin;
        }
    }
    return ChangeOrigin{NewStepId(), UndoDirection::Do};
}

// A row given up or taken back, or gone, has nothing left to land.
void RoadGrid::ForgetSettledOrigins()
{
    origins_.erase(std::remove_if(origins_.begin(), origins_.end(),
                                  [this](const PendingOrigin& pending) {
                                      return !model_ || !pending.row.isValid() ||
                                             !model_->RowHasEdits(pending.row.row());
                                  }),
                   origins_.end());
}
