// Start choice, greedy route, path enumeration and the show command, over the core.

#include "destination_candidates.h"
#include "greedy_route.h"
#include "number_format.h"
#include "path_enumeration.h"
#include "road_table_fixture.h"
#include "show_command.h"

#include <QtTest>

#include <array>
#include <limits>
#include <random>

using Lengths = std::array<double, std::size(kShapeLinks)>;  // in fixture::ShapeLinks() order
using Names = std::vector<std::string>;
using Rows = std::vector<int>;
// QFETCH and addColumn carry values through QVariant, which needs each column type declared as a
// metatype. The aliases matter here: a std::array type written out in full contains a comma, which
// the macro would read as a second argument.
Q_DECLARE_METATYPE(Lengths)
Q_DECLARE_METATYPE(Names)
Q_DECLARE_METATYPE(Rows)

namespace {

// A road's name is the letter R and its 1-based row number. bestPathsAgreeWithShortestPaths turns
// a shown name back into a row by dropping that letter, so the pattern has to stay.
const Names kNames = {"R1", "R2", "R3", "R4", "R5", "R6"};

// Every link of the shape with the given length; speeds of 1 unless given.
RoadTable TableWithLengths(const Lengths& lengths, const Names& names = kNames,
                           const Lengths& speeds = {1, 1, 1, 1, 1, 1, 1})
{
    RoadTable table = fixture::ExampleTable(names);
    const auto& links = fixture::ShapeLinks();
    for (size_t k = 0; k < links.size(); ++k) {
        // A length of 0 means the link is absent, which is how the data rows below switch links
        // off. The seven lengths run row 1 left, row 2 left, row 2 right, row 3 left, row 4 left,
        // row 4 right, row 5 left.
        fixture::Set(table, links[k].row, links[k].length, CellValue::FromReal(lengths[k]));
        fixture::Set(table, links[k].row, links[k].speed, CellValue::FromReal(speeds[k]));
    }
    return table;
}

// A failed QVERIFY2 marks the test as failed but returns only from this helper, so the calling
// test function carries on to its next line.
void Load(WorkingState& state, const RoadTable& table)
{
    const std::optional<LoadError> error = LoadRoadNetwork(table, state);
    QVERIFY2(!error, error ? FormatLoadError(*error).c_str() : "");
}

// Rows count from 1 as in the table, while names is indexed from 0, hence the minus one. Rows{2,
// 4} gives R2 and R4.
Names NamesOfRows(const Rows& rows, const Names& names = kNames)
{
    Names out;
    for (int r : rows)
        out.push_back(names[r - 1]);
    return out;
}

// Makes no pick itself, so a test can show with no start picked, or with box text that differs
// from the pick, and check the message that comes back.
ShowOutcome Show(WorkingState& state, const std::string& start, const std::string& destination,
                 Criterion criterion)
{
    return ShowRoute(state, {start, destination, criterion, "."});
}

// Picks a start and a destination as the window would, then shows.
ShowOutcome PickAndShow(WorkingState& state, const std::string& start, const std::string& destination,
                        Criterion criterion)
{
    // The pick is stored in state and has to come before the show: with no start picked, ShowRoute
    // answers kNotChosenMessage even for valid names.
    ChooseStartRoad(state, start);
    ChooseDestination(state, destination);
    return Show(state, start, destination, criterion);
}

// One enumerated path and its total. Totals are compared exactly, so an expected value must be
// summed in the order the walk adds its links: 0.1 + 0.1 + 0.1 is not the double 0.3.
struct Entry {
    std::string text;
    double total;
    bool operator==(const Entry& o) const { return text == o.text && total == o.total; }
};

// Runs one of the two walks directly, without ShowRoute, so that the raw list can be checked,
// including paths that end somewhere other than the destination. The entries are copied out of
// state because the next call overwrites them.
std::vector<Entry> Enumerate(WorkingState& state, const std::string& start, const std::string& destination,
                             bool by_time)
{
    ChooseStartRoad(state, start);
    // The three lists run in parallel: index i is the same path in each. The walk is started on
    // index 0, so that entry must exist beforehand, with blank text, a zero total and no rows.
    // Assigning rather than appending also drops what an earlier enumeration left.
    state.path_list = {""};
    state.path_distance = {0.0};
    state.path_rows = {{}};
    (by_time ? VisitByTime : VisitByLength)(state, &state.start_road, destination, 0);
    std::vector<Entry> entries;
    for (size_t i = 0; i < state.path_list.size(); ++i)
        entries.push_back({state.path_list[i], state.path_distance[i]});
    return entries;
}

// Joins the names as the enumerated text does, with no separator in front of the first. The memo
// of a shown route has one more character, 從, before this text.
std::string Path(const Names& names)
{
    std::string text;
    for (const std::string& n : names)
        text += (text.empty() ? "" : kPathSeparator) + n;
    return text;
}

}  // namespace

