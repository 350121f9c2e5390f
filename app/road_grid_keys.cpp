#include "road_grid.h"

#include "grid_table_model.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTableView>
#include <QThread>

#include <utility>

namespace {

// Undo, redo, copy and paste: Ctrl with a letter, Shift for the second meaning.
std::optional<RoadGrid::KeyIntent> ShortcutIntent(int key, Qt::KeyboardModifiers modifiers)
{
    using Intent = RoadGrid::KeyIntent;
    const bool shifted = modifiers == (Qt::ControlModifier | Qt::ShiftModifier);
    if (modifiers != Qt::ControlModifier && !shifted)
        return std::nullopt;
    switch (key) {
    case Qt::Key_Z: return shifted ? Intent::Redo : Intent::Undo;
    case Qt::Key_Y: return shifted ? std::nullopt : std::optional(Intent::Redo);
    case Qt::Key_C: return shifted ? Intent::CopyWithTitles : Intent::Copy;
    case Qt::Key_V: return shifted ? std::nullopt : std::optional(Intent::Paste);
    default: return std::nullopt;
    }
}

}  // namespace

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
    DeleteRowAndSettle(row, ChangeOrigin{NewStepId(), UndoDirection::Do});
    ForgetGoneRows();
    if (model_->rowCount() > 0) {
        const QScopedValueRollback<bool> own_move(moving_, true);
        view_->setCurrentIndex(model_->index(std::min(row, model_->rowCount() - 1), current.column()));
    }
}

// The row deleted under the checked write, its stored values a step of undo. A row found not as
// read is asked about or told, as a write's would be; a lock is waited out with the busy cursor
// for a few seconds, then told (nothing is deleted later by itself).
RoadGrid::DeleteEnd RoadGrid::DeleteRowAndSettle(int row, const ChangeOrigin& origin)
{
    const QScopedValueRollback<bool> writing(working_, true);
    const QDeadlineTimer deadline(kBusyWaitMs);
    bool waited = false;
    const auto cursor = qScopeGuard([&waited] {
        if (waited)
            QApplication::restoreOverrideCursor();
    });
    for (;;) {
        RowChange gone = StoredState(row);
        RowWrite write;
        {
            const QScopedValueRollback<bool> own_move(moving_, true);
            write = model_->DeleteRowOrFail(row);  // its unwritten changes go with it
        }
        switch (write.outcome) {
        case RowWrite::Outcome::Written:
            gone.exists_after = false;
            if (gone.existed_before)  // a new row was never stored: nothing to undo
                Record(std::move(gone), origin);
            return DeleteEnd::Deleted;
        case RowWrite::Outcome::Deleted:
            DropRowKeepingPlace(row);
            Tell(QStringLiteral("這一筆資料已被其他程式刪除。"));
            return DeleteEnd::NotDeleted;
        case RowWrite::Outcome::AnotherRoad:
            Tell(QStringLiteral("其他程式在您刪除之前把第 %1 筆換成了另一條道路，沒有刪除任何資料：\n%2")
                     .arg(row + 1)
                     .arg(model_->ConflictLines(row, write)));
            model_->AcceptStoredRow(row, write, false);  // the other road is shown in its place
            return DeleteEnd::NotDeleted;
        case RowWrite::Outcome::Changed: {
            const QString text =
                QStringLiteral("其他程式在您刪除之前修改了第 %1 筆資料：\n%2\n\n仍要刪除它嗎？")
                    .arg(row + 1)
                    .arg(model_->ConflictLines(row, write));
            const bool agreed = prompts_->confirm(text);
            if (agreed || !model_->RowHasEdits(row))
                model_->AcceptStoredRow(row, write, false);  // the grid shows what is stored now
            if (!agreed)
                return DeleteEnd::NotDeleted;
            continue;  // deleted only as it is stored now
        }
        case RowWrite::Outcome::Busy:
            if (!deadline.hasExpired()) {
                if (!std::exchange(waited, true))
                    QApplication::setOverrideCursor(Qt::BusyCursor);
                QThread::msleep(kQuickRetryMs);
                continue;
            }
            Tell(QStringLiteral("資料庫正被其他程式使用中，第 %1 筆沒有刪除。請稍後再試一次。").arg(row + 1));
            return DeleteEnd::Busy;
        case RowWrite::Outcome::Failed: break;
        }
        Tell(write.message);
        return DeleteEnd::NotDeleted;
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
    if (const auto shortcut = ShortcutIntent(key.key(), modifiers))
        return *shortcut;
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
// Down past the last row, a paste; undo and redo when they have a step to take.
bool RoadGrid::IsChangeAttempt(const QEvent* event) const
{
    if (event->type() == QEvent::MouseButtonDblClick)
        return true;
    if (event->type() != QEvent::KeyPress)
        return false;
    switch (IntentOf(*static_cast<const QKeyEvent*>(event))) {
    case KeyIntent::Other:
    case KeyIntent::Copy:
    case KeyIntent::CopyWithTitles: return false;
    case KeyIntent::Undo: return CanTravel(UndoDirection::Undo);
    case KeyIntent::Redo: return CanTravel(UndoDirection::Redo);
    default: return true;
    }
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
    case KeyIntent::Undo: Travel(UndoDirection::Undo); return true;
    case KeyIntent::Redo: Travel(UndoDirection::Redo); return true;
    case KeyIntent::Copy: CopySelection(false); return true;
    case KeyIntent::CopyWithTitles: CopySelection(true); return true;
    case KeyIntent::Paste: PasteClipboard(); return true;
    case KeyIntent::Edit:
    case KeyIntent::Other: break;
    }
    return QObject::eventFilter(watched, event);
}
