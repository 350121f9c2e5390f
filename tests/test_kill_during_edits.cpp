// Grid edits survive the program being killed while it writes: edit_writer writes edits the
// way the grid does, is killed with SIGKILL at several points, and the file must be intact
// and hold every edit that was reported as written.

#include "sqlite_fixture.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <iterator>
#include <optional>
#include <utility>

namespace {

using CellKey = std::pair<qlonglong, QString>;  // rowid, column
using Cells = QMap<CellKey, QString>;

struct Edit {
    CellKey cell;
    QString value;
};

// What the writer said before it died: every edit it reported as written, and the edit it
// had begun but not reported, which may or may not have reached the file.
struct WriterReport {
    QVector<Edit> written;
    std::optional<Edit> in_flight;
    QString malformed;  // a line that does not follow the protocol
};

void ReadReportLines(QProcess& writer, WriterReport& report)
{
    while (writer.canReadLine()) {
        const QString line = QString::fromUtf8(writer.readLine()).chopped(1);
        const QStringList parts = line.split(QLatin1Char('\t'));
        bool ok = false;
        const qlonglong rowid = parts.value(1).toLongLong(&ok);
        if (parts.size() != 4 || !ok) {
            report.malformed = line;
            continue;
        }
        const Edit edit{{rowid, parts[2]}, parts[3]};
        if (parts[0] == QLatin1String("try")) {
            report.in_flight = edit;
        } else if (parts[0] == QLatin1String("ok") && report.in_flight &&
                   report.in_flight->cell == edit.cell && report.in_flight->value == edit.value) {
            report.written << edit;
            report.in_flight.reset();
        } else {
            report.malformed = line;
        }
    }
}

QString CellText(const QVariant& value)
{
    return value.isNull() ? QStringLiteral("NULL") : value.toString();
}

// Opens the file through a connection of the test's own; `integrity` gets what SQLite's
// check says (opening rolls back a transaction the killed writer left behind).
std::optional<QString> ReadFile(const QString& path, QString& integrity, Cells& cells)
{
    const fixture::Connection connection(path, QStringLiteral("check"));
    QSqlQuery query(connection.db());
    if (!query.exec(QStringLiteral("PRAGMA integrity_check")))
        return query.lastError().text();
    QStringList lines;
    while (query.next())
        lines << query.value(0).toString();
    integrity = lines.join(QLatin1Char('\n'));
    if (!query.exec(QStringLiteral("SELECT rowid, * FROM \"1\" ORDER BY rowid")))
        return query.lastError().text();
    const QSqlRecord record = query.record();
    while (query.next()) {
        for (int i = 1; i < record.count(); ++i)
            cells[{query.value(0).toLongLong(), record.fieldName(i)}] = CellText(query.value(i));
    }
    return std::nullopt;
}

}  // namespace

class TestKillDuringEdits : public QObject {
    Q_OBJECT

private slots:
    void killedWriterLosesNoEdit();
};

// One file, killed again and again: each restart also proves the file still opens and
// takes writes after the previous kill.
void TestKillDuringEdits::killedWriterLosesNoEdit()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("db2.mdb"));
    QVERIFY(QFile::copy(QStringLiteral(ROADFINDER_SAMPLE_DB), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);

    QString integrity;
    Cells expected;
    QVERIFY(!ReadFile(path, integrity, expected));
    QCOMPARE(integrity, QStringLiteral("ok"));

    // Reported writes to wait for before each kill: at once (while opening), after the first
    // few, and after some hundreds. Where in a write the kill lands is left to chance.
    const int kill_after[] = {0, 1, 3, 25, 80, 300, 200, 120};
    for (int cycle = 0; cycle < int(std::size(kill_after)); ++cycle) {
        QProcess writer;
        writer.setProcessChannelMode(QProcess::SeparateChannels);
        writer.start(QStringLiteral(EDIT_WRITER),
                     {path, QString::number(1000000LL * (cycle + 1)), QStringLiteral("1000000")});
        QVERIFY2(writer.waitForStarted(), qPrintable(writer.errorString()));

        WriterReport report;
        const QDeadlineTimer deadline(30000);
        while (report.written.size() < kill_after[cycle] && !deadline.hasExpired() &&
               writer.state() == QProcess::Running) {
            if (!writer.canReadLine())
                writer.waitForReadyRead(100);
            ReadReportLines(writer, report);
        }
        writer.kill();
        QVERIFY(writer.waitForFinished(10000));
        ReadReportLines(writer, report);  // lines already in the pipe were reported too

        const QString context =
            QStringLiteral("cycle %1, killed after %2 reported writes; writer's stderr: \"%3\"")
                .arg(cycle)
                .arg(report.written.size())
                .arg(QString::fromLocal8Bit(writer.readAllStandardError()));
        QVERIFY2(writer.exitStatus() == QProcess::CrashExit, qPrintable(context));  // killed, not ended
        QVERIFY2(report.malformed.isEmpty(), qPrintable(report.malformed));
        QVERIFY2(report.written.size() >= kill_after[cycle], qPrintable(context));

        for (const Edit& edit : report.written)
            expected[edit.cell] = edit.value;
        Cells found;
        const std::optional<QString> unreadable = ReadFile(path, integrity, found);
        QVERIFY2(!unreadable, qPrintable(unreadable.value_or(QString()) + QLatin1Char('\n') + context));
        QVERIFY2(integrity == QLatin1String("ok"), qPrintable(context + QLatin1Char('\n') + integrity));
        // The edit begun last may have committed before the kill: then it is the file's value.
        if (report.in_flight && found.value(report.in_flight->cell) == report.in_flight->value)
            expected[report.in_flight->cell] = report.in_flight->value;
        QCOMPARE(found.keys(), expected.keys());
        for (auto cell = expected.cbegin(); cell != expected.cend(); ++cell) {
            const QString lost = QStringLiteral("rowid %1, %2: the file has %3, expected %4 (%5)")
                                     .arg(cell.key().first)
                                     .arg(cell.key().second, found.value(cell.key()), cell.value(), context);
            QVERIFY2(found.value(cell.key()) == cell.value(), qPrintable(lost));
        }
    }
}

QTEST_GUILESS_MAIN(TestKillDuringEdits)

#include "test_kill_during_edits.moc"
