// The grid's right-click menu (also the Menu key): each entry does what its key does, says the
// key beside its name, and is greyed out when it has nothing to act on.

#include "road_grid.h"

#include "grid_table_model.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTableView>

#include <functional>

namespace {

void AddEntry(QMenu* menu, const QString& text, bool enabled, QObject* context, std::function<void()> act)
{
    QAction* action = menu->addAction(text);
    action->setEnabled(enabled);
    QObject::connect(action, &QAction::triggered, context, std::move(act));
}

}  // namespace

// A mouse click first makes the clicked row current, as in any data grid, so that 刪除 takes the
// row under the pointer; a click inside the selection keeps the selection for 複製 and 貼上.
void RoadGrid::ShowRowMenu(const QContextMenuEvent& event, bool on_cells)
{
    QPoint place = event.pos();
    if (event.reason() == QContextMenuEvent::Mouse && on_cells) {
        const QModelIndex clicked = view_->indexAt(place);
        if (clicked.isValid() && view_->selectionModel()->isSelected(clicked))
            view_->selectionModel()->setCurrentIndex(clicked, QItemSelectionModel::NoUpdate);
        else if (clicked.isValid() && clicked != view_->currentIndex())
            view_->setCurrentIndex(clicked);
    } else {
        place = view_->visualRect(view_->currentIndex()).center();
    }
    auto* menu = new QMenu(view_);
    menu->setObjectName(QStringLiteral("RoadGridMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool on_a_cell = view_->currentIndex().isValid();
    // Changes explain a read-only table instead, as their keys do.
    const auto changing = [this](void (RoadGrid::*change)()) {
        return [this, change] {
            if (!ExplainedReadOnly())
                (this->*change)();
        };
    };
    AddEntry(menu, QStringLiteral("新增\tInsert"), true, this, changing(&RoadGrid::AppendRow));
    AddEntry(menu, QStringLiteral("刪除\tCtrl+Del"), on_a_cell, this, changing(&RoadGrid::DeleteCurrentRow));
    menu->addSeparator();
    AddEntry(menu, QStringLiteral("復原\tCtrl+Z"), CanTravel(UndoDirection::Undo), this, [this] {
        if (!ExplainedReadOnly())
            Travel(UndoDirection::Undo);
    });
    AddEntry(menu, QStringLiteral("取消復原\tCtrl+Y"), CanTravel(UndoDirection::Redo), this, [this] {
        if (!ExplainedReadOnly())
            Travel(UndoDirection::Redo);
    });
    menu->addSeparator();
    AddEntry(menu, QStringLiteral("複製\tCtrl+C"), on_a_cell, this, [this] { CopySelection(false); });
    AddEntry(menu, QStringLiteral("複製（含標題）\tCtrl+Shift+C"), on_a_cell, this,
             [this] { CopySelection(true); });
    AddEntry(menu, QStringLiteral("貼上\tCtrl+V"), !QGuiApplication::clipboard()->text().isEmpty(), this,
             changing(&RoadGrid::PasteClipboard));
    menu->addSeparator();
    AddEntry(menu, QStringLiteral("匯出 CSV…"), true, this, [this] { ExportCsv(); });
    AddEntry(menu, QStringLiteral("匯入 CSV…"), true, this, changing(&RoadGrid::ImportCsv));
    menu->popup(viewport_ ? static_cast<QWidget*>(viewport_)->mapToGlobal(place) : event.globalPos());
}