namespace QTest {
// QCOMPARE calls this to print both lists when they differ. It frees the result with delete[], so
// the text has to come from qstrdup. Seventeen significant digits are enough to tell any two
// different doubles apart, so totals that differ only in the last bit do not print alike.
template <>
char* toString(const std::vector<Entry>& entries)
{
    QString text;
    for (const Entry& e : entries)
        text += QString::fromStdString(e.text) + " " + QString::number(e.total, 'g', 17) + "; ";
    return qstrdup(text.toUtf8().constData());
}
}  // namespace QTest

// Qt Test runs the private slots in the order declared and calls a function once for each row of
// its _data partner. Each test loads a WorkingState of its own, so no test depends on another.
class TestRouting : public QObject {
    Q_OBJECT
private slots:
    void destinationCandidates_data();
    void destinationCandidates();
    void startRoadIsACopy();
    void greedyRoute_data();
    void greedyRoute();
    void enumeration();
    void showCommand_data();
    void showCommand();
    void showKeepsBoxesOnMessage();
    void bestPathsAgreeWithShortestPaths();
};

// The candidates are in the order the walk meets them. With all links on and start 1, it goes left
// through 2, 3, 5 and 6, then returns to the alternative left at row 2 and adds 4. Row 5 is met
// again from there but is not listed twice.
void TestRouting::destinationCandidates_data()
{
    QTest::addColumn<Lengths>("lengths");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("start_node");
    QTest::addColumn<Rows>("candidates");

    const Lengths all = {1, 1, 1, 1, 1, 1, 1};
    QTest::newRow("1, all links") << all << 1 << 1 << Rows{2, 3, 5, 6, 4};
    QTest::newRow("2, all links") << all << 2 << 2 << Rows{3, 5, 6, 4};
    QTest::newRow("3, all links") << all << 3 << 3 << Rows{5, 6};
    QTest::newRow("4, met from the alternative") << all << 4 << 4 << Rows{5, 6};
    QTest::newRow("5, all links") << all << 5 << 5 << Rows{6};
    QTest::newRow("6, dead end offers itself") << all << 6 << 6 << Rows{6};
    // Here "unreachable" means that no links lead from row 1 to the start. Such a start must still
    // be found: with row 1 off, start 3 offers 5 and 6 as usual. Start 1 has become a dead end and
    // offers only itself.
    const Lengths no1 = {0, 1, 1, 1, 1, 1, 1};
    QTest::newRow("row 1 off, start 1") << no1 << 1 << 1 << Rows{1};
    QTest::newRow("row 1 off, start 3 unreachable") << no1 << 3 << 3 << Rows{5, 6};
    // With no left link at row 2 the walk goes right at once, so 4 comes before 5 and 6 instead of
    // last.
    const Lengths no2left = {1, 0, 1, 1, 1, 1, 1};
    QTest::newRow("row 2 right-only, start 1") << no2left << 1 << 1 << Rows{2, 4, 5, 6};
    QTest::newRow("row 2 right-only, start 2") << no2left << 2 << 2 << Rows{4, 5, 6};
    QTest::newRow("row 2 right-only, start 3 unreachable") << no2left << 3 << 3 << Rows{5, 6};
    const Lengths no3 = {1, 1, 1, 0, 1, 1, 1};
    QTest::newRow("row 3 off, start 3") << no3 << 3 << 3 << Rows{3};
    QTest::newRow("row 3 off, start 1") << no3 << 1 << 1 << Rows{2, 3, 4, 5, 6};
    QTest::newRow("row 3 off, start 5 via retry") << no3 << 5 << 5 << Rows{6};
    // The list holds what the walk meets, not every road that links lead to. It runs 2, 3, 5 and
    // stops, then takes the alternative 4, whose left link leads to 5 again. Row 4 also links to
    // 6, but that second alternative is not followed, so 6 is not listed.
    const Lengths no5 = {1, 1, 1, 1, 1, 1, 0};
    QTest::newRow("row 5 off, start 1") << no5 << 1 << 1 << Rows{2, 3, 5, 4};
    QTest::newRow("row 5 off, start 6 unreachable") << no5 << 6 << 6 << Rows{6};
    const Lengths no4 = {1, 1, 1, 1, 0, 0, 1};
    QTest::newRow("row 4 dead end") << no4 << 4 << 4 << Rows{4};
    const Lengths no2 = {1, 0, 0, 1, 1, 1, 1};
    QTest::newRow("row 2 dead end, start 1") << no2 << 1 << 1 << Rows{2};
    QTest::newRow("row 2 dead end, start 2") << no2 << 2 << 2 << Rows{2};
    QTest::newRow("row 2 dead end, start 5 unreachable") << no2 << 5 << 5 << Rows{6};
}

