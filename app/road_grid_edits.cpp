#include "road_grid.h"

#include "grid_table_model.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QScopedValueRollback>
#include <QTableView>
#include <QToolTip>

#include <algorithm>

namespace {

QString ColumnTitle(const QAbstractItemModel& model, int column)
{
    return model.headerData(column, Qt::Horizontal).toString();
}

// The row that still holds what the user saw when the edit was made; -1 when none does (the
// road was changed or deleted since: writing there would put the edit on another road).
int RowHoldingAsRead(GridTableModel& model, const JournalEntry& entry)
{
    while (model.canFetchMore(QModelIndex()))
        model.fetchMore(QModelIndex());
    for (int row = 0; row < model.rowCount(); ++row) {
        bool same = !entry.row_as_read.isEmpty() && !model.RowHasEdits(row) && !model.IsNewRow(row);
        for (int column = 0; same && column < int(entry.row_as_read.size()); ++column) {
            const auto& [title, value] = entry.row_as_read[column];
            const QVariant now = model.index(row, column).data(Qt::EditRole);
            same = ColumnTitle(model, column) == title && now.isNull() == value.isNull() &&
                   now.toString() == value.toString();
        }
        if (same)
            return row;
    }
    return -1;
}

}  // namespace

RoadGrid::RowEdit* RoadGrid::FindRowEdit(int row)
{
    for (RowEdit& edit : row_edits_) {
        if (edit.row.isValid() && edit.row.row() == row)
            return &edit;
    }
    return nullptr;
}

// The row as the user saw it is taken when its first editor opens, before any value of it changes.
void RoadGrid::OnEditorOpened(const QModelIndex& index)
{
    if (!model_)
        return;
    if (const RowEdit* known = FindRowEdit(index.row())) {
        const bool confirmed =
            known->edit.state != EditState::Editing && known->edit.state != EditState::Refused;
        if (confirmed || model_->RowHasEdits(index.row()))
            return;
        row_edits_.erase(row_edits_.begin() + (known - row_edits_.data()));  // nothing of it was kept
    }
    RowEdit edit{QPersistentModelIndex(model_->index(index.row(), 0)), Edit{}, {}, {}};
    if (!model_->IsNewRow(index.row()) && !model_->RowHasEdits(index.row())) {
        for (int column = 0; column < model_->columnCount(); ++column)
            edit.as_read.emplace_back(ColumnTitle(*model_, column),
                                      model_->index(index.row(), column).data(Qt::EditRole));
    }
    row_edits_.push_back(std::move(edit));
}

void RoadGrid::OnConfirmed(const QModelIndex& index, bool taken)
{
    if (!FindRowEdit(index.row()))
        OnEditorOpened(index);
    RowEdit* edit = FindRowEdit(index.row());
    if (taken) {
        const QString column = ColumnTitle(*model_, index.column());
        const QVariant value = index.data(Qt::EditRole);
        auto same = std::find_if(edit->typed.begin(), edit->typed.end(),
                                 [&column](const auto& typed) { return typed.first == column; });
        if (same != edit->typed.end())
            same->second = value;
        else
            edit->typed.emplace_back(column, value);
    }
    // A cell typed in a row that waits or conflicts confirms the row's edit again.
    if (!taken && edit->edit.state != EditState::Editing && edit->edit.state != EditState::Refused)
        return;
    Step(index.row(), taken ? EditEvent::Confirm : EditEvent::ValueRefused);
}

// Moves the row's edit; the journal follows, and an edit that is over is forgotten.
void RoadGrid::Step(int row, EditEvent event)
{
    RowEdit* edit = FindRowEdit(row);
    if (!edit)
        return;
    if (const auto next = NextEditOrRefuse(edit->edit, event))
        edit->edit = *next;
    const bool over = IsOver(edit->edit);
    if (JournalNeedOf(edit->edit) != JournalNeed::Nothing)
        SaveJournal();  // may forget other rows' edits: `edit` is found again below
    if (RowEdit* done = over ? FindRowEdit(row) : nullptr)
        row_edits_.erase(row_edits_.begin() + (done - row_edits_.data()));
}

// After rows left the grid: their edits leave the journal.
void RoadGrid::ForgetGoneRows()
{
    if (std::any_of(row_edits_.begin(), row_edits_.end(),
                    [](const RowEdit& edit) { return !edit.row.isValid(); }))
        SaveJournal();
}

// A marked row's tooltip says where its edit stands: what the model says, and what happens next.
bool RoadGrid::ShowRowReason(const QHelpEvent& help)
{
    const int row = view_->verticalHeader()->logicalIndexAt(help.pos());
    const RowEdit* edit = FindRowEdit(row);
    const EditMark mark = edit ? MarkOf(edit->edit) : EditMark{};
    if (!mark.marked)
        return false;  // the model's own tooltip, if any
    const QString said = model_->headerData(row, Qt::Vertical, Qt::ToolTipRole).toString();
    QToolTip::showText(help.globalPos(),
                       said.isEmpty() ? mark.reason : said + QLatin1Char('\n') + mark.reason,
                       view_->verticalHeader());
    return true;
}

