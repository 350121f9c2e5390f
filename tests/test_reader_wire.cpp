// The reader's wire format: every record read back as written, and the parent's parsing of a
// whole output built from the writers.

#include "access_reader_output.h"
#include "reader_wire.h"

#include <QtTest>

using namespace reader_wire;

namespace {

// The texts a name, type or value can hold that the line format must carry through.
const std::vector<std::string> kAwkwardTexts = {"",       "中山路", "tab\there", "two\nlines", "cr\r",
                                                "back\\", "\\N",    "\\t",       " padded "};

// Checks that a writer produced exactly one line, then splits it without its newline, as a reader
// of lines would see it. The first newline must also be the last character, so a newline inside a
// value has to be escaped. qFatal ends the whole run on a violation.
Fields FieldsOf(const std::string& line)
{
    if (line.empty() || line.back() != '\n' || line.find('\n') != line.size() - 1)
        qFatal("a record must be one line: %s", line.c_str());
    return SplitLine(std::string_view(line).substr(0, line.size() - 1));
}

}  // namespace

class TestReaderWire : public QObject {
    Q_OBJECT
private slots:
    void namedRecordsRoundTrip();
    void numberRecordsRoundTrip();
    void rowsRoundTrip();
    void errorsRoundTrip();
    void malformedRecordsAreRefused();
    void wholeOutputParsesIntoRows();
};

void TestReaderWire::namedRecordsRoundTrip()
{
    for (const std::string& text : kAwkwardTexts) {
        std::string table;
        QVERIFY(ParseTableOrFail(FieldsOf(WriteTable(text)), table));
        QCOMPARE(table, text);
        for (ValueKind kind : {ValueKind::Integer, ValueKind::Real, ValueKind::Text, ValueKind::Other}) {
            ColumnRecord column;
            QVERIFY(ParseColumnOrFail(FieldsOf(WriteColumn({text, text + "type", kind})), column));
            QCOMPARE(column.name, text);
            // The suffix makes the type differ from the name, so swapping the two fields would be
            // noticed even for the empty text.
            QCOMPARE(column.type_name, text + "type");
            QCOMPARE(int(column.kind), int(kind));
        }
    }
    QVERIFY(IsEnd(FieldsOf(WriteEnd())));
}

void TestReaderWire::numberRecordsRoundTrip()
{
    for (std::int64_t number : {std::int64_t{0}, std::int64_t{6}, std::int64_t{200000}, INT64_MAX}) {
        // Both start at -1, a value not in the list, so a parser that reports success without
        // storing a number fails the comparison.
        std::int64_t count = -1, fetched = -1;
        QVERIFY(ParseCountOrFail(FieldsOf(WriteCount(number)), count));
        QVERIFY(ParseFetchedOrFail(FieldsOf(WriteFetched(number)), fetched));
        QCOMPARE(count, number);
        QCOMPARE(fetched, number);
    }
}

void TestReaderWire::rowsRoundTrip()
{
    RowValues values;
    for (const std::string& text : kAwkwardTexts)
        values.emplace_back(text);
    values.emplace_back(std::nullopt);  // NULL stays apart from the empty text and from "\N"
    // Three shapes are tried: the awkward texts with a NULL at the end, a row with no cells at
    // all, and a row holding a single NULL.
    for (const RowValues& row : {values, RowValues{}, RowValues{std::nullopt}}) {
        RowValues back;
        QVERIFY(ParseRowOrFail(FieldsOf(WriteRow(row)), back));
        QVERIFY(back == row);
    }
}

void TestReaderWire::errorsRoundTrip()
{
    for (FailureCode code : {FailureCode::File, FailureCode::Damaged, FailureCode::Encrypted,
                             FailureCode::NoTable, FailureCode::Text, FailureCode::Usage}) {
        ReaderFailure failure;
        // The message contains a tab, which separates fields, and a newline, which ends a record.
        // Both must be escaped for it to come back whole.
        QVERIFY(ParseErrorOrFail(FieldsOf(WriteError({code, "資料表「1」\t第 2 列\n無法解讀。"})), failure));
        QCOMPARE(int(failure.code), int(code));
        QCOMPARE(failure.message, std::string("資料表「1」\t第 2 列\n無法解讀。"));
    }
    // A code this side does not know still ends the read, as a damaged file.
    ReaderFailure unknown;
    // Written by hand because WriteError takes a FailureCode and so cannot produce an unknown
    // name.
    QVERIFY(ParseErrorOrFail(SplitLine("error\tnew-code\tmessage"), unknown));
    QCOMPARE(int(unknown.code), int(FailureCode::Damaged));
}

