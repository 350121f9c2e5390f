#include "road_grid_steps.h"

#include <algorithm>
#include <utility>

bool SameCellValue(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a.typeId() == b.typeId() && a == b;
}

RowChange Reversed(RowChange change)
{
    std::swap(change.existed_before, change.exists_after);
    for (CellChange& cell : change.cells)
        std::swap(cell.before, cell.after);
    return change;
}

// A step's rows may land one by one (a paste's rows, a row that waited for a lock): they
// gather in the step's one entry, wherever it is now on the stack.
void AddToStep(std::vector<UndoEntry>& stack, int id, RowChange change)
{
    const auto entry = std::find_if(stack.rbegin(), stack.rend(),
                                    [id](const UndoEntry& step) { return !step.pending && step.id == id; });
    if (entry != stack.rend()) {
        entry->rows.push_back(std::move(change));
        return;
    }
    UndoEntry step;
    step.id = id;
    step.rows.push_back(std::move(change));
    stack.push_back(std::move(step));
}
