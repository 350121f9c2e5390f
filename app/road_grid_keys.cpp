#include "road_grid.h"

#include "grid_table_model.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QScopedValueRollback>
#include <QTableView>

// New rows go to the end, where the table's order will put them once written.
void RoadGrid::AppendRow()
{
    CommitOpenEditor();
    const QModelIndex current = view_->currentIndex();
    DropUntouchedNewRows();
    if (current.isValid() && current.row() < model_->rowCount() && model_->RowHasEdits(current.row()))
        WriteRowAndSettle(current.row());
    while (model_->canFetchMore(QModelIndex()))
        model_->fetchMore(QModelIndex());
    if (!model_->AppendNewRow())
        return;
    view_->setCurrentIndex(model_->index(model_->rowCount() - 1, std::max(current.column(), 0)));
}

void RoadGrid::DeleteCurrentRow()
{
    CommitOpenEditor();
    const QModelIndex current = view_->currentIndex();
    if (!current.isValid() || !prompts_->confirm(DeleteQuestion(current.row())))
        return;
    const int row = current.row();
    const QScopedValueRollback<bool> writing(working_, true);
    for (;;) {
        RowWrite write;
        {
            const QScopedValueRollback<bool> own_move(moving_, true);
            write = model_->DeleteRowOrFail(row);  // its unwritten changes go with it
        }
        if (write.outcome == RowWrite::Outcome::Deleted) {
            DropRowKeepingPlace(row);
            Tell(QStringLiteral("這一筆資料已被其他程式刪除。"));
        } else if (write.outcome == RowWrite::Outcome::AnotherRoad) {
            Tell(QStringLiteral("其他程式在您刪除之前把第 %1 筆換成了另一條道路，沒有刪除任何資料：\n%2")
                     .arg(row + 1)
                     .arg(model_->ConflictLines(row, write)));
            model_->AcceptStoredRow(row, write, false);  // the other road is shown in its place
        } else if (write.outcome == RowWrite::Outcome::Changed) {
            const QString text =
                QStringLiteral("其他程式在您刪除之前修改了第 %1 筆資料：\n%2\n\n仍要刪除它嗎？")
                    .arg(row + 1)
                    .arg(model_->ConflictLines(row, write));
            if (!prompts_->confirm(text))
                return;
            model_->AcceptStoredRow(row, write, false);
            continue;  // deleted only as it is stored now
        } else if (write.outcome != RowWrite::Outcome::Written) {
            Tell(write.message);
        }
        break;
    }
    ForgetGoneRows();
    if (model_->rowCount() > 0) {
        const QScopedValueRollback<bool> own_move(moving_, true);
        view_->setCurrentIndex(model_->index(std::min(row, model_->rowCount() - 1), current.column()));
    }
}

// Names the row as the user sees it: its number in the grid and, when the table has one, its road.
QString RoadGrid::DeleteQuestion(int row) const
{
    for (int column = 0; column < model_->columnCount(); ++column) {
        const QString title = model_->headerData(column, Qt::Horizontal).toString();
        if (title.compare(QLatin1String("roadname"), Qt::CaseInsensitive) != 0)
            continue;
        const QString name = model_->index(row, column).data().toString();
        if (!name.isEmpty())
            return QStringLiteral("要刪除第 %1 筆資料「%2」嗎？").arg(row + 1).arg(name);
    }
    return QStringLiteral("要刪除第 %1 筆資料嗎？").arg(row + 1);
}

bool RoadGrid::IsOnLastRow() const
{
    const QModelIndex current = view_->currentIndex();
    return current.isValid() && current.row() == model_->rowCount() - 1 &&
           !model_->canFetchMore(QModelIndex());
}