// The journal is written whole from what is pending: each unwritten cell of each row, with the
// row as the user saw it and, where the model knows it, the row's key.
void RoadGrid::SaveJournal()
{
    if (journal_path_.isEmpty())
        return;
    Journal journal{database_location_, {}};
    journal.entries.reserve(int(kept_entries_.size()));
    for (const JournalEntry& entry : kept_entries_)
        journal.entries.push_back(entry);
    // A row gone from the grid (deleted, or a new row dropped) has nothing left to write.
    row_edits_.erase(std::remove_if(row_edits_.begin(), row_edits_.end(),
                                    [](const RowEdit& edit) { return !edit.row.isValid(); }),
                     row_edits_.end());
    const QDateTime now = QDateTime::currentDateTimeUtc();
    int new_rows = 0;
    for (RowEdit& edit : row_edits_) {
        const JournalNeed need = JournalNeedOf(edit.edit);
        if (edit.edit.state == EditState::Editing || edit.edit.state == EditState::Refused ||
            IsOver(edit.edit))
            continue;
        GridTableModel::PendingRow identity = model_->PendingEdits(edit.row.row());
        // A new row has no identity yet: its cells are kept together by a number of their own.
        if (edit.as_read.empty() && identity.key_column.isEmpty())
            identity.key = ++new_rows;
        // The model's own list, where it keeps one, is what its write will store.
        const auto typed = identity.edits.isEmpty()
                               ? QVector<std::pair<QString, QVariant>>(edit.typed.begin(), edit.typed.end())
                               : identity.edits;
        for (const auto& [column, value] : typed) {
            journal.entries.push_back(
                {identity.key_column, identity.key,
                 QVector<std::pair<QString, QVariant>>(edit.as_read.begin(), edit.as_read.end()), column,
                 value, now});
        }
        if (need == JournalNeed::Write)
            edit.edit = NextEditOrRefuse(edit.edit, EditEvent::Journaled).value_or(edit.edit);
    }
    if (const auto problem = SaveJournalOrFail(journal_path_, journal)) {
        if (!told_.contains(*problem))
            TellLater(*problem);
        told_ << *problem;
    }
}

// Closing anyway: the user has given every unwritten edit of this table up.
void RoadGrid::GiveUpAllEdits()
{
    row_edits_.clear();
    SaveJournal();
}

// Puts one kept edit back into its row as if typed there; false when its road is not there as it was.
bool RoadGrid::RestoreEntry(const JournalEntry& entry, QVariant& last_new_row)
{
    int row = -1;
    if (!entry.row_as_read.isEmpty()) {
        row = RowHoldingAsRead(*model_, entry);
    } else if (entry.key.isValid() && entry.key == last_new_row && model_->rowCount() > 0) {
        row = model_->rowCount() - 1;  // another cell of the new row restored just before
    } else if (model_->AppendNewRow()) {
        row = model_->rowCount() - 1;
        last_new_row = entry.key;
    }
    int column = 0;
    while (column < model_->columnCount() && ColumnTitle(*model_, column) != entry.column)
        ++column;
    if (row < 0 || column >= model_->columnCount())
        return false;
    const QModelIndex index = model_->index(row, column);
    OnEditorOpened(index);
    if (!model_->setData(index, entry.value, Qt::EditRole))
        return false;
    OnConfirmed(index, true);
    return true;
}

// Edits an earlier run could not write are offered back; writing them goes through the same
// checked write as any edit, so a row changed since is still a conflict the user decides.
void RoadGrid::OfferJournal()
{
    const LoadedJournal loaded = LoadJournal(journal_path_);
    if (loaded.problem)
        Tell(*loaded.problem);
    const QVector<JournalEntry>& entries = loaded.journal.entries;
    if (entries.isEmpty())
        return;
    QString lines;
    for (const JournalEntry& entry : entries)
        lines += QStringLiteral("\n%1：%2")
                     .arg(entry.column,
                          entry.value.isNull() ? QStringLiteral("（空白）") : entry.value.toString());
    const int answer =
        prompts_->offer(QStringLiteral("上次結束時，這個資料庫有 %1 項修改還沒有寫入：%2\n\n要現在寫入嗎？")
                            .arg(entries.size())
                            .arg(lines),
                        QStringLiteral("寫入"), QStringLiteral("放棄這些修改"));
    kept_entries_.assign(entries.begin(), entries.end());
    if (answer < 0)
        return;  // kept as they are for the next start
    std::vector<JournalEntry> not_restored;
    if (answer == 0) {
        QVariant last_new_row;
        for (const JournalEntry& entry : entries) {
            if (!RestoreEntry(entry, last_new_row))
                not_restored.push_back(entry);
        }
    }
    kept_entries_ = not_restored;
    SaveJournal();
    if (!not_restored.empty())
        Tell(QStringLiteral("有 %1 項修改的道路已被其他程式修改或刪除，沒有寫入；這些修改仍保留在復原記錄中，"
                            "下次開啟時會再詢問。")
                 .arg(not_restored.size()));
    for (int row = 0; row < model_->rowCount(); ++row) {
        if (model_->RowHasEdits(row))
            WriteRowAndSettle(row);
    }
}
