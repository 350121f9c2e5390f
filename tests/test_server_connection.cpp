// Every wait on a server ends: a host that takes the connection and never answers, and a table
// another session keeps locked, each end the command line with a message. The bounds asserted
// are generous; what matters is that the program ends by itself.

#include "child_process.h"

#include "pg_fixture.h"

#include <QtSql>
#include <QtTest>

using namespace pg_fixture;

namespace {

// Takes every TCP connection on a free port of 127.0.0.1 and never says a word; prints the port,
// then "accepted" for each connection.
const char* const kSilentServer =
    "import socket\n"
    "s = socket.socket(); s.bind(('127.0.0.1', 0)); s.listen(8)\n"
    "print(s.getsockname()[1], flush=True)\n"
    "kept = []\n"
    "while True:\n"
    "    kept.append(s.accept()[0]); print('accepted', flush=True)\n";

constexpr int kGenerousMs = 30000;

struct Run {
    int status;
    QString err;
};

// roadfinder-cli --db `uri` roads, without a connect timeout from the environment.
Run Roads(const QString& uri)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("PGCONNECT_TIMEOUT");
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(ROADFINDER_CLI, {"--db", uri, "roads"});
    FinishOrFail(process, kGenerousMs);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
}

}  // namespace

class TestServerConnection : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY2(ServerIsUp(), "no test server: ctest starts it (pg_server_start)"); }
    void silentHostEndsInAMessage();
    void tableHeldByAnotherSessionEndsInAMessage();
};

void TestServerConnection::silentHostEndsInAMessage()
{
    QProcess silent;
    silent.start("python3", {"-c", kSilentServer});
    QVERIFY2(silent.waitForReadyRead(10000), qPrintable(silent.errorString()));
    const QString port = QString::fromUtf8(silent.readLine()).trimmed();
    const Run unanswered = Roads("postgresql://127.0.0.1:" + port + "/x");
    silent.waitForReadyRead(1000);
    const QByteArray accepted = silent.readAll();
    silent.kill();
    silent.waitForFinished();
    QVERIFY(accepted.contains("accepted"));  // the connection was taken, not refused
    QCOMPARE(unanswered.status, 1);
    QVERIFY2(unanswered.err.contains("無法連上") &&
                 unanswered.err.contains("「127.0.0.1」（連接埠 " + port) &&
                 unanswered.err.contains("伺服器沒有回應"),
             qPrintable(unanswered.err));
}

void TestServerConnection::tableHeldByAnotherSessionEndsInAMessage()
{
    const QString uri = NewDatabase("held");
    Exec("held", {"CREATE TABLE \"1\" (id int PRIMARY KEY, roadname text)"});
    {
        QSqlDatabase holder = QSqlDatabase::addDatabase("QPSQL", "holder");
        holder.setConnectOptions(QString("host=%1;port=5432;dbname=held").arg(ServerDirectory()));
        QVERIFY(holder.open());
        QVERIFY(holder.transaction());
        QVERIFY(QSqlQuery("LOCK TABLE \"1\" IN ACCESS EXCLUSIVE MODE", holder).isActive());
        const Run waited = Roads(uri);
        QVERIFY(holder.rollback());
        QCOMPARE(waited.status, 1);
        QVERIFY2(waited.err.contains("資料表「1」被另一個連線鎖住") && waited.err.contains("資料庫「held」"),
                 qPrintable(waited.err));
    }
    QSqlDatabase::removeDatabase("holder");
}

QTEST_GUILESS_MAIN(TestServerConnection)
#include "test_server_connection.moc"
