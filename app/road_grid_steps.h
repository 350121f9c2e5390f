#pragma once
// What the grid's undo and redo keep: each step as it was done, the cells of each row before and
// after it. Plain data; RoadGrid applies a step backwards or forwards through the same checked
// writes as typing (road_grid_undo.cpp).

#include <QPersistentModelIndex>
#include <QVariant>

#include <vector>

struct CellChange {
    int column = 0;
    QVariant before;
    QVariant after;
};

// One row's change. A row the change added has nothing before it; one it deleted nothing after.
// Inserts and deletes carry every column, edits only the columns they changed.
struct RowChange {
    QPersistentModelIndex row;  // the row where the change left it (invalid once deleted)
    QVariant identity;          // its identity then, to find it after the grid read the table anew
    bool existed_before = true;
    bool exists_after = true;
    std::vector<CellChange> cells;
};

// One entry of the undo or the redo stack: a value typed and not yet written (`pending`: one
// cell, taken back in the grid alone), or the written changes of one step (an edited row, an
// added or deleted row, a pasted block; an undone step's rows as they were done).
struct UndoEntry {
    int id = 0;
    bool pending = false;
    std::vector<RowChange> rows;
};

// Where a write's change goes once it lands: a user's own change onto the undo stack (and the
// redo stack is forgotten), an undone one onto the redo stack, a redone one back onto undo.
enum class UndoDirection { Do, Undo, Redo };
struct ChangeOrigin {
    int id = 0;
    UndoDirection direction = UndoDirection::Do;
};

// Equal as the grid holds them: the same kind of value and the same value; NULL only equals NULL.
bool SameCellValue(const QVariant& a, const QVariant& b);

// The change undone: after and before swapped.
RowChange Reversed(RowChange change);

// Adds `change` to the entry of step `id` on `stack`, or starts that entry on top.
void AddToStep(std::vector<UndoEntry>& stack, int id, RowChange change);
