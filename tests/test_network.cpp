// Road-name list operations, number formatting and loading the six-road network.

#include "number_format.h"
#include "road_loader.h"
#include "road_records.h"
#include "road_table_fixture.h"

#include <QtTest>

#include <cmath>
#include <limits>

using fixture::Set;

// QTest::addColumn and QFETCH store test data through Qt's meta-type system, so the vector type is
// declared to it before the tables below use it as a column.
Q_DECLARE_METATYPE(std::vector<std::string>)

namespace {

// Starts a new list in `state`, appends the names in order through AddRouteName and reads the
// result back. The caller's state keeps the list, so the return value may be ignored.
std::vector<std::string> ListFrom(WorkingState& state, const std::vector<std::string>& names)
{
    NewRoadNameList(state);
    for (const std::string& name : names)
        AddRouteName(state, name);
    return FillDestinationBox(state);
}

}  // namespace

// QtTest runs each private slot as a test, except that a slot ending in `_data` supplies the rows
// for the slot of the same name. Each test builds its own WorkingState, so they do not depend on
// their order.
class TestNetwork : public QObject {
    Q_OBJECT
private slots:
    void listOperations_data();
    void listOperations();
    void floatToStr_data();
    void floatToStr();
    void loadsStandardTable();
    void loadErrors_data();
    void loadErrors();
    void loadConversions();
    void failedLoadLeavesStateEmpty();
};

// Each row gives the list before, one operation with its name, and the list expected after. `op`
// is matched as text in listOperations, where anything other than "dest" or "route" runs the cut.
void TestNetwork::listOperations_data()
{
    QTest::addColumn<std::vector<std::string>>("before");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("name");
    QTest::addColumn<std::vector<std::string>>("after");

    using L = std::vector<std::string>;
    QTest::newRow("dest into empty head") << L{} << "dest"
                                          << "X" << L{"X"};
    QTest::newRow("dest already first") << L{"X", "Y"} << "dest"
                                        << "X" << L{"X", "Y"};
    QTest::newRow("dest equal to last") << L{"X", "Y"} << "dest"
                                        << "Y" << L{"X", "Y"};
    QTest::newRow("dest new") << L{"X", "Y"} << "dest"
                              << "Z" << L{"X", "Y", "Z"};
    QTest::newRow("dest empty on new list") << L{} << "dest"
                                            << "" << L{""};
    QTest::newRow("dest empty after X") << L{"X"} << "dest"
                                        << "" << L{"X", ""};
    // An empty last cell is a place to fill: Y goes into it and the list stays two long, whereas
    // "dest new" grows the list by one.
    QTest::newRow("dest fills empty last") << L{"X", ""} << "dest"
                                           << "Y" << L{"X", "Y"};
    // Here the two ways of adding part: a route may repeat the last name, while the same name
    // added as a destination leaves the list as it was ("dest equal to last").
    QTest::newRow("route repeats last") << L{"X", "Y"} << "route"
                                        << "Y" << L{"X", "Y", "Y"};
    QTest::newRow("route skips earlier") << L{"X", "Y"} << "route"
                                         << "X" << L{"X", "Y"};
    QTest::newRow("route into empty head") << L{} << "route"
                                           << "X" << L{"X"};
    QTest::newRow("cut after middle") << L{"X", "Y", "Z"} << "cut"
                                      << "Y" << L{"X", "Y"};
    QTest::newRow("cut after last") << L{"X", "Y", "Z"} << "cut"
                                    << "Z" << L{"X", "Y", "Z"};
    // A name that is not in the list cuts nothing, so the whole list must survive.
    QTest::newRow("cut unknown") << L{"X", "Y", "Z"} << "cut"
                                 << "Q" << L{"X", "Y", "Z"};
    QTest::newRow("cut at first of two") << L{"X", "Y", "Z", "Y"} << "cut"
                                         << "Y" << L{"X", "Y"};
}

