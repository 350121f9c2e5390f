#pragma once
// The grid's model over table "1" on a PostgreSQL server: the file model's paged reads and
// checked one-row writes, with the server's SQL, the server's rights, other users' commits
// announced by the table's trigger (LISTEN/NOTIFY, no polling of the server), and a lost
// connection reopened before the next write while unwritten edits stay marked.

#include "checked_table_model.h"

#include <QElapsedTimer>

#include <atomic>
#include <memory>

class ServerTableModel : public CheckedTableModel {
    Q_OBJECT
public:
    // `uri` names the server in messages; `database` is its open QPSQL connection.
    ServerTableModel(QObject* parent, const QSqlDatabase& database, const QString& uri);

    RowWrite WriteRow(int row) override;
    RowWrite DeleteRowOrFail(int row) override;
    Status RefreshOrFail() override;
    OutsideChange PollOutsideChanges() override;

protected:
    const SqlDialect& Dialect() const override;
    Status ReadShapeOrFail() override;
    std::optional<QString> ReadOnlyAtOpen() const override;
    QVariant ReadChangeCounter() const override;
    RowWrite Failure(int row, const QSqlError& error) override;

private:
    [[nodiscard]] bool ReconnectedOrFine();
    void Listen();
    RowWrite ConnectionLost(int row);
    std::optional<QString> EmptyColumnMessage(int row) const;

    // Whether the server answers, asked on a thread of its own: the window's thread opens the
    // connection again only once it does, so a host that does not answer never stalls it.
    enum class Answer { Asking, Yes, No };
    [[nodiscard]] bool ServerAnswersNow();

    QString uri_;
    bool connection_lost_ = false;
    std::shared_ptr<std::atomic<Answer>> answer_;  // the last question's answer; none asked yet
    QElapsedTimer last_attempt_;                   // to reopen the connection
    bool last_attempt_slow_ = false;               // it ran into the connect timeout
    qint64 notifications_ = 0;                     // commits announced by the table's trigger
    QVector<int> needs_value_;                     // columns NOT NULL without a default
};

const SqlDialect& PostgresDialect();
