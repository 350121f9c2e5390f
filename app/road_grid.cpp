#include "road_grid.h"

#include "grid_table_model.h"
#include "road_cell_delegate.h"
#include "road_database.h"
#include "small_screen.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDeadlineTimer>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTableView>
#include <QThread>

#include <memory>

namespace {

// Default column widths fit the titles and the values read, but one long road name must not
// push every other column out of the grid (a title is always shown whole).
constexpr int kMaxDefaultColumnWidth = 200;
// Other programs' commits show within about a second; a poll costs one tiny query.
constexpr int kPollMs = 500;
// A lock is waited out with a busy cursor this long, then retried quietly.
constexpr int kBusyWaitMs = 3000;
constexpr int kQuickRetryMs = 200;
constexpr int kSlowRetryMs = 3000;

}  // namespace

RoadGrid::RoadGrid(QTableView* view, const Prompts* prompts, QObject* parent)
    : QObject(parent), view_(view), prompts_(prompts), delegate_(new RoadCellDelegate(this))
{
    view_->setItemDelegate(delegate_);
    poll_timer_.setInterval(kPollMs);
    connect(&poll_timer_, &QTimer::timeout, this, &RoadGrid::PollOutsideChanges);
    connect(&retry_timer_, &QTimer::timeout, this, &RoadGrid::RetryUnwrittenRows);
}

RoadGrid::~RoadGrid()
{
    if (busy_cursor_)
        QApplication::restoreOverrideCursor();
}

Status RoadGrid::Open(const RoadDatabase& database)
{
    auto made = MakeGridModel(database, this, [this](const QString& message) { Tell(message); });
    if (auto* problem = std::get_if<QString>(&made))
        return *problem;
    model_ = std::get<std::unique_ptr<GridTableModel>>(made).release();
    view_->setModel(model_);
    viewport_ = view_->viewport();
    view_->installEventFilter(this);
    viewport_->installEventFilter(this);
    connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &RoadGrid::OnCurrentRowChanged);
    // On a small screen the grid itself may lie partly outside the window's scroll area. Only
    // while the user works in the grid: its opening must not scroll the window away from 起點.
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid() && view_->hasFocus())
                    ScrollIntoView(*view_->viewport(), view_->visualRect(current));
            });
    if (model_->rowCount() > 0) {  // the loader's reading stopped on the sixth row
        const QScopedValueRollback<bool> own_move(moving_, true);
        view_->setCurrentIndex(model_->index(std::min(5, model_->rowCount() - 1), 0));
    }
    FitColumnsToContents();
    poll_timer_.start();
    return std::nullopt;
}

// As data grids size their default columns: wide enough for the title and the values read so far.
void RoadGrid::FitColumnsToContents()
{
    QHeaderView* header = view_->horizontalHeader();
    for (int column = 0; column < model_->columnCount(); ++column) {
        view_->resizeColumnToContents(column);
        const int capped = std::max(kMaxDefaultColumnWidth, header->sectionSizeHint(column));
        if (header->sectionSize(column) > capped)
            header->resizeSection(column, capped);
    }
}

void RoadGrid::Close()
{
    poll_timer_.stop();
    retry_timer_.stop();
    // setModel leaves the old selection model alive, still wired to this grid.
    QItemSelectionModel* selection = view_->selectionModel();
    view_->setModel(nullptr);
    delete selection;
    delete model_;
    model_ = nullptr;
    told_.clear();
}

void RoadGrid::Tell(const QString& message)
{
    const QScopedValueRollback<bool> boxed(working_, true);
    prompts_->show_error(message);
}

void RoadGrid::OnCurrentRowChanged(const QModelIndex& current, const QModelIndex& previous)
{
    if (moving_ || !current.isValid() || !previous.isValid() || previous.row() >= model_->rowCount())
        return;
    if (model_->IsUntouchedNewRow(previous.row())) {
        DropRowKeepingPlace(previous.row());
        return;
    }
    if (model_->RowHasEdits(previous.row()))
        WriteRowAndSettle(previous.row());
}

// Keys that end in a write (Insert, Ctrl+Delete, closing) take the cell being typed first.
void RoadGrid::CommitOpenEditor()
{
    if (QWidget* editor = delegate_->open_editor()) {
        emit delegate_->commitData(editor);
        emit delegate_->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

bool RoadGrid::EditorIsOpen() const
{
    return delegate_->open_editor() != nullptr;
}

// Removing a row moves the current cell, and the move must not come back here to drop or
// write the very row that is being removed.
void RoadGrid::DropRowKeepingPlace(int row)
{
    const QScopedValueRollback<bool> own_move(moving_, true);
    model_->DropRow(row);
}

void RoadGrid::DropUntouchedNewRows()
{
    for (int row = model_->rowCount() - 1; row >= 0 && model_->IsUntouchedNewRow(row); --row)
        DropRowKeepingPlace(row);
}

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

// What would change a read-only table: typing, F2, a double click, Insert, Ctrl+Delete,
// Down past the last row.
bool RoadGrid::IsChangeAttempt(const QEvent* event) const
{
    if (event->type() == QEvent::MouseButtonDblClick)
        return true;
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    switch (key->key()) {
    case Qt::Key_F2:
    case Qt::Key_Insert: return true;
    case Qt::Key_Delete: return modifiers == Qt::ControlModifier;
    case Qt::Key_Down: return modifiers == Qt::NoModifier && IsOnLastRow();
    default: return modifiers == Qt::NoModifier && !key->text().isEmpty() && key->text().at(0).isPrint();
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
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (key->key() == Qt::Key_Insert && modifiers == Qt::NoModifier) {
        AppendRow();
        return true;
    }
    if (key->key() == Qt::Key_Delete && modifiers == Qt::ControlModifier) {
        DeleteCurrentRow();
        return true;
    }
    if (key->key() == Qt::Key_Down && modifiers == Qt::NoModifier && IsOnLastRow()) {
        if (!model_->IsUntouchedNewRow(view_->currentIndex().row()))
            AppendRow();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

bool RoadGrid::MayClose()
{
    if (!model_)
        return true;
    CommitOpenEditor();
    DropUntouchedNewRows();
    poll_timer_.stop();
    retry_timer_.stop();
    // A lock held by another program for a moment should not cost the user a question.
    const QDeadlineTimer deadline(kBusyWaitMs);
    bool all_written = true;
    for (int row = 0; row < model_->rowCount(); ++row) {
        bool written = !model_->RowHasEdits(row) || WriteRowAndSettle(row);
        while (!written && last_write_busy_ && !deadline.hasExpired()) {
            QThread::msleep(kQuickRetryMs);
            written = WriteRowAndSettle(row);
        }
        all_written = all_written && written;
    }
    if (all_written)
        return true;
    const bool close =
        prompts_->confirm(QStringLiteral("有些修改還沒有寫入資料庫（表格中列首標有「！」的列）。\n\n"
                                         "關閉視窗會失去這些修改。仍要關閉嗎？"));
    if (!close) {
        poll_timer_.start();
        retry_timer_.start(kSlowRetryMs);
    }
    return close;
}