void TestNetwork::listOperations()
{
    QFETCH(std::vector<std::string>, before);
    QFETCH(QString, op);
    QFETCH(QString, name);
    QFETCH(std::vector<std::string>, after);

    WorkingState state;
    // A list with an empty last cell cannot be built by AddRouteName alone.
    if (!before.empty() && before.back().empty()) {
        // `before` is the fetched copy, so it can be shortened here. For {"X", ""} the list is
        // built from {"X"} and the empty destination then appends the empty cell, a step the row
        // "dest empty after X" checks by itself.
        before.pop_back();
        ListFrom(state, before);
        AddDestinationName(state, "");
    } else {
        ListFrom(state, before);
    }
    const std::string n = name.toStdString();
    if (op == "dest")
        AddDestinationName(state, n);
    else if (op == "route")
        AddRouteName(state, n);
    else
        CutRouteAfter(state, n);
    QCOMPARE(FillDestinationBox(state), after);
}

void TestNetwork::floatToStr_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("text");

    QTest::newRow("whole") << 12.0 << "."
                           << "12";
    QTest::newRow("zero") << 0.0 << "."
                          << "0";
    // The text carries at most 15 significant digits; the zero before the point is not one of
    // them, so fifteen decimals follow.
    QTest::newRow("five sixths") << 5.0 / 6.0 << "."
                                 << "0.833333333333333";
    // The sum in binary is 0.30000000000000004. Rounded to 15 digits it is 0.300000000000000, and
    // the trailing zeros are dropped.
    QTest::newRow("binary fraction noise") << 0.1 + 0.2 << "."
                                           << "0.3";
    QTest::newRow("negative") << -2.5 << "."
                              << "-2.5";
    QTest::newRow("regional separator") << 2.5 << ","
                                        << "2,5";
    QTest::newRow("smallest fixed") << 0.0001 << "."
                                    << "0.0001";
    // One power of ten below the row above, the text changes to exponent form, with no padding
    // zero in the exponent.
    QTest::newRow("below 0.0001") << 0.00001 << "."
                                  << "1E-5";
    QTest::newRow("scientific with digits") << 0.000015 << "."
                                            << "1.5E-5";
    QTest::newRow("15 digits whole") << 123456789012345.0 << "."
                                     << "123456789012345";
    // One digit more than 15 before the point also brings the exponent form. The digits are
    // rounded to 1.23456789012346, so the last two, 56, become 6.
    QTest::newRow("16 digits whole") << 1234567890123456.0 << "."
                                     << "1.23456789012346E15";
    QTest::newRow("rounds up to next power") << 9.9999999999999999 << "."
                                             << "10";
    QTest::newRow("large") << 2e20 << "."
                           << "2E20";
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "."
                              << "INF";
}

void TestNetwork::floatToStr()
{
    QFETCH(double, value);
    QFETCH(QString, separator);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(FloatToStr(value, separator.toStdString())), text);
}

void TestNetwork::loadsStandardTable()
{
    RoadTable table = fixture::ExampleTable();
    // If the loader went past the sixth row, R7 would appear as a seventh entry in start_items.
    table.rows.push_back(fixture::Row(7, "R7", 1, 1, 1, 1));  // never read
    WorkingState state;
    // LoadRoadNetwork returns an error or nothing, so an empty result means success.
    QVERIFY(!LoadRoadNetwork(table, state));

    QVERIFY(state.loaded);
    QCOMPARE(state.start_items, (std::vector<std::string>{"R1", "R2", "R3", "R4", "R5", "R6"}));
    const auto& n = state.nodes;
    QCOMPARE(state.road_head, &n[0]);
    // The fixed shape, one entry per row: 1 leads to 2, 2 to 3 and 4, 3 to 5, 4 to 5 and 6, 5 to
    // 6, and 6 nowhere. Links are compared by address, so they must point into this state's own
    // nodes.
    const DList* left[] = {&n[1], &n[2], &n[4], &n[4], &n[5], nullptr};
    const DList* right[] = {nullptr, &n[3], nullptr, &n[5], nullptr, nullptr};
    // Left and right length of each row, 0 where the shape has no link. Row 2's {3, 7} means 3 to
    // row 3 and 7 to row 4.
    const int lengths[][2] = {{4, 0}, {3, 7}, {5, 0}, {2, 1}, {6, 0}, {0, 0}};
    for (int r = 0; r < kRoadCount; ++r) {
        QCOMPARE(n[r].number, r + 1);
        QCOMPARE(n[r].left, left[r]);
        QCOMPARE(n[r].right, right[r]);
        QCOMPARE(n[r].road_numeral, lengths[r][0]);
        QCOMPARE(n[r].an_road_numeral, lengths[r][1]);
        // Speeds are ten times the lengths: every present link takes 0.1.
        QCOMPARE(n[r].left_time, lengths[r][0] ? 0.1 : 0.0);
        QCOMPARE(n[r].right_time, lengths[r][1] ? 0.1 : 0.0);
    }
    // Loading fills the network but leaves the start road unchosen.
    QVERIFY(state.start_road.roadname.empty());
}