void TestRouting::destinationCandidates()
{
    QFETCH(Lengths, lengths);
    QFETCH(int, start);
    QFETCH(int, start_node);
    QFETCH(Rows, candidates);

    WorkingState state;
    Load(state, TableWithLengths(lengths));
    const Names items = ChooseStartRoad(state, kNames[start - 1]);
    QCOMPARE(items, NamesOfRows(candidates));
    // The number is the 1-based row of the chosen road, so it shows which row was picked as well
    // as what the list holds.
    QCOMPARE(state.start_road.number, start_node);
    // Choosing again rebuilds the same list from scratch.
    QCOMPARE(ChooseStartRoad(state, kNames[start - 1]), items);
}

// Two rows with one name show that names, not rows, decide what is offered. From R1 the walk meets
// rows 2, 3, 5, 6 and 4, and X is listed once. From X it starts at row 3 and passes row 5, whose
// name equals the start and is left out, so only R6 remains.
void TestRouting::startRoadIsACopy()
{
    WorkingState state;
    const Names names = {"R1", "R2", "X", "R4", "X", "R6"};  // rows 3 and 5 share a name
    Load(state, TableWithLengths({1, 1, 1, 1, 1, 1, 1}, names));

    QCOMPARE(ChooseStartRoad(state, "R1"), (Names{"R2", "X", "R6", "R4"}));
    QCOMPARE(ChooseStartRoad(state, "X"), (Names{"R6"}));  // the first X met, neither X offered
    QCOMPARE(state.start_road.number, 3);
    QVERIFY(&state.start_road != &state.nodes[2]);
    // The copy has its own address, but its links still point into state.nodes. Row 3's left link
    // leads to row 5, which is index 4.
    QCOMPARE(state.start_road.left, &state.nodes[4]);
    QCOMPARE(state.start_road.left_time, state.nodes[2].left_time);
}

