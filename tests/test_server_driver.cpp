// A machine without Qt's PostgreSQL driver (it is only recommended by the package): opening a
// server says which package to install, before anything is sent over the network.

#include "server_connection.h"

#include <QtSql>
#include <QtTest>

class TestServerDriver : public QObject {
    Q_OBJECT

private slots:
    // Qt finds its SQL drivers only along the library paths: an empty folder hides them all.
    void initTestCase()
    {
        QVERIFY(plugins_.isValid());
        QCoreApplication::setLibraryPaths({plugins_.path()});
        QVERIFY(!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")));
    }

    void MissingDriverNamesItsPackage_data()
    {
        QTest::addColumn<QString>("uri");
        QTest::addColumn<QString>("where");
        QTest::newRow("host") << "postgresql://alice@roads.example.org:5432/traffic"
                              << "roads.example.org";
        QTest::newRow("socket") << "postgresql:///traffic?host=/var/run/postgresql"
                                << "traffic";
    }

    void MissingDriverNamesItsPackage()
    {
        QFETCH(QString, uri);
        QFETCH(QString, where);
        const auto failed = ConnectToServerOrFail(uri, QStringLiteral("no-driver"));
        QVERIFY(failed.has_value());
        QVERIFY2(failed->message.contains(QStringLiteral("請安裝套件 libqt6sql6-psql")),
                 qPrintable(failed->message));
        QVERIFY2(failed->message.contains(where), qPrintable(failed->message));
        QVERIFY(!QSqlDatabase::contains(QStringLiteral("no-driver")));
    }

private:
    QTemporaryDir plugins_;
};

QTEST_GUILESS_MAIN(TestServerDriver)
#include "test_server_driver.moc"
