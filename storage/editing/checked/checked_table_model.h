#pragma once
// The road table "1" as the grid's model, for any database that Qt Sql reaches: rows are read
// in short pages, each statement finished before the event loop runs again, so an idle window
// holds no lock; every write is one row's checked transaction (checked_write.h). What differs
// between kinds (the SQL dialect, the table's shape, the rights, the words of a failure) each
// kind's own model says. Qt Core + Sql only: the grid's keys, questions and messages live in
// the window.

#include "checked_write.h"
#include "database_handle.h"
#include "grid_table_model.h"
#include "grid_values.h"

#include <QMap>
#include <QSqlDatabase>
#include <QSqlError>

#include <optional>
#include <vector>

class CheckedTableModel : public GridTableModel {
    Q_OBJECT
public:
    CheckedTableModel(QObject* parent, const QSqlDatabase& database);

    // Reads the table's shape and its first page; the reason when it cannot.
    Status SelectRoadTableOrFail();

    int fieldIndex(const QString& column) const { return int(shape_.columns.indexOf(column)); }
    const StoredRow& RowAsRead(int row) const { return rows_[size_t(row)].as_read; }

    std::optional<QString> ReadOnlyReason() const override;
    bool RowHasEdits(int row) const override;
    bool HasEdits() const override;
    bool IsNewRow(int row) const override { return rows_[size_t(row)].is_new; }
    bool IsUntouchedNewRow(int row) const override;
    bool AppendNewRow() override;
    void DropRow(int row) override;
    RowWrite WriteRow(int row) override;
    RowWrite DeleteRowOrFail(int row) override;
    void AcceptStoredRow(int row, const RowWrite& write, bool keep_mine) override;
    QString ConflictLines(int row, const RowWrite& write) const override;
    QVariant StoredValue(int row, int column) const override;
    void DropEdit(int row, int column) override;
    bool IsComputedColumn(int column) const override { return shape_.generated.contains(column); }
    std::optional<QString> RefusalOf(int row, int column, const QVariant& value) const override;
    QVariant RowIdentity(int row) const override;
    int RowWithIdentity(const QVariant& identity) const override;
    void ExpectStored(int row, const QMap<int, QVariant>& values) override;
    OutsideChange PollOutsideChanges() override;
    Status RefreshOrFail() override;
    Status RefreshIfStaleOrFail() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent = QModelIndex()) const override;
    void fetchMore(const QModelIndex& parent = QModelIndex()) override;

protected:
    // What each kind of database does its own way.
    virtual const SqlDialect& Dialect() const = 0;
    // Fills shape_ and affinities_.
    virtual Status ReadShapeOrFail() = 0;
    virtual std::optional<QString> ReadOnlyAtOpen() const = 0;
    // Changes whenever another connection has committed.
    virtual QVariant ReadChangeCounter() const = 0;
    // A write that failed: the outcome and the words for it; the row is marked unwritten.
    virtual RowWrite Failure(int row, const QSqlError& error) = 0;
    // Why nothing may be written any more (the file under the model deleted or replaced).
    virtual std::optional<QString> GoneReason() const { return std::nullopt; }
    // Settings of the connection, once the shape is read.
    virtual void PrepareConnection() {}
    // The file changed in a way the change counter may not tell (overwritten in place): the
    // connection is opened again, so nothing is read from its cache of the old file. True
    // when it was.
    virtual bool ReopenIfChangedUnseen() { return false; }
    // The file as this connection's own write left it: not another program's change.
    virtual void NoteOwnWrite() {}
    void SetUnwritten(int row, const QString& why);
    // A read that failed: what the user sees first, the driver's words on a line of their own.
    static QString ReadProblem(const QSqlError& error);
    void SetGone(const QString& why) { gone_ = why; }
    bool IsGone() const { return gone_.has_value(); }

    QSqlDatabase db_;
    TableShape shape_;
    QVector<ColumnAffinity> affinities_;

private:
    struct GridRow {
        StoredRow as_read;
        QMap<int, QVariant> edits;       // by column: what the user typed, not yet stored
        bool is_new = false;             // typed into the grid, never stored
        QString unwritten;               // why the edits are not stored yet; empty when no write failed
        quint64 read_at = 0;             // the refresh it was read after: older than generation_ is stale
        QMap<int, QVariant> expected{};  // ExpectStored's values, until the row is written or settled
    };

    // Rows per read: small enough that each read is over in a moment, whatever the table's size.
    static constexpr int kPageRows = 256;

    bool IsLongValue(const QModelIndex& index) const;
    bool IsWritable(const QModelIndex& index) const;
    bool NamesAnotherRoad(const StoredRow& as_read, const StoredRow& stored) const;
    QMap<int, QVariant> RowAsShown(int row) const;
    Result<std::vector<StoredRow>, QString> ReadPageOrFail(const StoredRow* after, int offset) const;
    Result<std::vector<StoredRow>, QString> ReadFromOrFail(const StoredRow* from, int limit) const;
    Result<std::vector<StoredRow>, QString> RunReadOrFail(const QString& sql,
                                                          const QVariantList& bound) const;
    QStringList OrderColumns() const;
    QVariantList OrderValues(const StoredRow& row) const;
    Status RereadShownOrFail();
    Status RefreshEveryRowOrFail(size_t through);
    RowWrite RowNotAsRead(int row);
    bool CheckFileBeforeWrite();
    void StoreRowAsWritten(int row, const StoredRow& identity);
    bool SameIdentity(const StoredRow& a, const StoredRow& b) const;
    StoredRow AsChecked(int row) const;

    std::vector<GridRow> rows_;
    bool exhausted_ = false;
    std::optional<QString> read_only_;  // decided at open
    std::optional<QString> gone_;       // once seen, for good
    QVariant change_counter_;
    quint64 generation_ = 0;  // one more at each refresh
};
