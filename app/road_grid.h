#pragma once
// DBGrid1 over the road table, whatever kind of database holds it. An editable table writes
// a row's changes when the row is left, inserts rows (Insert, Down past the last row) and
// deletes them (Ctrl+Delete) after a question naming the row; its right-click menu does the
// same. A write that finds the row changed or gone asks the user, one that meets a lock retries by itself,
// and a row not yet stored is marked. A read-only table explains every attempt to change it. While nothing is
// being edited the grid follows other programs' changes to the file.

#include "message_boxes.h"
#include "storage_result.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QTimer>

class GridTableModel;
class QContextMenuEvent;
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

    // Writes what is pending before the window closes. When that fails the user decides:
    // true closes anyway, false keeps the window open.
    bool MayClose();

    // Lets go of the table without writing anything (after MayClose): the grid is empty and
    // no longer uses the database's connection, which may then be closed.
    void Close();

    GridTableModel* Model() const { return model_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Other programs' commits show within about a second; a poll costs one tiny query.
    static constexpr int kPollMs = 500;
    // A lock is waited out with a busy cursor this long, then retried quietly.
    static constexpr int kBusyWaitMs = 3000;
    static constexpr int kQuickRetryMs = 200;
    static constexpr int kSlowRetryMs = 3000;

    // What a key asks of the grid: one map for the read-only check and for the keys' work.
    enum class KeyIntent { Other, Edit, Append, Delete, DownPastEnd };

    // road_grid.cpp: wiring, opening and closing.
    void OnCurrentRowChanged(const QModelIndex& current, const QModelIndex& previous);
    void CommitOpenEditor();
    bool EditorIsOpen() const;
    void DropUntouchedNewRows();
    void DropRowKeepingPlace(int row);
    void FitColumnsToContents();
    void Tell(const QString& message);

    // road_grid_writes.cpp: a row's write to its end, retries, other programs' changes.
    bool WriteRowAndSettle(int row);
    bool SettleConflict(int row, const RowWrite& write);
    void StartRetrying(const RowWrite& write);
    void RetryUnwrittenRows();
    void PollOutsideChanges();

    // road_grid_keys.cpp: the keys, the menu, inserting and deleting rows.
    QString DeleteQuestion(int row) const;
    bool ExplainedReadOnly();
    void ShowRowMenu(const QContextMenuEvent& event, bool on_cells);
    void AppendRow();
    void DeleteCurrentRow();
    bool IsOnLastRow() const;
    KeyIntent IntentOf(const QKeyEvent& key) const;
    bool IsChangeAttempt(const QEvent* event) const;

    QTableView* view_;
    QObject* viewport_ = nullptr;  // kept: asking the view for it while it dies is not safe
    const Prompts* prompts_;
    RoadCellDelegate* delegate_;
    GridTableModel* model_ = nullptr;
    bool moving_ = false;   // the grid itself moves the current cell
    bool working_ = false;  // a write or a box is under way: timers wait
    QTimer poll_timer_;     // other programs' changes
    QTimer retry_timer_;    // rows whose write met a lock or a full disk
    QElapsedTimer busy_since_;
    bool busy_cursor_ = false;
    bool last_write_busy_ = false;  // the last write met another program's lock
    QSet<QString> told_;            // failures already told, until a write succeeds
};
