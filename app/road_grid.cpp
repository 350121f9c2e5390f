#include "road_grid.h"

#include "grid_table_model.h"
#include "road_cell_delegate.h"
#include "road_database.h"
#include "small_screen.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTableView>
#include <QThread>

#include <memory>

namespace {

// Default column widths fit the titles and the values read, but one long road name must not
// push every other column out of the grid (a title is always shown whole).
constexpr int kMaxDefaultColumnWidth = 200;

}  // namespace

RoadGrid::RoadGrid(QTableView* view, const Prompts* prompts, QObject* parent)
    : QObject(parent), view_(view), prompts_(prompts), delegate_(new RoadCellDelegate(this))
{
    view_->setItemDelegate(delegate_);
    delegate_->on_editor_opened = [this](const QModelIndex& index) { OnEditorOpened(index); };
    delegate_->on_confirmed = [this](const QModelIndex& index, bool taken, const QVariant& before) {
        OnConfirmed(index, taken);
        if (taken)
            NoteTyped(index, before);
    };
    connect(qApp, &QApplication::focusChanged, this, &RoadGrid::OnFocusChanged);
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
    header_viewport_ = view_->verticalHeader()->viewport();
    header_viewport_->installEventFilter(this);
    connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &RoadGrid::OnCurrentRowChanged);
    // Not under the scroll itself: a read may add or take rows.
    connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { QTimer::singleShot(0, this, &RoadGrid::RefreshRowsComingIntoView); });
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
    const QFileInfo file(database.path);
    database_location_ = file.exists() ? file.absoluteFilePath() : database.path;
    journal_path_ = JournalPathFor(JournalFolder(), database_location_);
    OfferJournal();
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
    row_edits_.clear();
    kept_entries_.clear();
    journal_path_.clear();
    undo_.clear();  // undo belongs to the open table
    redo_.clear();
    origins_.clear();
}

void RoadGrid::Tell(const QString& message)
{
    if (quiet_)
        return;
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
    ForgetGoneRows();
}

void RoadGrid::DropUntouchedNewRows()
{
    for (int row = model_->rowCount() - 1; row >= 0 && model_->IsUntouchedNewRow(row); --row)
        DropRowKeepingPlace(row);
}

bool RoadGrid::MayClose(Leaving why)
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
    QString question = QStringLiteral("關閉視窗會失去這些修改。仍要關閉嗎？");
    if (why == Leaving::OpenAnother)
        question = QStringLiteral("開啟另一個資料庫會失去這些修改。仍要開啟嗎？");
    else if (why == Leaving::Reload)
        question = QStringLiteral("重新載入路網會失去這些修改。仍要重新載入嗎？");
    const bool close = prompts_->confirm(
        QStringLiteral("有些修改還沒有寫入資料庫（表格中列首標有「！」的列）。\n\n") + question);
    if (close) {
        GiveUpAllEdits();
        return true;
    }
    poll_timer_.start();
    retry_timer_.start(kSlowRetryMs);
    return false;
}

bool RoadGrid::WriteOrJournalQuietly()
{
    if (!model_)
        return true;
    const QScopedValueRollback<bool> quiet(quiet_, true);
    CommitOpenEditor();
    DropUntouchedNewRows();
    bool all_written = true;
    for (int row = 0; row < model_->rowCount(); ++row)
        all_written = (!model_->RowHasEdits(row) || WriteRowAndSettle(row)) && all_written;
    SaveJournal();
    return all_written && kept_entries_.empty();
}

// Focus leaving the grid for another control of the window takes the open editor's text and
// writes the row, as leaving the row does. A box or another window taking it changes nothing.
void RoadGrid::OnFocusChanged(QWidget* old, QWidget* now)
{
    if (!model_ || !old || !now || now->window() != view_->window() || view_->isAncestorOf(now) ||
        now == view_)
        return;
    if (old != view_ && !view_->isAncestorOf(old))
        return;
    QTimer::singleShot(0, this, [this] {
        if (!model_ || view_->hasFocus() || view_->isAncestorOf(QApplication::focusWidget()))
            return;
        CommitOpenEditor();
        const int row = view_->currentIndex().row();
        if (row >= 0 && row < model_->rowCount() && model_->RowHasEdits(row) &&
            !model_->IsUntouchedNewRow(row))
            WriteRowAndSettle(row);
    });
}