void TestReaderWire::malformedRecordsAreRefused()
{
    std::string text;
    std::int64_t number = 0;
    ColumnRecord column;
    RowValues row;
    ReaderFailure failure;
    // The table cases cover too few fields, too many, an unknown escape and another record's tag.
    QVERIFY(!ParseTableOrFail(SplitLine("table"), text));
    QVERIFY(!ParseTableOrFail(SplitLine("table\ta\tb"), text));
    QVERIFY(!ParseTableOrFail(SplitLine("table\tbad\\x"), text));
    QVERIFY(!ParseTableOrFail(SplitLine("column\ta"), text));
    // The whole field must be a number: neither trailing letters nor an empty field may pass as a
    // count.
    QVERIFY(!ParseCountOrFail(SplitLine("count\t12x"), number));
    QVERIFY(!ParseCountOrFail(SplitLine("count\t"), number));
    QVERIFY(!ParseFetchedOrFail(SplitLine("count\t12"), number));
    QVERIFY(!ParseColumnOrFail(SplitLine("column\tname\ttype"), column));
    // A backslash at the end starts an escape with nothing after it.
    QVERIFY(!ParseRowOrFail(SplitLine("row\ttrailing\\"), row));
    // Tags must match in full, so "rows" is not accepted as "row".
    QVERIFY(!ParseRowOrFail(SplitLine("rows\t1"), row));
    QVERIFY(!ParseErrorOrFail(SplitLine("error\tfile"), failure));
    QVERIFY(!IsEnd(SplitLine("end\tmore")));
}

void TestReaderWire::wholeOutputParsesIntoRows()
{
    // Built in the order count, columns, rows, fetched, end. The count and fetched records say 3
    // although only two rows follow, so the checks below show that these numbers come from their
    // records and not from counting rows.
    std::string output = WriteCount(3);
    output += WriteColumn({"number", "Long Integer", ValueKind::Integer});
    output += WriteColumn({"vw", "Double", ValueKind::Real});
    output += WriteColumn({"roadname", "Text", ValueKind::Text});
    output += WriteColumn({"made", "DateTime", ValueKind::Other});
    output += WriteRow({"1", "2.5", "中山路", "1981-12-12 00:00:00"});
    output += WriteRow({std::nullopt, std::nullopt, "", std::nullopt});
    output += WriteFetched(3);
    output += WriteEnd();

    AccessRows rows;
    // Each cell is converted by the kind of its column: "1" becomes an integer, "2.5" a real, and
    // the text and other kinds keep their text.
    QVERIFY(ParseRowsOrFail(output, rows));
    QVERIFY(EndsComplete(output));
    QVERIFY(!ReportedFailure(output));
    QCOMPARE(rows.row_count, std::optional<std::int64_t>(3));
    QCOMPARE(rows.rows_fetched, std::int64_t{3});
    QCOMPARE(rows.columns.size(), std::size_t{4});
    QCOMPARE(rows.columns[1].type_name, std::string("Double"));
    QCOMPARE(int(rows.columns[3].kind), int(CellValue::Kind::Other));
    QCOMPARE(rows.rows.size(), std::size_t{2});
    const std::vector<CellValue>& first = rows.rows[0];
    QCOMPARE(first[0].integer, std::int64_t{1});
    QCOMPARE(first[1].real, 2.5);
    QCOMPARE(first[2].text, std::string("中山路"));
    QCOMPARE(first[3].text, std::string("1981-12-12 00:00:00"));  // shown as libmdb wrote it
    // NULL stays NULL whatever the column's kind, including the numeric ones.
    for (int c : {0, 1, 3})
        QCOMPARE(int(rows.rows[1][c].kind), int(CellValue::Kind::Null));
    QCOMPARE(int(rows.rows[1][2].kind), int(CellValue::Kind::Text));  // empty text is not NULL

    // A number that does not read, a row of the wrong width, a cut-off output, the reader's error.
    const std::string columns = WriteColumn({"number", "Long Integer", ValueKind::Integer});
    // The first bad row has a fraction in an integer column, the second has two values under one
    // column.
    for (const std::string& bad : {columns + WriteRow({"1.5"}), columns + WriteRow({"1", "2"})}) {
        AccessRows ignored;
        QVERIFY(!ParseRowsOrFail(bad, ignored));
    }
    // The row itself is good; only the missing end record tells that the output was cut off.
    QVERIFY(!EndsComplete(columns + WriteRow({"1"})));
    const std::string failed = columns + WriteError({FailureCode::Text, "無法解讀。"});
    // The failure is found even after a valid column record. value() throws if none was reported,
    // so a missing failure cannot pass unnoticed.
    QCOMPARE(int(ReportedFailure(failed).value().code), int(FailureCode::Text));
}

QTEST_MAIN(TestReaderWire)
#include "test_reader_wire.moc"
