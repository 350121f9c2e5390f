#pragma once
// The road table "1" of an SQLite file as the grid's model. Rows are read in short pages,
// each statement finished before the event loop runs again, so an idle window holds no
// lock; every write is one row's checked transaction (checked_write.h).
// Qt Core + Sql only: the grid's keys, questions and messages live in the window.

#include "cell_values.h"
#include "checked_write.h"
#include "grid_table_model.h"
#include "road_database.h"

#include <QMap>
#include <QSqlDatabase>

#include <optional>
#include <vector>

class RoadTableModel : public GridTableModel {
    Q_OBJECT
public:
    // `file` is where the connection's file was when it was opened: a file deleted or
    // replaced there afterwards makes the model read-only. Empty: the file is not watched.
    RoadTableModel(QObject* parent, const QSqlDatabase& database, const FileIdentity& file = {});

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
    OutsideChange PollOutsideChanges() override;
    Status RefreshOrFail() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent = QModelIndex()) const override;
    void fetchMore(const QModelIndex& parent = QModelIndex()) override;

protected:
    // What a table on a server does differently (server_table_model.h); a file is the default.
    virtual const SqlDialect& Dialect() const { return SqliteDialect(); }
    virtual Status ReadShapeOrFail();
    virtual std::optional<QString> ReadOnlyAtOpen() const;
    // Changes whenever another connection has committed.
    virtual QVariant ReadChangeCounter() const;
    virtual RowWrite Failure(int row, const QSqlError& error);
    void SetUnwritten(int row, const QString& why);

    QSqlDatabase db_;
    TableShape shape_;
    QVector<ColumnAffinity> affinities_;

private:
    struct GridRow {
        StoredRow as_read;
        QMap<int, QVariant> edits;  // by column: what the user typed, not yet stored
        bool is_new = false;        // typed into the grid, never stored
        QString unwritten;          // why the edits are not stored yet; empty when no write failed
    };

    Result<std::vector<StoredRow>, QString> ReadPageOrFail(const StoredRow* after, int offset) const;
    std::optional<QString> FileGoneReason() const;
    RowWrite RowNotAsRead(int row);
    void StoreRowAsWritten(int row, const StoredRow& identity);
    QString Shown(const QString& what) const;
    bool SameIdentity(const StoredRow& a, const StoredRow& b) const;

    FileIdentity file_;
    std::vector<GridRow> rows_;
    bool exhausted_ = false;
    std::optional<QString> read_only_;  // decided at open
    std::optional<QString> file_gone_;  // once seen, for good
    QVariant change_counter_;
};