void TestNetwork::loadErrors_data()
{
    // case_id selects the change to the table in the switch of loadErrors, so a new row here needs
    // a case with the same number there.
    QTest::addColumn<int>("case_id");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("where");

    const QString conversion = "Invalid variant type conversion";
    // The place named is the first row that is missing, one past the rows present: 0 rows point to
    // row 1, and 3 rows to row 4.
    QTest::newRow("empty table") << 0 << "道路資料表至少需要 6 列資料，目前只有 0 列"
                                 << "位置：第 1 列";
    QTest::newRow("three rows") << 1 << "道路資料表至少需要 6 列資料，目前只有 3 列"
                                << "位置：第 4 列";
    QTest::newRow("missing column") << 2 << "Table1: Field 'vw' not found"
                                    << "位置：第 1 列，欄位「vw」";
    // This table has both faults, and the expected answer shows that columns are checked before
    // rows are counted.
    QTest::newRow("missing column beats short table") << 3 << "Table1: Field 'vw' not found"
                                                      << "位置：第 1 列，欄位「vw」";
    QTest::newRow("null name") << 4 << conversion << "位置：第 2 列，欄位「roadname」";
    QTest::newRow("text length") << 5 << conversion << "位置：第 4 列，欄位「road_numeral」";
    // 3000000000 is above 2147483647, the largest signed 32-bit integer, so it is refused rather
    // than wrapped.
    QTest::newRow("length beyond 32 bits") << 6 << conversion << "位置：第 2 列，欄位「an_road_numeral」";
    QTest::newRow("zero speed") << 7 << "Floating point division by zero"
                                << "位置：第 2 列，欄位「vw」";
    // Row 1 divides even when its length is 0, unlike row 3, whose speed is skipped for a zero
    // length (see loadConversions).
    QTest::newRow("zero over zero") << 8 << "Invalid floating point operation"
                                    << "位置：第 1 列，欄位「vw」";
    // Row 5 has length 6, and 6 / 1e-320 is far above the largest double, about 1.8e308, although
    // the speed itself is not zero.
    QTest::newRow("quotient overflows") << 9 << "Floating point overflow"
                                        << "位置：第 5 列，欄位「vw」";
    // 0.4 would be stored as 0, but the value before rounding decides whether row 3 is switched
    // off. It is not zero, so the speed is read and its null fails.
    QTest::newRow("row 3 fraction reads null speed") << 10 << conversion << "位置：第 3 列，欄位「vw」";
    QTest::newRow("link the shape lacks, row 1")
        << 11 << "這條道路在固定的路網中沒有這個連接，長度「an_road_numeral」必須是 0，目前是 3"
        << "位置：第 1 列，欄位「an_road_numeral」";
    QTest::newRow("link the shape lacks, row 6")
        << 12 << "這條道路在固定的路網中沒有這個連接，長度「road_numeral」必須是 0，目前是 2"
        << "位置：第 6 列，欄位「road_numeral」";
    QTest::newRow("null number") << 13 << conversion << "位置：第 1 列，欄位「number」";
}