// The route lists the rows walked, even when it stops short of the destination. At a fork the
// shorter link is taken, left on a tie, and the other one is kept for a single retry.
void TestRouting::greedyRoute_data()
{
    QTest::addColumn<Lengths>("lengths");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("destination");
    QTest::addColumn<Rows>("route");
    QTest::addColumn<int>("total");

    const Lengths all = {1, 1, 1, 1, 1, 1, 1};
    QTest::newRow("ties go left") << all << 1 << 6 << Rows{1, 2, 3, 5, 6} << 4;
    QTest::newRow("destination on the saved branch") << all << 1 << 4 << Rows{1, 2, 4} << 2;
    // Row 2 offers 5 to the left and 2 to the right, so the walk goes right to 4 and on to 6
    // without meeting 3. The retry takes the link to 3, and the total counts only the route kept:
    // 1 + 5 = 6.
    QTest::newRow("longer left links") << Lengths{1, 5, 2, 1, 5, 2, 1} << 1 << 3 << Rows{1, 2, 3} << 6;
    QTest::newRow("right-only node") << Lengths{1, 0, 1, 1, 1, 1, 1} << 1 << 6 << Rows{1, 2, 4, 5, 6} << 4;
    QTest::newRow("right-only destination") << Lengths{1, 0, 1, 1, 1, 1, 1} << 1 << 2 << Rows{1, 2} << 1;
    // The first walk ends at 5 because row 5 has no link. The retry through 4 ties, goes left and
    // ends at 5 too, so the route stops there with 1 + 1 + 1 = 3, although row 4 links straight to
    // 6.
    QTest::newRow("retry that dead-ends") << Lengths{1, 1, 1, 1, 1, 1, 0} << 1 << 6 << Rows{1, 2, 4, 5} << 3;
    // The walk goes 1, 2, 4, 6 by the shorter links. The retry from row 2 leads to 3, which has no
    // link here, and the route ends with 1 + 2 = 3. The link from 4 to 5 would have reached the
    // destination, but only one alternative is retried.
    QTest::newRow("second alternative not tried")
        << Lengths{1, 2, 1, 0, 2, 1, 1} << 1 << 5 << Rows{1, 2, 3} << 3;
    QTest::newRow("destination is the start") << all << 3 << 3 << Rows{3} << 0;
    QTest::newRow("from row 2, retry reaches it")
        << Lengths{1, 5, 2, 1, 5, 2, 1} << 2 << 5 << Rows{2, 3, 5} << 6;
}

void TestRouting::greedyRoute()
{
    QFETCH(Lengths, lengths);
    QFETCH(int, start);
    QFETCH(int, destination);
    QFETCH(Rows, route);
    QFETCH(int, total);

    WorkingState state;
    Load(state, TableWithLengths(lengths));
    ChooseStartRoad(state, kNames[start - 1]);
    ChooseDestination(state, "R1");  // an earlier pick leaves nothing behind
    ChooseDestination(state, kNames[destination - 1]);
    QCOMPARE(FillDestinationBox(state), NamesOfRows(route));
    QCOMPARE(state.total_distance, std::int64_t(total));
}

// Entry 0 is the leftmost path, and each fork adds its right branch as a later entry, so the index
// order is left before right. ShowRoute's tie rule rests on this order.
void TestRouting::enumeration()
{
    WorkingState state;
    Load(state, fixture::ExampleTable());
    const Names p0 = {"R1", "R2", "R3", "R5", "R6"}, p1 = {"R1", "R2", "R4", "R5", "R6"},
                p2 = {"R1", "R2", "R4", "R6"};
    QCOMPARE(Enumerate(state, "R1", "R6", false),
             (std::vector<Entry>{{Path(p0), 18}, {Path(p1), 19}, {Path(p2), 12}}));
    // A path that misses the destination stays in the list: the third entry runs on to R6 with 4 +
    // 7 + 1 = 12. Whoever picks the best entry must therefore check where it ends, since 12 ties
    // with the true path to R5.
    QCOMPARE(Enumerate(state, "R1", "R5", false), (std::vector<Entry>{{Path({"R1", "R2", "R3", "R5"}), 12},
                                                                      {Path({"R1", "R2", "R4", "R5"}), 13},
                                                                      {Path(p2), 12}}));
    QCOMPARE(Enumerate(state, "R2", "R5", false), (std::vector<Entry>{{Path({"R2", "R3", "R5"}), 8},
                                                                      {Path({"R2", "R4", "R5"}), 9},
                                                                      {Path({"R2", "R4", "R6"}), 8}}));
    // R6 has no links, so the seeded entry just receives the start's name and keeps its total of
    // 0.
    QCOMPARE(Enumerate(state, "R6", "R1", false), (std::vector<Entry>{{"R6", 0}}));
    // Every link takes 0.1 here: the time walk finds the same paths.
    const double t = 0.1;
    QCOMPARE(
        Enumerate(state, "R1", "R6", true),
        (std::vector<Entry>{{Path(p0), t + t + t + t}, {Path(p1), t + t + t + t}, {Path(p2), t + t + t}}));

    WorkingState right_only;
    RoadTable table = fixture::ExampleTable();
    // Removes row 2's left link. Entry 0 then stops at R2 with the 4 of the first link, and the
    // right branch still gets entries 1 and 2 of its own, so a missing left link does not shift
    // the indexes.
    fixture::Set(table, 2, "road_numeral", CellValue::FromReal(0));
    Load(right_only, table);
    QCOMPARE(Enumerate(right_only, "R1", "R6", false),
             (std::vector<Entry>{{Path({"R1", "R2"}), 4}, {Path(p1), 19}, {Path(p2), 12}}));
}