// Insert and Ctrl+Delete insert and delete, Down on the last row adds one; F2, typing, and those
// keys with other modifiers would change a cell. Anything else only moves or selects.
RoadGrid::KeyIntent RoadGrid::IntentOf(const QKeyEvent& key) const
{
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    const Qt::KeyboardModifiers unshifted = modifiers & ~Qt::ShiftModifier;
    switch (key.key()) {
    case Qt::Key_F2: return KeyIntent::Edit;
    case Qt::Key_Insert: return modifiers == Qt::NoModifier ? KeyIntent::Append : KeyIntent::Edit;
    case Qt::Key_Delete:
        if (unshifted != Qt::ControlModifier)
            return KeyIntent::Other;
        return modifiers == Qt::ControlModifier ? KeyIntent::Delete : KeyIntent::Edit;
    case Qt::Key_Down:
        if (unshifted != Qt::NoModifier || !IsOnLastRow())
            return KeyIntent::Other;
        return modifiers == Qt::NoModifier ? KeyIntent::DownPastEnd : KeyIntent::Edit;
    default:
        return unshifted == Qt::NoModifier && !key.text().isEmpty() && key.text().at(0).isPrint()
                   ? KeyIntent::Edit
                   : KeyIntent::Other;
    }
}

// What would change a read-only table: typing, F2, a double click, Insert, Ctrl+Delete,
// Down past the last row.
bool RoadGrid::IsChangeAttempt(const QEvent* event) const
{
    if (event->type() == QEvent::MouseButtonDblClick)
        return true;
    return event->type() == QEvent::KeyPress &&
           IntentOf(*static_cast<const QKeyEvent*>(event)) != KeyIntent::Other;
}

// A read-only table says why, once per attempt, instead of changing.
bool RoadGrid::ExplainedReadOnly()
{
    const std::optional<QString> reason = model_->ReadOnlyReason();
    if (!reason)
        return false;
    const QScopedValueRollback<bool> boxed(working_, true);
    prompts_->show_message(*reason);
    return true;
}

// The menu's entries do what Insert and Ctrl+Delete do; a mouse click first makes the clicked
// row current, as in any data grid, so that 刪除 takes the row under the pointer.
void RoadGrid::ShowRowMenu(const QContextMenuEvent& event, bool on_cells)
{
    QPoint place = event.pos();
    if (event.reason() == QContextMenuEvent::Mouse && on_cells) {
        const QModelIndex clicked = view_->indexAt(place);
        if (clicked.isValid() && clicked != view_->currentIndex())
            view_->setCurrentIndex(clicked);
    } else {
        place = view_->visualRect(view_->currentIndex()).center();
    }
    auto* menu = new QMenu(view_);
    menu->setObjectName(QStringLiteral("RoadGridMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    connect(menu->addAction(QStringLiteral("新增\tInsert")), &QAction::triggered, this, [this] {
        if (!ExplainedReadOnly())
            AppendRow();
    });
    QAction* remove = menu->addAction(QStringLiteral("刪除\tCtrl+Del"));
    remove->setEnabled(view_->currentIndex().isValid());
    connect(remove, &QAction::triggered, this, [this] {
        if (!ExplainedReadOnly())
            DeleteCurrentRow();
    });
    menu->popup(viewport_ ? static_cast<QWidget*>(viewport_)->mapToGlobal(place) : event.globalPos());
}

bool RoadGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == header_viewport_ && model_ && event->type() == QEvent::ToolTip)
        return ShowRowReason(*static_cast<QHelpEvent*>(event)) || QObject::eventFilter(watched, event);
    if ((watched != view_ && watched != viewport_) || !model_)
        return QObject::eventFilter(watched, event);
    // Most events are paints and mouse moves: the reason is asked only for a change.
    if (IsChangeAttempt(event) && ExplainedReadOnly())
        return true;
    if (event->type() == QEvent::ContextMenu) {
        ShowRowMenu(*static_cast<QContextMenuEvent*>(event), watched == viewport_);
        return true;
    }
    if (watched != view_ || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    switch (IntentOf(*static_cast<const QKeyEvent*>(event))) {
    case KeyIntent::Append: AppendRow(); return true;
    case KeyIntent::Delete: DeleteCurrentRow(); return true;
    case KeyIntent::DownPastEnd:
        if (!model_->IsUntouchedNewRow(view_->currentIndex().row()))
            AppendRow();
        return true;
    case KeyIntent::Edit:
    case KeyIntent::Other: break;
    }
    return QObject::eventFilter(watched, event);
}
