#pragma once
// DBGrid1 over the road table, whatever kind of database holds it. An editable table writes
// a row's changes when the row is left, inserts rows (Insert, Down past the last row) and
// deletes them (Ctrl+Delete) after a question naming the row; its right-click menu does the
// same. A write that finds the row changed or gone asks the user, one that meets a lock retries by itself,
// and a row not yet stored is marked. A read-only table explains every attempt to change it. While nothing is
// being edited the grid follows other programs' changes to the file. Each row's edit moves through
// edit_lifecycle's states; from confirmation until written it is kept in the recovery journal.
// Undo and redo take steps back and forth through the same checked writes; copy and paste move
// cells as spreadsheets do, a pasted block checked whole and written as one step.

#include "edit_journal.h"
#include "edit_lifecycle.h"
#include "message_boxes.h"
#include "road_grid_steps.h"
#include "storage_result.h"

#include <QElapsedTimer>
#include <QMap>
#include <QObject>
#include <QPersistentModelIndex>
#include <QSet>
#include <QTimer>

#include <optional>
#include <vector>

class GridTableModel;
class QContextMenuEvent;
class QHelpEvent;
class QKeyEvent;
class QModelIndex;
class QTableView;
class RoadCellDelegate;
struct RoadDatabase;
struct RowWrite;

class RoadGrid : public QObject {
    Q_OBJECT
public:
    // `prompts` belongs to the window and outlives the grid.
    RoadGrid(QTableView* view, const Prompts* prompts, QObject* parent);
    ~RoadGrid() override;

    // Shows table "1" of `database` with its sixth row current; the reason when the table
    // cannot be read (the grid then stays empty).
    Status Open(const RoadDatabase& database);

    // What the user is about to do with the open table, as the question names it.
    enum class Leaving { CloseWindow, OpenAnother, Reload };

    // Writes what is pending before the window closes. When that fails the user decides:
    // true closes anyway, false keeps the window open.
    bool MayClose(Leaving why = Leaving::CloseWindow);

    // For a signal or the session's end: takes the open editor's text, writes what can be
    // written without any box and keeps the rest in the journal. True when nothing is left.
    bool WriteOrJournalQuietly();

    // Lets go of the table without writing anything (after MayClose): the grid is empty and
    // no longer uses the database's connection, which may then be closed.
    void Close();

    GridTableModel* Model() const { return model_; }

    // One cell of a pasted block, by its place in the grid (rows past the end are new rows).
    struct PastedCell {
        int row;
        int column;
        QString text;
    };

    // What a key asks of the grid: one map for the read-only check and for the keys' work.
    enum class KeyIntent {
        Other,
        Edit,
        Append,
        Delete,
        DownPastEnd,
        Undo,
        Redo,
        Copy,
        CopyWithTitles,
        Paste
    };

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Other programs' commits show within about a second; a poll costs one tiny query.
    static constexpr int kPollMs = 500;
    // A lock is waited out with a busy cursor this long, then retried quietly.
    static constexpr int kBusyWaitMs = 3000;
    static constexpr int kQuickRetryMs = 200;
    static constexpr int kSlowRetryMs = 3000;

    // How a delete by the grid ended; a busy file is told after a few seconds' wait.
    enum class DeleteEnd { Deleted, NotDeleted, Busy };

    // One row's edit, from its first confirmed cell until it is written or given up.
    struct RowEdit {
        QPersistentModelIndex row;
        Edit edit;
        std::vector<std::pair<QString, QVariant>> as_read;  // the row as the user saw it
        std::vector<std::pair<QString, QVariant>> typed;    // column → value, as the model took it
    };

    // road_grid.cpp: wiring, opening and closing.
    void OnCurrentRowChanged(const QModelIndex& current, const QModelIndex& previous);
    void OnFocusChanged(QWidget* old, QWidget* now);
    void CommitOpenEditor();
    bool EditorIsOpen() const;
    void DropUntouchedNewRows();
    void DropRowKeepingPlace(int row);
    void FitColumnsToContents();
    void Tell(const QString& message);

    // road_grid_edits.cpp: each row's lifecycle and the journal.
    RowEdit* FindRowEdit(int row);
    void OnEditorOpened(const QModelIndex& index);
    void OnConfirmed(const QModelIndex& index, bool taken);
    void Step(int row, EditEvent event);
    void SaveJournal();
    void ForgetGoneRows();
    bool ShowRowReason(const QHelpEvent& help);
    void GiveUpAllEdits();
    void OfferJournal();
    bool RestoreEntry(const JournalEntry& entry, QVariant& last_new_row);