// The criterion is the number behind the Criterion value: 1 is length, 2 traffic and 3 time. A row
// with a memo expects a result; the others expect one of the two messages and empty boxes.
void TestRouting::showCommand_data()
{
    QTest::addColumn<RoadTable>("table");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<int>("criterion");
    QTest::addColumn<QString>("memo");  // empty: a message instead
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("message");

    const RoadTable example = fixture::ExampleTable();
    const QString notChosen = kNotChosenMessage, noRoute = kNoRouteMessage;
    QTest::newRow("length to R6") << example << "R1"
                                  << "R6" << 1 << "從R1－＞R2－＞R4－＞R6"
                                  << "12"
                                  << "";
    // The path to R6 also totals 12, the same as the one expected here, so this row fails if the
    // last road of a path is not compared with the destination.
    QTest::newRow("length to R5, not the R6 path") << example << "R1"
                                                   << "R5" << 1 << "從R1－＞R2－＞R3－＞R5"
                                                   << "12"
                                                   << "";
    QTest::newRow("start is the destination") << example << "R3"
                                              << "R3" << 1 << "從R3"
                                              << "0"
                                              << "";
    QTest::newRow("typed destination on no path") << example << "R1"
                                                  << "R9" << 1 << ""
                                                  << "" << noRoute;
    // Links run one way, from a row to the rows it names, so R4 cannot lead back to R2.
    QTest::newRow("destination behind the start") << example << "R4"
                                                  << "R2" << 3 << ""
                                                  << "" << noRoute;
    // Traffic follows the greedy route, not the shortest path. At R2 it takes 3 rather than 7 and
    // ends with 4 + 3 + 5 + 6 = 18, where the length criterion finds 12.
    QTest::newRow("traffic, greedy route") << example << "R1"
                                           << "R6" << 2 << "從R1－＞R2－＞R3－＞R5－＞R6"
                                           << "18"
                                           << "";
    QTest::newRow("traffic, typed destination") << example << "R1"
                                                << "R4" << 2 << "從R1－＞R2－＞R4"
                                                << "11"
                                                << "";
    QTest::newRow("traffic, retry dead-ends") << TableWithLengths({1, 1, 1, 1, 1, 1, 0}) << "R1"
                                              << "R6" << 2 << ""
                                              << "" << noRoute;
    // Each link costs length divided by speed. The expected path takes 4/8 + 7/7 + 1/2 = 2,
    // against 5.5 for the path through R3 and R5 and 4 for the one through R4 and R5.
    QTest::newRow("time, quickest") << TableWithLengths({4, 3, 7, 5, 2, 1, 6}, kNames, {8, 6, 7, 2, 4, 2, 3})
                                    << "R1"
                                    << "R6" << 3 << "從R1－＞R2－＞R4－＞R6"
                                    << "2"
                                    << "";
    // The first entry takes 0.1 + 0.9 + 0.9 = 1.9 and the second 0.1 three times, so a later entry
    // must be able to replace an earlier one. The binary sum lies slightly above 0.3, yet the box
    // has to read 0.3.
    QTest::newRow("time, later smaller total wins")
        << TableWithLengths({1, 9, 1, 9, 1, 1, 1}, kNames, {10, 10, 10, 10, 10, 10, 10}) << "R1"
        << "R5" << 3 << "從R1－＞R2－＞R4－＞R5"
        << "0.3"
        << "";
    // Both ways to R5 total 12: 4 + 3 + 5 and 4 + 7 + 1. The left one has the lower index and is
    // kept, so only a strictly smaller total may replace the best so far.
    QTest::newRow("tie: lower index wins") << TableWithLengths({4, 3, 7, 5, 1, 1, 6}) << "R1"
                                           << "R5" << 1 << "從R1－＞R2－＞R3－＞R5"
                                           << "12"
                                           << "";
    QTest::newRow("no 9999 ceiling") << TableWithLengths({10000, 3, 7, 5, 2, 1, 6}) << "R1"
                                     << "R6" << 1 << "從R1－＞R2－＞R4－＞R6"
                                     << "10008"
                                     << "";
    const Names shared = {"R1", "R2", "R3", "R4", "信義路", "信義路五段"};
    // The path to row 6 totals 12, less than the 13 of both paths to row 5, and row 6's name
    // begins with the destination's. Comparing whole names keeps it out; a substring match would
    // choose it.
    QTest::newRow("name inside another name") << TableWithLengths({4, 3, 7, 6, 2, 1, 6}, shared) << "R1"
                                              << "信義路" << 1 << "從R1－＞R2－＞R3－＞信義路"
                                              << "13"
                                              << "";
    QTest::newRow("empty destination") << example << "R1"
                                       << "" << 1 << ""
                                       << "" << notChosen;
    QTest::newRow("start typed over the pick") << example << "R2"
                                               << "R6" << 1 << ""
                                               << "" << notChosen;
}

