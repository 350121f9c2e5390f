/*
 * Reads Access files by running the reader program as a child process and parsing what it prints.
 * ListAccessTables and ReadAccessRows both go through RunReaderOrFail, which finds and starts the
 * program, waits for it and hands back its output once that is known to be complete. ForEachLine
 * then feeds the lines to a parser; for rows, the "column" lines have to come first because they
 * fix the width and the kinds of each row after them. Either everything parses or the caller gets
 * an AccessError, not a partial result.
 */
#include "access_reader.h"

#include "mdb_reader/reader_wire.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <charconv>
#include <string_view>

namespace {

constexpr const char* kReaderName = "roadfinder-mdb-reader";

using Fields = std::vector<std::string_view>;  // one line's fields, still escaped

AccessError Error(AccessErrorKind kind, const QString& message)
{
    return AccessError{kind, message};
}

// Also used when the reader crashes, hangs or prints something unexpected, with `why` telling the
// cases apart.
AccessError Damaged(const QString& path, const QString& why)
{
    return Error(AccessErrorKind::Damaged, QStringLiteral("檔案「%1」已損壞或無法讀取：%2").arg(path, why));
}

// Codes without a kind of their own, among them any unknown one, count as Damaged.
AccessErrorKind KindOfCode(std::string_view code)
{
    if (code == reader_wire::kErrorFile)
        return AccessErrorKind::FileUnreadable;
    if (code == reader_wire::kErrorEncrypted)
        return AccessErrorKind::Encrypted;
    if (code == reader_wire::kErrorNoTable)
        return AccessErrorKind::TableMissing;
    if (code == reader_wire::kErrorText)
        return AccessErrorKind::BadText;
    return AccessErrorKind::Damaged;
}

// Calls `visit` with each non-empty line's fields until it returns false.
template <typename Visit>
bool ForEachLine(std::string_view output, Visit visit)
{
    while (!output.empty()) {
        const std::size_t newline = output.find('\n');
        const std::string_view line = output.substr(0, newline);
        // The last line may lack its newline. npos + 1 would wrap to 0, remove nothing and loop
        // forever, so that case drops the whole rest instead.
        output.remove_prefix(newline == std::string_view::npos ? output.size() : newline + 1);
        if (!line.empty() && !visit(reader_wire::SplitLine(line)))
            return false;
    }
    return true;
}

// Skips trailing newlines first, so output finishing in "end" and a newline gives "end" and not an
// empty line. Empty output gives an empty view.
std::string_view LastLine(std::string_view output)
{
    while (!output.empty() && output.back() == '\n')
        output.remove_suffix(1);
    const std::size_t newline = output.rfind('\n');
    return newline == std::string_view::npos ? output : output.substr(newline + 1);
}

// The reader's own "error" line, which it writes last when it gives up.
std::optional<AccessError> ReportedError(const QString& path, std::string_view output)
{
    const Fields fields = reader_wire::SplitLine(LastLine(output));
    if (fields.size() != 3 || fields[0] != "error")
        return std::nullopt;
    // A message that does not unescape is shown raw, since a garbled reason still tells the user
    // more than none.
    std::string message;
    if (!reader_wire::UnescapeFieldOrFail(fields[2], message))
        message = std::string(fields[2]);
    return Error(KindOfCode(fields[1]),
                 QStringLiteral("無法讀取 Access 檔案「%1」：%2").arg(path, QString::fromStdString(message)));
}

// Runs the reader to completion and returns its output; a crash, a hang, a failure or output
// without its "end" line becomes an error naming the file.
std::variant<QByteArray, AccessError> RunReaderOrFail(const QString& path, const QStringList& arguments,
                                                      const AccessReaderOptions& options)
{
    // A program named in the options wins over the search. AccessReaderProgram returns an empty
    // path when it finds nothing, which ends here as ReaderMissing.
    const QString program = options.reader_program.isEmpty() ? AccessReaderProgram() : options.reader_program;
    if (program.isEmpty() || !QFileInfo(program).isExecutable())
        return Error(
            AccessErrorKind::ReaderMissing,
            QStringLiteral("找不到讀取 Access 檔案所需的程式 %1，無法開啟「%2」。").arg(kReaderName, path));
    QProcess process;
    // libmdb can print a warning per value without end on a damaged file; nobody reads it.
    process.setStandardErrorFile(QProcess::nullDevice());
    // The arguments go to the program as a list with no shell in between, so a path or table name
    // with spaces or quotes arrives as one argument.
    process.start(program, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted())
        return Error(AccessErrorKind::ReaderMissing,
                     QStringLiteral("無法啟動讀取程式 %1（%2），無法開啟「%3」。")
                         .arg(program, process.errorString(), path));
    // QProcess collects the output while it waits, so a long result does not block the child on a
    // full pipe. After a kill the second wait lets the process end before its QProcess is
    // destroyed. The message gives seconds: 2500 ms is shown as 2.5.
    if (!process.waitForFinished(options.time_limit_ms)) {
        process.kill();
        process.waitForFinished();
        return Damaged(path, QStringLiteral("無法在 %1 秒內讀取完成（讀取程式沒有回應）。")
                                 .arg(options.time_limit_ms / 1000.0));
    }
    // Tested before anything else because a crash can cut the output anywhere and leaves no
    // meaningful exit code.
    if (process.exitStatus() == QProcess::CrashExit)
        return Damaged(path, QStringLiteral("讀取程式異常結束。"));
    QByteArray output = process.readAllStandardOutput();
    // Points into `output`, which must stay unchanged while the checks below use it.
    const std::string_view view(output.constData(), static_cast<std::size_t>(output.size()));
    // Comes before the exit code: a reader that gives up exits non-zero too, and its own message
    // says far more than the number.
    if (auto reported = ReportedError(path, view))
        return *reported;
    if (process.exitCode() != 0)
        return Damaged(path, QStringLiteral("讀取程式以代碼 %1 結束。").arg(process.exitCode()));
    // Catches output that stops short although the exit code is 0.
    if (LastLine(view) != "end")
        return Damaged(path, QStringLiteral("讀取程式的輸出不完整。"));
    return output;
}

// Borrows the bytes, so the array has to outlive the view; both callers keep it in `run` until
// parsing is done.
std::string_view ViewOf(const QByteArray& bytes)
{
    return std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Serves integers and floating-point numbers alike, as from_chars has overloads for both. Trailing
// characters, an empty field and a value out of range all fail.
template <typename Number>
bool ParseNumberOrFail(std::string_view text, Number& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// A kind word unknown here becomes Other, so its cells are kept as text instead of failing the
// read.
CellValue::Kind KindOfWord(std::string_view word)
{
    if (word == "integer")
        return CellValue::Kind::Integer;
    if (word == "real")
        return CellValue::Kind::Real;
    if (word == "text")
        return CellValue::Kind::Text;
    return CellValue::Kind::Other;
}

// One cell in its column's kind. Numbers never need unescaping, and from_chars reads them with
// a '.' as libmdb writes them, whatever the program's locale.
bool ParseCellOrFail(std::string_view field, CellValue::Kind kind, CellValue& cell)
{
    // Checked before the kind, because \N is neither a number nor a valid escape and would fail
    // below.
    if (field == reader_wire::kNullField) {
        cell = CellValue::Null();
        return true;
    }
    if (kind == CellValue::Kind::Integer) {
        // The zero sets the cell's kind and is then overwritten by the parsed number. If parsing
        // fails, so does the whole read, so the zero does not reach the caller.
        cell = CellValue::FromInteger(0);
        return ParseNumberOrFail(field, cell.integer);
    }
    if (kind == CellValue::Kind::Real) {
        cell = CellValue::FromReal(0);
        return ParseNumberOrFail(field, cell.real);
    }
    // Text and Other both keep their characters in `text`; they differ in the kind alone.
    cell = kind == CellValue::Kind::Text ? CellValue::FromText({}) : CellValue::FromOther();
    return reader_wire::UnescapeFieldOrFail(field, cell.text);
}

bool ParseRowOrFail(const Fields& fields, AccessRows& rows)
{
    // One field more than there are columns, for the tag: 3 columns need 4 fields. A row that
    // comes before its columns therefore fails as well.
    if (fields.size() != rows.columns.size() + 1)
        return false;
    // Built aside and added once every cell has parsed, so `rows` gets no half-filled row.
    std::vector<CellValue> row(rows.columns.size());
    for (std::size_t i = 0; i < row.size(); ++i)
        if (!ParseCellOrFail(fields[i + 1], rows.columns[i].kind, row[i]))
            return false;
    rows.rows.push_back(std::move(row));
    return true;
}

bool ParseLineOrFail(const Fields& fields, AccessRows& rows)
{
    // Safe to index because SplitLine returns at least one field.
    const std::string_view tag = fields[0];
    std::int64_t number = 0;
    if (tag == "row")
        return ParseRowOrFail(fields, rows);
    if (tag == "column" && fields.size() == 4) {
        // The column goes in with an empty name, which is then unescaped in place; `rows.columns`
        // must grow even for later rows to match it in width and kind.
        rows.columns.push_back({{}, std::string(fields[2]), KindOfWord(fields[3])});
        return reader_wire::UnescapeFieldOrFail(fields[1], rows.columns.back().name);
    }
    // Parsed once for both number records. `number` means something only when has_number is true,
    // which the two tests below require.
    const bool has_number = fields.size() == 2 && ParseNumberOrFail(fields[1], number);
    if (tag == "count" && has_number) {
        rows.row_count = number;
        return true;
    }
    if (tag == "fetched" && has_number) {
        rows.rows_fetched = number;
        return true;
    }
    // Accepts a bare end mark and nothing else, so an unknown tag or a known one with the wrong
    // fields makes the whole output unreadable.
    return tag == "end" && fields.size() == 1;
}

}  // namespace

QString AccessReaderProgram()
{
    // applicationDirPath needs a running application object. Without one, the search goes straight
    // to the path set at build time.
    if (QCoreApplication::instance()) {
        QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(kReaderName);
        if (QFileInfo(beside).isExecutable())
            return beside;
    }
    const QString built = QStringLiteral(ROADFINDER_MDB_READER_PATH);
    return QFileInfo(built).isExecutable() ? built : QString();
}

std::variant<std::vector<std::string>, AccessError> ListAccessTables(const QString& path,
                                                                     const AccessReaderOptions& options)
{
    auto run = RunReaderOrFail(path, {QStringLiteral("tables"), path}, options);
    if (auto* error = std::get_if<AccessError>(&run))
        return *error;
    std::vector<std::string> tables;
    // The end mark is accepted without adding a name. Any other line adds an empty entry first and
    // unescapes into it; if that line proves bad, the whole list is dropped below.
    const bool parsed = ForEachLine(ViewOf(std::get<QByteArray>(run)), [&](const Fields& fields) {
        if (fields.size() == 1 && fields[0] == "end")
            return true;
        tables.emplace_back();
        return fields.size() == 2 && fields[0] == "table" &&
               reader_wire::UnescapeFieldOrFail(fields[1], tables.back());
    });
    if (!parsed)
        return Damaged(path, QStringLiteral("讀取程式的輸出無法解讀。"));
    return tables;
}

std::variant<AccessRows, AccessError> ReadAccessRows(const QString& path, const std::string& table,
                                                     std::int64_t offset, std::int64_t limit,
                                                     const AccessReaderOptions& options)
{
    // A negative offset or limit is sent as 0. A limit of 0 still brings the columns and the row
    // count, which is enough to check that the table exists.
    const QStringList arguments{QStringLiteral("read"), path, QString::fromStdString(table),
                                QString::number(std::max<std::int64_t>(offset, 0)),
                                QString::number(std::max<std::int64_t>(limit, 0))};
    auto run = RunReaderOrFail(path, arguments, options);
    if (auto* error = std::get_if<AccessError>(&run))
        return *error;
    AccessRows rows;
    const bool parsed = ForEachLine(ViewOf(std::get<QByteArray>(run)),
                                    [&](const Fields& fields) { return ParseLineOrFail(fields, rows); });
    if (!parsed)
        return Damaged(path, QStringLiteral("讀取程式的輸出無法解讀。"));
    return rows;
}

// Compares exactly, case included, and returns the index of the first match.
std::optional<std::size_t> FindAccessTable(const std::vector<std::string>& tables, const std::string& name)
{
    for (std::size_t i = 0; i < tables.size(); ++i)
        if (tables[i] == name)
            return i;
    return std::nullopt;
}

// Keeps the column names and the cells in their order, so cell i of a row belongs to column i.
// Type names, the row count and the number fetched are left behind.
RoadTable ToRoadTable(const AccessRows& rows)
{
    RoadTable table;
    for (const AccessColumn& column : rows.columns)
        table.columns.push_back(column.name);
    table.rows = rows.rows;
    return table;
}
