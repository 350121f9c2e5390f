#include "road_grid.h"

#include "grid_table_model.h"

#include <QApplication>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTableView>

// One row's write to its end: stored, or the user asked, or left pending and marked.
bool RoadGrid::WriteRowAndSettle(int row)
{
    const QScopedValueRollback<bool> writing(working_, true);
    last_write_busy_ = false;
    for (;;) {
        const RowWrite write = model_->WriteRow(row);
        switch (write.outcome) {
        case RowWrite::Outcome::Written: told_.clear(); return true;
        case RowWrite::Outcome::Changed:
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
                Tell(write.message);
            told_ << write.message;
            return false;
        }
    }
}

// False when the user put off the answer: the edit stays pending and marked.
bool RoadGrid::SettleConflict(int row, const RowWrite& write)
{
    const bool deleted = write.outcome == RowWrite::Outcome::Deleted;
    const QString what = deleted
                             ? QStringLiteral("其他程式在您編輯時刪除了第 %1 筆資料，您的修改還沒有寫入：\n")
                             : QStringLiteral("其他程式在您編輯時修改了第 %1 筆資料，您的修改還沒有寫入：\n");
    const QString question = deleted
                                 ? QStringLiteral("\n\n要把您的這一筆新增為新的一筆，還是放棄您的修改？")
                                 : QStringLiteral("\n\n要保留您輸入的值並寫入，還是改用資料庫中現在的值？");
    const QString text = what.arg(row + 1) + model_->ConflictLines(row, write) + question;
    const int answer =
        prompts_->choose(text, deleted ? QStringLiteral("新增為新的一筆") : QStringLiteral("保留我的值"),
                         deleted ? QStringLiteral("放棄我的修改") : QStringLiteral("改用資料庫的值"));
    if (answer < 0)
        return false;
    const QScopedValueRollback<bool> own_move(moving_, true);
    model_->AcceptStoredRow(row, write, answer == 0);
    return true;
}

// A lock is waited out with a busy cursor for a few seconds; after that the user is told
// once and the rows are retried quietly until they are stored.
void RoadGrid::StartRetrying(const RowWrite& write)
{
    if (!retry_timer_.isActive()) {
        busy_since_.start();
        retry_timer_.start(kQuickRetryMs);
        if (!busy_cursor_)
            QApplication::setOverrideCursor(Qt::BusyCursor);
        busy_cursor_ = true;
    }
    if (busy_cursor_ && busy_since_.elapsed() >= kBusyWaitMs) {
        QApplication::restoreOverrideCursor();
        busy_cursor_ = false;
        retry_timer_.setInterval(kSlowRetryMs);
        if (!told_.contains(write.message))
            Tell(write.message);
        told_ << write.message;
    }
}

// The row being edited is written when it is left, not under the user's hands.
void RoadGrid::RetryUnwrittenRows()
{
    if (working_)
        return;
    const int current = view_->currentIndex().row();
    bool pending = false;
    for (int row = 0; row < model_->rowCount(); ++row) {
        if (row == current || !model_->RowHasEdits(row))
            continue;
        pending = !WriteRowAndSettle(row) || pending;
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
    if (!change.rows_changed)
        return;
    const QModelIndex current = view_->currentIndex();
    const int scrolled = view_->verticalScrollBar()->value();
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