void TestRouting::showCommand()
{
    QFETCH(RoadTable, table);
    QFETCH(QString, start);
    QFETCH(QString, destination);
    QFETCH(int, criterion);
    QFETCH(QString, memo);
    QFETCH(QString, edit);
    QFETCH(QString, message);

    WorkingState state;
    Load(state, table);
    // The last case picks R1 and then shows with the start box reading R2.
    const bool typed_over = QByteArray(QTest::currentDataTag()) == "start typed over the pick";
    // Only the start is picked. The destination reaches ShowRoute as text, as when it is typed,
    // and that is enough for a result under each criterion.
    ChooseStartRoad(state, typed_over ? "R1" : start.toStdString());
    const ShowOutcome outcome =
        Show(state, start.toStdString(), destination.toStdString(), Criterion(criterion));
    QCOMPARE(QString::fromStdString(outcome.memo), memo);
    QCOMPARE(QString::fromStdString(outcome.edit), edit);
    QCOMPARE(QString::fromStdString(outcome.message), message);
    const auto expected = !memo.isEmpty()              ? ShowOutcome::Kind::Result
                          : message == kNoRouteMessage ? ShowOutcome::Kind::NoRoute
                                                       : ShowOutcome::Kind::Message;
    QCOMPARE(int(outcome.kind), int(expected));
    // The lists are working space for one show and must be empty afterwards, whether it ended in a
    // route or a message.
    QVERIFY(state.path_list.empty() && state.path_distance.empty());
    // The rows to draw spell the same path as the text.
    std::string drawn;
    // The route rows index state.nodes from 0, unlike the 1-based row numbers in the tables above.
    // With a message both sides are empty, so this also checks that no rows are left to draw.
    for (int row : outcome.route_rows)
        drawn += (drawn.empty() ? "" : kPathSeparator) + state.nodes[row].roadname;
    QCOMPARE(QString::fromStdString(drawn), memo.mid(1));
}

void TestRouting::showKeepsBoxesOnMessage()
{
    WorkingState state;
    // Not loaded: nothing can have been picked.
    QCOMPARE(Show(state, "請選擇起始道路", "R1", Criterion::Length).message, std::string(kNotChosenMessage));
    Load(state, fixture::ExampleTable());
    QCOMPARE(Show(state, "R1", "R6", Criterion::Length).message, std::string(kNotChosenMessage));
    // With no criterion chosen the outcome is Unchanged, a kind apart from both messages, even
    // though start and destination are valid.
    QCOMPARE(int(PickAndShow(state, "R1", "R6", Criterion::None).kind), int(ShowOutcome::Kind::Unchanged));
    // Showing again after a result gives the same result.
    const ShowOutcome first = PickAndShow(state, "R1", "R6", Criterion::Time);
    // Shows without picking again, so the first show must leave the picked start usable in state.
    const ShowOutcome again = Show(state, "R1", "R6", Criterion::Time);
    QCOMPARE(again.memo, first.memo);
    QCOMPARE(again.edit, std::string("0.3"));
}

