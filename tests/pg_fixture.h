#pragma once
// The throwaway PostgreSQL server of the server tests (pg_server.sh, started by ctest): its
// databases, and statements run on them as the server's superuser.

#include <QProcess>
#include <QtSql>
#include <QtTest>

namespace pg_fixture {

inline QString ServerDirectory()
{
    return qEnvironmentVariable("ROADFINDER_PG_DIR");
}

inline bool ServerIsUp()
{
    return QFileInfo::exists(ServerDirectory() + "/.s.PGSQL.5432");
}

inline QString Uri(const QString& database, const QString& extra = QString())
{
    return QStringLiteral("postgresql:///%1?host=%2&port=5432%3").arg(database, ServerDirectory(), extra);
}

inline void Exec(const QString& database, const QStringList& statements)
{
    const QString name = QStringLiteral("admin-") + database;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setConnectOptions(QStringLiteral("host=%1;port=5432;dbname=%2").arg(ServerDirectory(), database));
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        QSqlQuery query(db);
        for (const QString& statement : statements)
            QVERIFY2(query.exec(statement), qPrintable(statement + ": " + query.lastError().text()));
    }
    QSqlDatabase::removeDatabase(name);
}

// A fresh, empty database for one test; its URI.
inline QString NewDatabase(const QString& name)
{
    Exec(QStringLiteral("postgres"), {QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name),
                                      QStringLiteral("CREATE DATABASE %1").arg(name)});
    return Uri(name);
}

// Table "1" of `database` as text, one line per row in `order`, NULL as "∅".
inline QStringList TableLines(const QString& database, const QString& order)
{
    QStringList lines;
    const QString name = QStringLiteral("lines-") + database;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setConnectOptions(QStringLiteral("host=%1;port=5432;dbname=%2").arg(ServerDirectory(), database));
        db.open();
        QSqlQuery query(QStringLiteral("SELECT * FROM \"1\" ORDER BY %1").arg(order), db);
        while (query.next()) {
            QStringList cells;
            for (int i = 0; i < query.record().count(); ++i)
                cells << (query.isNull(i) ? QStringLiteral("∅") : query.value(i).toString());
            lines << cells.join(QLatin1Char('|'));
        }
    }
    QSqlDatabase::removeDatabase(name);
    return lines;
}

// The first value `sql` gives on `database`, as text ("∅" for NULL): what the server holds,
// without Qt's conversions in between when `sql` casts to text.
inline QString Scalar(const QString& database, const QString& sql)
{
    QString value;
    const QString name = QStringLiteral("scalar-") + database;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setConnectOptions(QStringLiteral("host=%1;port=5432;dbname=%2").arg(ServerDirectory(), database));
        db.open();
        QSqlQuery query(sql, db);
        if (query.next())
            value = query.isNull(0) ? QStringLiteral("∅") : query.value(0).toString();
        else
            value = query.lastError().text();
    }
    QSqlDatabase::removeDatabase(name);
    return value;
}

// pg_server.sh halt|resume: the server stopped and started again on the same data.
inline bool Server(const QString& command)
{
    return QProcess::execute(QStringLiteral(ROADFINDER_PG_SERVER), {command, ServerDirectory()}) == 0;
}

}  // namespace pg_fixture
