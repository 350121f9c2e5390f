// Copy and paste as spreadsheets do them: the selected cells as tab-separated text (the column
// titles first on request), and a block pasted from the current cell on, adding rows past the
// end. A pasted block is checked whole first, as typing checks a cell, then written row by row
// through the checked writes as one step of undo.

#include "road_grid.h"

#include "grid_table_model.h"
#include "road_cell_delegate.h"
#include "road_grid_text.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QScopedValueRollback>
#include <QTableView>

#include <map>
#include <set>

namespace {

// The block's cells in the grid: from the selection's top left corner when the current cell is
// in it, else from the current cell. One value pasted over several selected cells fills them all.
std::vector<RoadGrid::PastedCell> PlaceBlock(const QTableView& view, const QVector<QStringList>& block)
{
    const QModelIndex current = view.currentIndex();
    const QModelIndexList selected = view.selectionModel()->selectedIndexes();
    std::vector<RoadGrid::PastedCell> cells;
    if (block.size() == 1 && block[0].size() == 1 && selected.size() > 1) {
        for (const QModelIndex& index : selected)
            cells.push_back({index.row(), index.column(), block[0][0]});
        return cells;
    }
    int top = std::max(current.row(), 0);
    int left = std::max(current.column(), 0);
    if (current.isValid() && selected.contains(current)) {
        for (const QModelIndex& index : selected) {
            top = std::min(top, index.row());
            left = std::min(left, index.column());
        }
    }
    for (int row = 0; row < block.size(); ++row) {
        for (int column = 0; column < block[row].size(); ++column)
            cells.push_back({top + row, left + column, block[row][column]});
    }
    return cells;
}

}  // namespace

void RoadGrid::CopySelection(bool with_titles) const
{
    if (!model_)
        return;
    const QItemSelectionModel* selection = view_->selectionModel();
    QModelIndexList cells = selection->selectedIndexes();
    if (cells.isEmpty() && view_->currentIndex().isValid())
        cells << view_->currentIndex();
    if (cells.isEmpty())
        return;
    std::set<int> rows, columns;
    for (const QModelIndex& cell : cells) {
        rows.insert(cell.row());
        columns.insert(cell.column());
    }
    QVector<QStringList> lines;
    if (with_titles) {
        QStringList titles;
        for (int column : columns)
            titles << model_->headerData(column, Qt::Horizontal).toString();
        lines << titles;
    }
    // Cells left out of a ragged selection are copied empty, so that the columns stay in line.
    for (int row : rows) {
        QStringList fields;
        for (int column : columns) {
            const QModelIndex index = model_->index(row, column);
            const bool copied = cells.size() == 1 ? index == cells[0] : selection->isSelected(index);
            fields << (copied ? CellText(index.data(Qt::EditRole)) : QString());
        }
        lines << fields;
    }
    QGuiApplication::clipboard()->setText(TabSeparatedText(lines));
}

void RoadGrid::PasteClipboard()
{
    const QVector<QStringList> block = ParseTabSeparated(QGuiApplication::clipboard()->text());
    if (!model_ || block.isEmpty())
        return;
    CommitOpenEditor();
    const std::vector<PastedCell> cells = PlaceBlock(*view_, block);
    std::map<int, std::vector<const PastedCell*>> by_row;
    for (const PastedCell& cell : cells)
        by_row[cell.row].push_back(&cell);
    while (by_row.rbegin()->first >= model_->rowCount() && model_->canFetchMore(QModelIndex()))
        model_->fetchMore(QModelIndex());
    for (const PastedCell& cell : cells) {
        if (const auto refusal = RefusalOfCell(cell.row, cell.column, cell.text)) {
            Tell(QStringLiteral("沒有貼上任何資料：") + *refusal);
            return;
        }
    }
    WriteCurrentRow();
    // Rows are held by place while earlier ones are written (a write may add or drop a row).
    const int stored_rows = model_->rowCount();
    std::vector<QPersistentModelIndex> places;
    places.reserve(by_row.size());
    for (const auto& [row, row_cells] : by_row)
        places.emplace_back(row < stored_rows ? model_->index(row, 0) : QModelIndex());
    const ChangeOrigin origin{NewStepId(), UndoDirection::Do};
    auto place = places.begin();
    for (const auto& [row, row_cells] : by_row) {
        int target = (place++)->row();
        if (row >= stored_rows && model_->AppendNewRow())
            target = model_->rowCount() - 1;
        if (target < 0)
            continue;  // gone while an earlier row was written
        for (const PastedCell* cell : row_cells)
            StageValue(model_->index(target, cell->column), cell->text);
        origins_.push_back({QPersistentModelIndex(model_->index(target, 0)), origin});
        WriteRowAndSettle(target);
    }
    SelectPasted(cells);
}

// The pasted cells become the selection, the first of them current.
void RoadGrid::SelectPasted(const std::vector<PastedCell>& cells)
{
    int bottom = 0, right = 0;
    for (const PastedCell& cell : cells) {
        bottom = std::max(bottom, cell.row);
        right = std::max(right, cell.column);
    }
    const PastedCell& first = cells.front();
    if (first.row >= model_->rowCount())
        return;
    ShowCell(first.row, first.column);
    const QItemSelection block(model_->index(first.row, first.column),
                               model_->index(std::min(bottom, model_->rowCount() - 1), right));
    view_->selectionModel()->select(block, QItemSelectionModel::ClearAndSelect);
}

// Why the value cannot go into the cell, in the words typing it would get, naming the cell; a
// row past the end is a new row. Nothing when it fits.
std::optional<QString> RoadGrid::RefusalOfCell(int row, int column, const QVariant& value) const
{
    if (column >= model_->columnCount())
        return QStringLiteral("第 %1 筆超出了表格最右邊的欄位「%2」。")
            .arg(row + 1)
            .arg(model_->headerData(model_->columnCount() - 1, Qt::Horizontal).toString());
    const QString title = model_->headerData(column, Qt::Horizontal).toString();
    if (const auto refusal = model_->RefusalOf(row, column, value))
        return QStringLiteral("第 %1 筆的欄位「%2」：%3").arg(row + 1).arg(title, *refusal);
    return std::nullopt;
}

// Puts a value into the cell as if typed and confirmed there; false when the model refused it
// (and said why).
bool RoadGrid::StageValue(const QModelIndex& index, const QVariant& value)
{
    OnEditorOpened(index);
    if (!model_->setData(index, value, Qt::EditRole))
        return false;
    OnConfirmed(index, true);
    return true;
}

// The journal names the row by the values a write must find there: those expected, not those read.
void RoadGrid::ExpectInJournal(int row, const QMap<int, QVariant>& values)
{
    RowEdit* edit = FindRowEdit(row);
    if (!edit)
        return;
    for (auto value = values.begin(); value != values.end(); ++value) {
        if (value.key() < int(edit->as_read.size()))
            edit->as_read[size_t(value.key())].second = value.value();
    }
    SaveJournal();
}

// Before a step changes other rows, the row being edited is written, as leaving it would.
void RoadGrid::WriteCurrentRow()
{
    const int row = view_->currentIndex().row();
    if (row >= 0 && row < model_->rowCount() && model_->RowHasEdits(row) && !model_->IsUntouchedNewRow(row))
        WriteRowAndSettle(row);
}

// The grid shows the cell a step works on, alone selected; moving there writes nothing.
void RoadGrid::ShowCell(int row, int column)
{
    const QScopedValueRollback<bool> own_move(moving_, true);
    view_->selectionModel()->setCurrentIndex(model_->index(row, column), QItemSelectionModel::ClearAndSelect);
}
