#pragma once
// What the window's grid asks of a road table's model, whatever kind of database holds it.
// A read-only model answers with its reason; an editable one writes one row at a time and
// says exactly what happened when a write could not land. Qt Core only.

#include "storage_result.h"

#include <QAbstractTableModel>
#include <QMap>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <variant>

// The end of one row's write.
struct RowWrite {
    enum class Outcome {
        Written,      // stored, and the grid shows what is stored
        Busy,         // another program holds the file: nothing written, try again soon
        Changed,      // another program changed the row since it was read: `stored` holds it now
        AnotherRoad,  // the row's place now holds another road (a reused rowid or key): `stored`
        Deleted,      // another program deleted the row
        Failed,       // nothing written; `message` says why
    };
    Outcome outcome = Outcome::Written;
    QString message;              // Busy, Failed: what happened and what the user can do
    bool worth_retrying = false;  // Failed: may succeed later by itself (a full disk, a read error)
    QVector<QVariant> stored;     // Changed, AnotherRoad: the row as stored now, by column
    QVariant stored_version{};    // Changed: that row's version, where the database keeps one
};

// What polling for other programs' work found.
struct OutsideChange {
    bool rows_changed = false;         // another program committed: the rows are worth reading again
    std::optional<QString> file_gone;  // the file was deleted or replaced: said once
};

// No meta-object of its own: the window and the module that makes the models both compile this
// interface, and a signal declared here would exist once in each.
class GridTableModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Why the grid cannot change this table, or nothing when it can.
    virtual std::optional<QString> ReadOnlyReason() const = 0;

    // Rows with edits not yet stored, and new rows (never stored).
    virtual bool RowHasEdits(int) const { return false; }
    virtual bool HasEdits() const { return false; }
    virtual bool IsNewRow(int) const { return false; }
    virtual bool IsUntouchedNewRow(int) const { return false; }
    virtual bool AppendNewRow() { return false; }
    // Forgets a row without writing anything: a new row, or one deleted by another program.
    virtual void DropRow(int) {}

    // Writes the row's edits in one transaction that first checks the row still holds what
    // was read. A row without edits is Written at once.
    [[nodiscard]] virtual RowWrite WriteRow(int) { return {}; }
    // Deletes the row in one transaction under the same check.
    [[nodiscard]] virtual RowWrite DeleteRowOrFail(int) { return {}; }

    // The cell's value as last read from the database, without the user's unwritten edit (null in
    // a new row).
    virtual QVariant StoredValue(int row, int column) const { return index(row, column).data(Qt::EditRole); }
    // Forgets the user's unwritten value of one cell: it shows what is stored again.
    virtual void DropEdit(int, int) {}
    // A column whose values the database computes: read, never written.
    virtual bool IsComputedColumn(int) const { return false; }
    // Why `value` cannot be written into the cell (for a column, the message typing it would get;
    // a row past the end is a new row), or nothing when it can.
    virtual std::optional<QString> RefusalOf(int, int, const QVariant&) const { return std::nullopt; }
    // A stored row's identity as read (its rowid or key), to find it again after the grid has read
    // the table anew; null for a new row. RowWithIdentity: the loaded row with it, or -1.
    virtual QVariant RowIdentity(int) const { return QVariant(); }
    virtual int RowWithIdentity(const QVariant&) const { return -1; }
    // The row's next checked write or delete must find these values (column → value, as this window
    // last stored them) where it would look for the ones read since: a value another program stored
    // meanwhile is then a conflict, not something to write over.
    virtual void ExpectStored(int, const QMap<int, QVariant>&) {}

    // After Changed: the row now holds `stored` as read, and the user's edits stay (to be
    // written again) or go. After Deleted: the user's row becomes a new row, or goes. After
    // AnotherRoad: the other road is shown below the user's row as stored, and the user's row
    // becomes a new row (kept) or shows that road in its place (not kept).
    virtual void AcceptStoredRow(int, const RowWrite&, bool) {}
    // The columns the user edited: stored value beside the user's, one line each.
    virtual QString ConflictLines(int, const RowWrite&) const { return QString(); }

    // Polled while the grid is idle; cheap.
    virtual OutsideChange PollOutsideChanges() { return {}; }
    // After another program's change (only while no row has edits): reads again the rows the
    // view shows (SetShownRows); the other loaded rows are read again when they are shown
    // (RefreshIfStaleOrFail, as the view scrolls). A refresh costs the same with a million rows
    // loaded as with six.
    virtual Status RefreshOrFail() { return std::nullopt; }
    virtual Status RefreshIfStaleOrFail() { return std::nullopt; }
    void SetShownRows(int first, int last)
    {
        shown_first_ = first;
        shown_last_ = last;
    }

    // The row's identity for the recovery journal: its key column ("rowid" for a SQLite table
    // without one) and that key's value as read; and each edited column's title with its value
    // as it will be stored. Nothing for a model that cannot be edited.
    struct PendingRow {
        QString key_column;
        QVariant key;
        QVector<std::pair<QString, QVariant>> edits;
    };
    virtual PendingRow PendingEdits(int) const { return {}; }

    // Who hears the model's own messages: a typed value that did not fit its column and was not
    // taken, a later page that could not be read (the rows read so far stay).
    void SetTell(std::function<void(const QString&)> tell) { tell_ = std::move(tell); }

protected:
    int ShownFirst() const { return shown_first_; }
    int ShownLast() const { return shown_last_; }
    void Tell(const QString& message) const
    {
        if (tell_)
            tell_(message);
    }

private:
    std::function<void(const QString&)> tell_;
    int shown_first_ = 0;
    int shown_last_ = std::numeric_limits<int>::max();  // no view: every loaded row is shown
};
