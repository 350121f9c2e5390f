// Property checks of the command line's many-answer commands, in-process over real SQLite
// files: for random road tables every `batch` answer is the `route` answer for its line, its legs
// add up, and `matrix` holds the `route` totals of exactly the pairs `destinations` offers.

#include "cli_options.h"
#include "road_table_fixture.h"
#include "sqlite_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <sstream>

namespace {

struct Output {
    int status = 0;
    std::string out;
    std::string err;
};

const CliCommand& Command(const std::string& name)
{
    const auto& commands = CliCommands();
    return *std::find_if(commands.begin(), commands.end(),
                         [&name](const CliCommand& c) { return c.name == name; });
}

Output RunInProcess(const std::string& db, const std::string& name, std::vector<std::string> arguments,
                    Criterion criterion = Criterion::Length, const std::string& input = "")
{
    CliOptions options;
    options.db_path = db;
    options.command = &Command(name);
    options.arguments = std::move(arguments);
    options.criterion = criterion;
    options.json = true;
    std::istringstream in(input);
    std::ostringstream out, err;
    CliStreams streams{in, out, err};
    Output result;
    result.status = options.command->run(options, streams);
    result.out = out.str();
    result.err = err.str();
    return result;
}

QVariant Bound(const CellValue& cell)
{
    switch (cell.kind) {
    case CellValue::Kind::Integer: return QVariant::fromValue<qlonglong>(cell.integer);
    case CellValue::Kind::Real: return cell.real;
    case CellValue::Kind::Text: return QString::fromStdString(cell.text);
    default: return QVariant();
    }
}

bool WriteTable(const QString& path, const RoadTable& table)
{
    const fixture::Connection connection(path, "random-table");
    QSqlDatabase db = connection.db();
    QSqlQuery query(db);
    bool written = query.exec(
        "CREATE TABLE \"1\" (number INTEGER, roadname TEXT, road_numeral REAL, "
        "an_road_numeral REAL, vw REAL, an_vw REAL)");
    written = written && db.transaction() && query.prepare("INSERT INTO \"1\" VALUES (?, ?, ?, ?, ?, ?)");
    for (const auto& row : table.rows) {
        for (int c = 0; c < int(row.size()); ++c)
            query.bindValue(c, Bound(row[size_t(c)]));
        written = written && query.exec();
    }
    return written && db.commit();
}

// Names from a small pool (repeats happen, some need escaping), lengths 0 to 9 with switched-off links,
// speeds that give fractional times.
RoadTable RandomTable(QRandomGenerator& random)
{
    // Quotes, backslashes and control characters too: JSON must escape them and QJsonDocument read them back.
    const std::vector<std::string> pool = {"甲路", "乙路",     "丙路",     "丁路",
                                           "戊路", "引\"號路", "反\\斜路", "控\x01制路"};
    std::vector<std::string> names;
    names.reserve(kRoadCount);
    for (int r = 0; r < kRoadCount; ++r)
        names.push_back(pool[random.bounded(int(pool.size()))]);
    RoadTable table = fixture::ExampleTable(names);
    const double speeds[] = {1, 2, 3, 7, 0.5, 40};
    for (const fixture::LinkColumn& link : fixture::ShapeLinks()) {
        fixture::Set(table, link.row, link.length,
                     CellValue::FromReal(random.bounded(3) == 0 ? 0 : 1 + random.bounded(9)));
        fixture::Set(table, link.row, link.speed, CellValue::FromReal(speeds[random.bounded(6)]));
    }
    return table;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

QJsonValue Json(const std::string& text)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text));
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

// What is wrong with a route answer's legs, or "". A route that is one walk has a leg per pair of
// consecutive roads, adding up to its length and time, and the total its criterion sums; any
// other has nulls, and only the traffic-flow retry makes such a route.
QString ProblemWithLegs(const QJsonObject& answer)
{
    const QJsonArray path = answer.value("path").toArray();
    const QJsonValue legs = answer.value("legs");
    if (legs.isNull()) {
        const bool all_null = answer.value("length").isNull() && answer.value("time").isNull();
        return all_null && answer.value("criterion") == "traffic" ? "" : "null legs beside figures";
    }
    if (!legs.isArray() || legs.toArray().size() != path.size() - 1)
        return "not one leg per pair of roads";
    double length = 0, time = 0;
    for (qsizetype i = 0; i < legs.toArray().size(); ++i) {
        const QJsonObject leg = legs.toArray().at(i).toObject();
        if (leg.value("from") != path.at(i) || leg.value("to") != path.at(i + 1))
            return QString("leg %1 does not join its roads").arg(i);
        length += leg.value("length").toDouble();
        time += leg.value("time").toDouble();
    }
    if (!qFuzzyCompare(1 + length, 1 + answer.value("length").toDouble()) ||
        !qFuzzyCompare(1 + time, 1 + answer.value("time").toDouble()))
        return "legs do not add up";
    const QString criterion = answer.value("criterion").toString();
    const double total = answer.value("total").toDouble();
    if ((criterion == "length" && total != length) ||
        (criterion == "time" && !qFuzzyCompare(1 + total, 1 + time)))
        return "the total is not the sum its criterion takes";
    return "";
}

}  // namespace

