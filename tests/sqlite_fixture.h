#pragma once
// SQLite files for the grid's tests: a connection of the test's own, and other programs
// (the sqlite3 command-line shell, a real second process) that change the file or hold
// its lock while the grid works.

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

namespace fixture {

// A connection of its own on `path`; removed when the object goes.
class Connection {
public:
    Connection(const QString& path, const QString& name, const QString& options = QString()) : name_(name)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(options);
        if (!db.open())
            qFatal("cannot open %s", qPrintable(path));
    }
    ~Connection()
    {
        {
            QSqlDatabase::database(name_, false).close();
        }
        QSqlDatabase::removeDatabase(name_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    QSqlDatabase db() const { return QSqlDatabase::database(name_, false); }
    QVariant Run(const QString& sql) const
    {
        QSqlQuery query(db());
        if (!query.exec(sql))
            qFatal("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
        return query.next() ? query.value(0) : QVariant();
    }

private:
    QString name_;
};

// Runs the `;`-separated statements on the file through a connection of the test's own; the
// last statement's first value. A statement that fails ends the test.
inline QVariant Query(const QString& path, const QString& sql)
{
    const Connection connection(path, QStringLiteral("fixture-query"));
    QSqlQuery query(connection.db());
    for (const QString& statement : sql.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (!query.exec(statement))
            qFatal("%s: %s", qPrintable(statement), qPrintable(query.lastError().text()));
    }
    return query.next() ? query.value(0) : QVariant();
}

// Runs `sql` in the sqlite3 shell, a process of its own; its output, or "error: ..." when
// it failed.
inline QString Sqlite3(const QString& path, const QString& sql)
{
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), path, sql});
    if (!shell.waitForFinished(10000) || shell.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("error: sqlite3 did not finish");
    QString out = QString::fromUtf8(shell.readAllStandardOutput()).trimmed();
    if (shell.exitCode() != 0)
        return QStringLiteral("error: ") + QString::fromUtf8(shell.readAllStandardError()).trimmed();
    return out;
}

// Every row of table "1" as "rowid|value|value..." lines in rowid order, read by sqlite3.
inline QString TableText(const QString& path, const QString& columns = QStringLiteral("*"))
{
    return Sqlite3(path, QStringLiteral("SELECT rowid, %1 FROM \"1\" ORDER BY rowid;").arg(columns));
}

// Another program inside a write transaction on the file until Release (or its end).
class LockHolder {
public:
    // `begin` is "BEGIN IMMEDIATE" (others may read, not write) or "BEGIN EXCLUSIVE".
    LockHolder(const QString& path, const QString& begin)
    {
        shell_.start(QStringLiteral("sqlite3"), {path});
        shell_.write((begin + QStringLiteral(";\nSELECT 'held';\n")).toUtf8());
        while (!shell_.readAllStandardOutput().contains("held") && shell_.waitForReadyRead(10000)) {
        }
    }
    ~LockHolder() { Release(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    void Release()
    {
        if (shell_.state() == QProcess::NotRunning)
            return;
        shell_.write("ROLLBACK;\n.quit\n");
        shell_.closeWriteChannel();
        shell_.waitForFinished(10000);
    }

private:
    QProcess shell_;
};

}  // namespace fixture
