#include "road_grid.h"

#include "grid_table_model.h"

#include <QApplication>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>

namespace {

EditEvent EventOf(const RowWrite& write)
{
    switch (write.outcome) {
    case RowWrite::Outcome::Written: return EditEvent::WroteIt;
    case RowWrite::Outcome::Busy: return EditEvent::MetLock;
    case RowWrite::Outcome::Changed: return EditEvent::FoundChanged;
    case RowWrite::Outcome::AnotherRoad: return EditEvent::FoundAnotherRoad;
    case RowWrite::Outcome::Deleted: return EditEvent::FoundDeleted;
    case RowWrite::Outcome::Failed: break;
    }
    return EditEvent::WriteFailed;
}

}  // namespace

bool RoadGrid::IsBeingWritten(int row) const
{
    return std::any_of(writing_rows_.begin(), writing_rows_.end(), [row](const QPersistentModelIndex& index) {
        return index.isValid() && index.row() == row;
    });
}

// One row's write to its end: stored, or the user asked, or left pending and marked.
bool RoadGrid::WriteRowAndSettle(int row)
{
    if (IsBeingWritten(row))
        return false;  // its box is open further up: it ends there
    writing_rows_.emplace_back(model_->index(row, 0));
    const auto done = qScopeGuard([this] {
        writing_rows_.pop_back();
        ForgetSettledOrigins();
    });
    const QScopedValueRollback<bool> writing(working_, true);
    last_write_busy_ = false;
    for (;;) {
        Step(row, EditEvent::WriteStarted);
        const RowChange before = StoredState(row);
        const RowWrite write = model_->WriteRow(row);
        Step(row, EventOf(write));
        switch (write.outcome) {
        case RowWrite::Outcome::Written:
            told_.clear();
            NoteWritten(row, before);
            return true;
        case RowWrite::Outcome::Changed:
        case RowWrite::Outcome::AnotherRoad:
        case RowWrite::Outcome::Deleted:
            if (!SettleConflict(row, write))
                return false;
            if (row >= model_->rowCount() || !model_->RowHasEdits(row))
                return true;  // the user took what is stored
            continue;         // written only now that the user has answered
        case RowWrite::Outcome::Busy:
            last_write_busy_ = true;
            StartRetrying(write);
            return false;
        case RowWrite::Outcome::Failed:
            if (write.worth_retrying)
                StartRetrying(write);
            else if (!told_.contains(write.message))
                TellLater(write.message);
            told_ << write.message;
            return false;
        }
    }
}

// False when the user put off the answer: the edit stays pending and marked. Return and
// Escape put it off: no answer that writes is the box's default.
bool RoadGrid::SettleConflict(int row, const RowWrite& write)
{
    if (quiet_) {
        Step(row, EditEvent::AnswerLater);
        return false;
    }
    const int answer = AskAboutConflict(row, write);
    if (answer < 0) {
        Step(row, EditEvent::AnswerLater);
        return false;
    }
    const bool changed = write.outcome == RowWrite::Outcome::Changed;
    if (answer == 0)
        Step(row, changed ? EditEvent::AnswerKeepMine : EditEvent::AnswerAddAsNew);
    else
        Step(row, changed ? EditEvent::AnswerTakeStored : EditEvent::AnswerGiveUp);
    const QScopedValueRollback<bool> own_move(moving_, true);
    model_->AcceptStoredRow(row, write, answer == 0);
    return true;
}

// The box for a row found not as read: 0 the first answer, 1 the second, -1 put off. A row that
// is another road now, or gone, is never written over: the user's row can only go in as a new one.
int RoadGrid::AskAboutConflict(int row, const RowWrite& write)
{
    QString what, question, first, second;
    switch (write.outcome) {
    case RowWrite::Outcome::Deleted:
        what = QStringLiteral("其他程式在您編輯時刪除了第 %1 筆資料，您的修改還沒有寫入：\n");
        question = QStringLiteral("\n\n要把您的這一筆新增為新的一筆，還是放棄您的修改？");
        first = QStringLiteral("新增為新的一筆");
        second = QStringLiteral("放棄我的修改");
        break;
    case RowWrite::Outcome::AnotherRoad:
        what = QStringLiteral("其他程式在您編輯時把第 %1 筆換成了另一條道路，您的修改沒有寫到它上面：\n");
        question = QStringLiteral("\n\n要把您的這一筆新增為新的一筆，還是放棄您的修改？另一條道路保持原樣。");
        first = QStringLiteral("新增為新的一筆");
        second = QStringLiteral("放棄我的修改");
        break;
    default:
        what = QStringLiteral("其他程式在您編輯時修改了第 %1 筆資料，您的修改還沒有寫入：\n");
        question = QStringLiteral("\n\n要保留您輸入的值並寫入，還是改用資料庫中現在的值？");
        first = QStringLiteral("保留我的值");
        second = QStringLiteral("改用資料庫的值");
        break;
    }
    return prompts_->choose(what.arg(row + 1) + model_->ConflictLines(row, write) + question, first, second);
}