void TestNetwork::loadErrors()
{
    QFETCH(int, case_id);
    QFETCH(QString, message);
    QFETCH(QString, where);

    RoadTable table = fixture::ExampleTable();
    switch (case_id) {
    case 0: table.rows.clear(); break;
    case 1: table.rows.resize(3); break;
    // Column 4 is "vw"; renaming the header is enough to make the field missing, though the cells
    // stay in place.
    case 2: table.columns[4] = "speed"; break;
    case 3:
        table.columns[4] = "speed";
        table.rows.resize(3);
        break;
    case 4: Set(table, 2, "roadname", CellValue::Null()); break;
    case 5: Set(table, 4, "road_numeral", CellValue::FromText("two")); break;
    case 6: Set(table, 2, "an_road_numeral", CellValue::FromInteger(3000000000LL)); break;
    case 7: Set(table, 2, "vw", CellValue::FromReal(0)); break;
    case 8:
        Set(table, 1, "road_numeral", CellValue::FromReal(0));
        Set(table, 1, "vw", CellValue::FromReal(0));
        break;
    case 9: Set(table, 5, "vw", CellValue::FromReal(1e-320)); break;
    case 10:
        Set(table, 3, "road_numeral", CellValue::FromReal(0.4));
        Set(table, 3, "vw", CellValue::Null());
        break;
    case 11: Set(table, 1, "an_road_numeral", CellValue::FromReal(3)); break;
    case 12: Set(table, 6, "road_numeral", CellValue::FromReal(2)); break;
    case 13: Set(table, 1, "number", CellValue::Null()); break;
    }
    WorkingState state;
    const std::optional<LoadError> error = LoadRoadNetwork(table, state);
    QVERIFY(error);
    QCOMPARE(QString::fromStdString(error->message), message);
    QCOMPARE(QString::fromStdString(error->where), where);
    // The full text is the message and the place on two lines, with the message first.
    QCOMPARE(QString::fromStdString(FormatLoadError(*error)), message + "\n" + where);
}

void TestNetwork::loadConversions()
{
    RoadTable table = fixture::ExampleTable();
    // Headers are matched without regard to case, so these spellings must load like the usual
    // ones.
    table.columns = {"Number", "ROADNAME", "Road_Numeral", "an_road_numeral", "VW", "An_Vw"};
    // Rows count from 1 and columns from 0: set(2, 2, ...) writes Road_Numeral in the second row.
    auto set = [&](int row, int column, CellValue v) { table.rows[row - 1][column] = std::move(v); };
    set(2, 2, CellValue::FromReal(2.5));  // stored 2 (half to even), divides as 2.5
    set(4, 2, CellValue::FromReal(3.5));  // half to even: 4
    set(4, 3, CellValue::FromText("1"));  // a numeric text converts
    set(3, 2, CellValue::FromReal(0));    // row 3 switched off: its speed is not read
    set(3, 4, CellValue::FromText("not read"));
    set(1, 0, CellValue::FromReal(7.5));    // number rounds as well
    set(5, 1, CellValue::FromInteger(42));  // a numeric name reads as its text

    WorkingState state;
    const std::optional<LoadError> error = LoadRoadNetwork(table, state);
    QVERIFY2(!error, error ? FormatLoadError(*error).c_str() : "");
    const auto& n = state.nodes;
    QCOMPARE(n[0].number, 8);
    QCOMPARE(n[1].road_numeral, 2);
    // The time uses the length before rounding: 2.5 / 30, not the stored 2 / 30.
    QCOMPARE(n[1].left_time, 2.5 / 30);
    QCOMPARE(n[3].road_numeral, 4);
    QCOMPARE(n[3].left_time, 3.5 / 20);
    QCOMPARE(n[3].an_road_numeral, 1);
    QCOMPARE(n[2].road_numeral, 0);
    QCOMPARE(n[2].left_time, 0.0);
    QCOMPARE(n[2].left, &n[4]);  // wired all the same
    QCOMPARE(n[4].roadname, std::string("42"));
}

void TestNetwork::failedLoadLeavesStateEmpty()
{
    RoadTable table = fixture::ExampleTable();
    // The first three rows are good and the fault is in row 4's second speed, so the load fails
    // after it has already read some rows.
    Set(table, 4, "an_vw", CellValue::FromReal(0));
    WorkingState state;
    QVERIFY(LoadRoadNetwork(table, state));
    QVERIFY(!state.loaded);
    QVERIFY(state.start_items.empty());  // no names from rows read before the error
    QVERIFY(!state.road_head);
}

// Runs under a QCoreApplication, with no window system needed. The .moc file included after it
// holds the meta-object code of the Q_OBJECT class declared in this .cpp.
QTEST_GUILESS_MAIN(TestNetwork)
#include "test_network.moc"
