#pragma once
// The road table "1" of an SQLite file as the grid's model: the checked model with SQLite's
// SQL, the file's rights, and the file itself watched, so that a file deleted or replaced under
// the window is never written to.

#include "checked_table_model.h"

class SqliteTableModel : public CheckedTableModel {
    Q_OBJECT
public:
    // `file` is where the connection's file was when it was opened: a file deleted or
    // replaced there afterwards makes the model read-only. Empty: the file is not watched.
    SqliteTableModel(QObject* parent, const QSqlDatabase& database, const FileIdentity& file = {});

protected:
    const SqlDialect& Dialect() const override;
    Status ReadShapeOrFail() override;
    std::optional<QString> ReadOnlyAtOpen() const override;
    QVariant ReadChangeCounter() const override;
    RowWrite Failure(int row, const QSqlError& error) override;
    std::optional<QString> GoneReason() const override;
    void PrepareConnection() override;
    bool ReopenIfChangedUnseen() override;
    void NoteOwnWrite() override;

private:
    QString Shown(const QString& what) const;

    // What stat says of the file: any write changes one of these, even one that leaves SQLite's
    // own change counter as it was (a file copied over it in place).
    struct FileStamp {
        qint64 size = -1;
        qint64 modified_ns = -1;
        qint64 changed_ns = -1;
        bool operator==(const FileStamp& other) const
        {
            return size == other.size && modified_ns == other.modified_ns && changed_ns == other.changed_ns;
        }
    };
    FileStamp StampNow() const;

    FileIdentity file_;
    FileStamp seen_;
};

// SQLite's words for the checked writes: BEGIN IMMEDIATE takes the write lock first.
const SqlDialect& SqliteDialect();