// A lock is waited out with a busy cursor for a few seconds; after that the user is told
// once and the rows are retried quietly until they are stored.
void RoadGrid::StartRetrying(const RowWrite& write)
{
    if (!retry_timer_.isActive()) {
        busy_since_.start();
        retry_timer_.start(kQuickRetryMs);
        if (!busy_cursor_ && !quiet_)
            QApplication::setOverrideCursor(Qt::BusyCursor);
        busy_cursor_ = !quiet_;
    }
    if (busy_since_.elapsed() >= kBusyWaitMs && retry_timer_.interval() != kSlowRetryMs) {
        if (busy_cursor_)
            QApplication::restoreOverrideCursor();
        busy_cursor_ = false;
        retry_timer_.setInterval(kSlowRetryMs);
        if (!told_.contains(write.message))
            TellLater(write.message);
        told_ << write.message;
    }
}

// The box that says a write waits is opened from the event loop, not under the write: the
// retries go on while it stays open.
void RoadGrid::TellLater(const QString& message)
{
    if (!quiet_)
        QTimer::singleShot(0, this, [this, message] { Tell(message); });
}

// Rows whose write waits are retried whatever box is open. The row being edited is written
// when it is left, not under the user's hands; once its write has been tried (the row was
// left, or closing was cancelled) it is retried too while no editor is open on it.
void RoadGrid::RetryUnwrittenRows()
{
    if (!model_)
        return;
    const int current = view_->currentIndex().row();
    bool pending = false;
    for (int row = 0; row < model_->rowCount(); ++row) {
        if (!model_->RowHasEdits(row) || IsBeingWritten(row))
            continue;
        const RowEdit* edit = FindRowEdit(row);
        if (edit && !IsRetriedByTimer(edit->edit))
            continue;  // typed and not yet left, or a conflict the user answers when the row is left
        if (row == current && !edit)
            continue;
        if (row == current && EditorIsOpen()) {
            pending = true;
            continue;
        }
        pending = !WriteRowAndSettle(row) || pending;
    }
    if (busy_cursor_ && busy_since_.elapsed() >= kBusyWaitMs) {
        QApplication::restoreOverrideCursor();
        busy_cursor_ = false;
    }
    if (pending)
        return;
    retry_timer_.stop();
    if (busy_cursor_)
        QApplication::restoreOverrideCursor();
    busy_cursor_ = false;
}

void RoadGrid::PollOutsideChanges()
{
    if (working_ || !model_ || model_->HasEdits() || EditorIsOpen())
        return;
    const QScopedValueRollback<bool> polling(working_, true);
    const OutsideChange change = model_->PollOutsideChanges();
    if (change.file_gone)
        Tell(*change.file_gone);
    if (!change.rows_changed) {
        // Rows shown by a move that no scroll announced (a resize, a layout) are read if stale.
        NoteShownRows();
        if (auto problem = model_->RefreshIfStaleOrFail())
            Tell(*problem);
        return;
    }
    const QModelIndex current = view_->currentIndex();
    const int scrolled = view_->verticalScrollBar()->value();
    NoteShownRows();
    if (auto problem = model_->RefreshOrFail())
        Tell(*problem);
    // A refresh with other rows starts a new list: the place is set back by position.
    if (!view_->currentIndex().isValid() && current.isValid() && model_->rowCount() > 0) {
        const QScopedValueRollback<bool> own_move(moving_, true);
        view_->setCurrentIndex(
            model_->index(std::min(current.row(), model_->rowCount() - 1), current.column()));
        view_->verticalScrollBar()->setValue(scrolled);
    }
}

// The rows the view shows, for a refresh to read them and no others.
void RoadGrid::NoteShownRows()
{
    const int first = view_->rowAt(0);
    const int last = view_->rowAt(view_->viewport()->height() - 1);
    model_->SetShownRows(std::max(first, 0), last >= 0 ? last : model_->rowCount() - 1);
}

// Rows loaded before another program's change are read again as the view comes to them.
void RoadGrid::RefreshRowsComingIntoView()
{
    if (working_ || !model_ || model_->HasEdits())
        return;
    const QScopedValueRollback<bool> reading(working_, true);
    NoteShownRows();
    if (auto problem = model_->RefreshIfStaleOrFail())
        Tell(*problem);
}