class TestCliQueries : public QObject {
    Q_OBJECT
private slots:
    void batchAnswersAsRoute();
    void matrixHoldsRouteTotals();

private:
    QTemporaryDir dir_;
};

void TestCliQueries::batchAnswersAsRoute()
{
    QRandomGenerator random(12);
    for (int table_number = 0; table_number < 25; ++table_number) {
        const std::string db = dir_.filePath(QString("batch%1.db").arg(table_number)).toStdString();
        QVERIFY(WriteTable(QString::fromStdString(db), RandomTable(random)));
        const Output roads = RunInProcess(db, "roads", {});
        QCOMPARE(roads.status, 0);
        std::vector<std::string> starts, destinations = {"", "無此路"};
        for (const auto& name : Json(roads.out).toArray()) {
            starts.push_back(name.toString().toStdString());
            destinations.push_back(starts.back());
        }
        // Every start, destination and criterion, in a random order: no answer may depend on the one before.
        std::vector<std::array<std::string, 3>> queries;
        for (const std::string& start : starts)
            for (const std::string& destination : destinations)
                for (const char* criterion : {"1", "traffic", "time"})
                    queries.push_back({start, destination, criterion});
        std::shuffle(queries.begin(), queries.end(), random);
        std::string input;
        for (const auto& query : queries)
            input += query[0] + "\t" + query[1] + "\t" + query[2] + "\n";
        const Output batch = RunInProcess(db, "batch", {}, Criterion::Length, input);
        QCOMPARE(batch.status, 0);
        const std::vector<std::string> answers = Lines(batch.out);
        QCOMPARE(answers.size(), queries.size());

        for (size_t i = 0; i < queries.size(); ++i) {
            const Output route =
                RunInProcess(db, "route", {queries[i][0], queries[i][1]}, *ParseCriterion(queries[i][2]));
            if (route.status == 0) {
                QCOMPARE(answers[i] + "\n", route.out);
                QCOMPARE(ProblemWithLegs(Json(answers[i]).toObject()), QString());
                continue;
            }
            QCOMPARE(route.status, 1);
            const QJsonObject answer = Json(answers[i]).toObject();
            QCOMPARE(answer.value("message").toString().toStdString() + "\n", route.err);
            QCOMPARE(answer.value("start").toString().toStdString(), queries[i][0]);
            QCOMPARE(answer.value("destination").toString().toStdString(), queries[i][1]);
        }
    }
}

void TestCliQueries::matrixHoldsRouteTotals()
{
    QRandomGenerator random(34);
    for (int table_number = 0; table_number < 25; ++table_number) {
        const std::string db = dir_.filePath(QString("matrix%1.db").arg(table_number)).toStdString();
        QVERIFY(WriteTable(QString::fromStdString(db), RandomTable(random)));
        for (const Criterion criterion : {Criterion::Length, Criterion::Traffic, Criterion::Time}) {
            const Output matrix = RunInProcess(db, "matrix", {}, criterion);
            QCOMPARE(matrix.status, 0);
            const QJsonObject totals = Json(matrix.out).toObject().value("totals").toObject();
            const Output roads = RunInProcess(db, "roads", {});
            for (const auto& start : Json(roads.out).toArray()) {
                const std::string from = start.toString().toStdString();
                const QJsonObject row = totals.value(start.toString()).toObject();
                QStringList offered;
                for (const auto& name : Json(RunInProcess(db, "destinations", {from}).out).toArray())
                    offered << name.toString();
                offered.removeDuplicates();
                QCOMPARE(QStringList(row.keys()).size(), offered.size());
                for (const QString& to : offered) {
                    const Output route = RunInProcess(db, "route", {from, to.toStdString()}, criterion);
                    const QJsonValue expected =
                        route.status == 0 ? Json(route.out).toObject().value("total") : QJsonValue();
                    QCOMPARE(row.value(to), expected);
                }
            }
        }
    }
}

QTEST_GUILESS_MAIN(TestCliQueries)
#include "test_cli_queries.moc"