// Over random tables, the shown best paths are true shortest paths and their shown
// totals are the sums of their links.
void TestRouting::bestPathsAgreeWithShortestPaths()
{
    // The fixed seed makes a failing round repeatable with the same standard library. The lengths
    // drawn include 0, so about one link in ten is missing; speeds start at 1 so that the division
    // in weight has no zero divisor.
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> length(0, 9);
    std::uniform_int_distribution<int> speed(1, 100);
    // The links in the order of Lengths, as 0-based rows: link 2, for example, is row 2's right
    // link, from 1 to 3.
    const int from[7] = {0, 1, 1, 2, 3, 3, 4}, to[7] = {1, 2, 3, 4, 4, 5, 5};

    for (int round = 0; round < 200; ++round) {
        Lengths lengths, speeds;
        for (int k = 0; k < 7; ++k) {
            lengths[k] = length(random);
            speeds[k] = speed(random);
        }
        WorkingState state;
        Load(state, TableWithLengths(lengths, kNames, speeds));
        for (int by_time = 0; by_time < 2; ++by_time) {
            auto weight = [&](int k) { return by_time ? lengths[k] / speeds[k] : lengths[k]; };
            for (int s = 0; s < 6; ++s) {
                // Shortest distances over the DAG, links in row order.
                std::array<double, 6> best;
                best.fill(std::numeric_limits<double>::infinity());
                best[s] = 0;
                // One pass is enough because every link into a row comes before the links that
                // leave it. By the time link 6 leaves row 4, links 3 and 4 have settled best[4].
                // Reordering the link arrays could break this.
                for (int k = 0; k < 7; ++k) {
                    if (lengths[k] != 0 && best[from[k]] + weight(k) < best[to[k]])
                        best[to[k]] = best[from[k]] + weight(k);
                }
                for (int d = 0; d < 6; ++d) {
                    const ShowOutcome shown = PickAndShow(state, kNames[s], kNames[d],
                                                          by_time ? Criterion::Time : Criterion::Length);
                    // No route may be reported exactly when no links lead from s to d. Where s
                    // equals d the distance is 0, and a path of one road is expected.
                    if (std::isinf(best[d])) {
                        QCOMPARE(int(shown.kind), int(ShowOutcome::Kind::NoRoute));
                        continue;
                    }
                    // The box holds text, so the expected distance is formatted the same way
                    // before comparing.
                    QCOMPARE(shown.edit, FloatToStr(best[d]));
                    // Walk the shown path's names and add up its links.
                    QString path = QString::fromStdString(shown.memo).mid(1);
                    const QStringList roads = path.split(QString::fromUtf8(kPathSeparator));
                    double sum = 0;
                    for (int i = 1; i < roads.size(); ++i) {
                        const int a = roads[i - 1].mid(1).toInt() - 1, b = roads[i].mid(1).toInt() - 1;
                        int k = 0;
                        // Finds the link that joins two neighbouring roads of the path. Reaching 7
                        // means the shape has no such link, and the check after the loop also
                        // rejects a link whose length is 0 in this round.
                        while (k < 7 && !(from[k] == a && to[k] == b))
                            ++k;
                        QVERIFY(k < 7 && lengths[k] != 0);
                        sum += weight(k);
                    }
                    QCOMPARE(int(shown.route_rows.size()), roads.size());
                    for (int i = 0; i < roads.size(); ++i)
                        QCOMPARE(QString::fromStdString(kNames[shown.route_rows[i]]), roads[i]);
                    QCOMPARE(roads.front(), QString::fromStdString(kNames[s]));
                    QCOMPARE(roads.back(), QString::fromStdString(kNames[d]));
                    // QCOMPARE allows doubles a small relative difference, so rounding in the
                    // added times does not matter here.
                    QCOMPARE(sum, best[d]);
                }
            }
        }
    }
}

// Starts the tests with a QCoreApplication, so they run without a display.
QTEST_GUILESS_MAIN(TestRouting)
#include "test_routing.moc"