    // road_grid_writes.cpp: a row's write to its end, retries, other programs' changes.
    bool WriteRowAndSettle(int row);
    bool IsBeingWritten(int row) const;
    bool SettleConflict(int row, const RowWrite& write);
    int AskAboutConflict(int row, const RowWrite& write);
    void ExportCsv();
    void ImportCsv();
    void NoteShownRows();
    void RefreshRowsComingIntoView();
    void StartRetrying(const RowWrite& write);
    void TellLater(const QString& message);
    void RetryUnwrittenRows();
    void PollOutsideChanges();

    // road_grid_keys.cpp: the keys, the menu, inserting and deleting rows.
    QString DeleteQuestion(int row) const;
    bool ExplainedReadOnly();
    void AppendRow();
    void DeleteCurrentRow();
    DeleteEnd DeleteRowAndSettle(int row, const ChangeOrigin& origin);
    bool IsOnLastRow() const;
    KeyIntent IntentOf(const QKeyEvent& key) const;
    bool IsChangeAttempt(const QEvent* event) const;
    void ShowRowMenu(const QContextMenuEvent& event, bool on_cells);  // road_grid_menu.cpp

    // road_grid_undo.cpp and road_grid_history.cpp: the undo and redo stacks.
    bool CanTravel(UndoDirection direction) const;
    void Travel(UndoDirection direction);
    bool IsTypedValueThere(const UndoEntry& entry, UndoDirection direction) const;
    void MoveTypedValue(UndoEntry entry, UndoDirection direction);
    void TakeBack(const QModelIndex& index, const QVariant& value);
    void ApplyStep(UndoEntry entry, UndoDirection direction);
    bool ApplyRowChange(const RowChange& change, const ChangeOrigin& origin);
    void InsertAgain(const QMap<int, QVariant>& values, const ChangeOrigin& origin);
    int LocateRow(const RowChange& change) const;
    void NoteTyped(const QModelIndex& index, const QVariant& before);
    RowChange StoredState(int row) const;
    void NoteWritten(int row, const RowChange& before);
    void Record(RowChange change, const ChangeOrigin& origin);
    ChangeOrigin TakeOrigin(int row);
    void ForgetSettledOrigins();
    int NewStepId() { return ++last_step_id_; }

    // road_grid_clipboard.cpp: copy and paste, and what they share with undo.
    void CopySelection(bool with_titles) const;
    void PasteClipboard();
    void SelectPasted(const std::vector<PastedCell>& cells);
    bool StageValue(const QModelIndex& index, const QVariant& value);
    void ExpectInJournal(int row, const QMap<int, QVariant>& values);
    std::optional<QString> RefusalOfCell(int row, int column, const QVariant& value) const;
    void WriteCurrentRow();
    void ShowCell(int row, int column);

    QTableView* view_;
    QObject* viewport_ = nullptr;         // kept: asking the view for it while it dies is not safe
    QObject* header_viewport_ = nullptr;  // the row headers', for the reason beside a ！
    const Prompts* prompts_;
    RoadCellDelegate* delegate_;
    GridTableModel* model_ = nullptr;
    bool moving_ = false;   // the grid itself moves the current cell
    bool working_ = false;  // a write or a box is under way: the poll waits (retries do not)
    bool quiet_ = false;    // ending on a signal or the session's end: no boxes at all
    std::vector<QPersistentModelIndex> writing_rows_;  // rows whose write (or its box) is under way
    std::vector<RowEdit> row_edits_;
    QString journal_path_;
    QString database_location_;               // the journal names the database by it
    std::vector<JournalEntry> kept_entries_;  // from an earlier run, not yet written
    QTimer poll_timer_;                       // other programs' changes
    QTimer retry_timer_;                      // rows whose write met a lock or a full disk
    QElapsedTimer busy_since_;
    bool busy_cursor_ = false;
    bool last_write_busy_ = false;  // the last write met another program's lock
    QSet<QString> told_;            // failures already told, until a write succeeds
    std::vector<UndoEntry> undo_;   // oldest first; for the open table only
    std::vector<UndoEntry> redo_;
    struct PendingOrigin {
        QPersistentModelIndex row;
        ChangeOrigin origin;
    };
    std::vector<PendingOrigin> origins_;  // rows holding an undo's, a redo's or a paste's unwritten values
    int last_step_id_ = 0;
};
