/*
 * Streams the road table out as CSV or JSON text, and can put that text into a file that replaces
 * the old one only when complete. WriteRoadTableOrFail gives the table reader two callbacks,
 * WriteHeader and WriteRow, which share one Writing: they gather text in it and pass it on in
 * pieces. ExportRoadTableToFileOrFail supplies a callback that writes those pieces to a QSaveFile.
 * An empty Status means success throughout, and the first problem ends the export.
 */
#include "table_export.h"

#include "csv_text.h"
#include "json_text.h"
#include "road_table_exchange.h"
#include "write_reason.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cmath>

namespace {

// Text goes out once this much has gathered.
constexpr size_t kPieceBytes = 1 << 16;

struct Writing {
    ExportFormat format;
    std::vector<std::string> columns;
    std::string text;
    std::int64_t rows = 0;
    // A reference, so the callable must outlive this struct; both stay within one call of
    // WriteRoadTableOrFail.
    const std::function<Status(std::string_view)>& write;
};

// Needs the column names WriteHeader stored, and a row count that already includes the row at
// fault.
QString RowProblem(const Writing& writing, size_t column, const std::string& because)
{
    return QStringLiteral("資料表「1」第 %1 筆資料的「%2」欄%3；沒有匯出。")
        .arg(writing.rows)
        .arg(QString::fromStdString(writing.columns[column]), QString::fromStdString(because));
}

// AppendRealText can write "inf", which is not JSON, so WriteRow turns away non-finite numbers
// before calling this.
void AppendJsonValue(std::string& out, const CellValue& value)
{
    switch (value.kind) {
    case CellValue::Kind::Null: out += "null"; return;
    case CellValue::Kind::Integer: AppendIntegerText(out, value.integer); return;
    case CellValue::Kind::Real: AppendRealText(out, value.real); return;
    case CellValue::Kind::Text:
    case CellValue::Kind::Other: break;
    }
    AppendJsonString(out, value.text);
}

Status WriteHeader(Writing& writing, const std::vector<std::string>& columns)
{
    writing.columns = columns;
    if (writing.format == ExportFormat::Json) {
        writing.text += '[';
        return std::nullopt;
    }
    for (size_t c = 0; c < columns.size(); ++c) {
        if (c > 0)
            writing.text += ',';
        AppendCsvText(writing.text, columns[c]);
    }
    writing.text += kCsvLineEnd;
    return std::nullopt;
}

Status WriteRow(Writing& writing, const std::vector<CellValue>& row)
{
    // Counted before anything can fail, so the first row is reported as row 1 and the separator
    // below can tell it from later ones.
    ++writing.rows;
    std::string& out = writing.text;
    const bool json = writing.format == ExportFormat::Json;
    // The comma goes before each later row, because the last row is not known while reading.
    if (json)
        out += writing.rows == 1 ? "\n{" : ",\n{";
    for (size_t c = 0; c < row.size(); ++c) {
        // Returning here leaves half a row in the buffer; it is never sent, because the caller
        // stops at the problem.
        if (auto because = UnwritableBecause(row[c]))
            return RowProblem(writing, c, *because);
        if (json && row[c].kind == CellValue::Kind::Real && !std::isfinite(row[c].real))
            return RowProblem(writing, c, "是無限大，JSON 無法表示");
        if (c > 0)
            out += ',';
        if (json) {
            AppendJsonString(out, writing.columns[c]);
            out += ':';
            AppendJsonValue(out, row[c]);
        } else {
            AppendCsvValue(out, row[c]);
        }
    }
    out += json ? "}" : kCsvLineEnd;
    if (out.size() < kPieceBytes)
        return std::nullopt;
    // The buffer is passed on between whole rows, so a piece can exceed kPieceBytes by part of a
    // row.
    Status written = writing.write(out);
    out.clear();
    return written;
}

QString NotWritten(const QString& path, int error, bool existed)
{
    return QStringLiteral("無法寫入檔案「%1」：%2%3。")
        .arg(path, WriteFailureReason(error), existed ? QStringLiteral("；原有的檔案保持不變") : QString());
}

}  // namespace

Status WriteRoadTableOrFail(const QString& location, ExportFormat format,
                            const std::function<Status(std::string_view)>& write)
{
    Writing writing{format, {}, {}, 0, write};
    const TableRowSink sink{
        [&writing](const std::vector<std::string>& columns) { return WriteHeader(writing, columns); },
        [&writing](const std::vector<CellValue>& row) { return WriteRow(writing, row); }};
    if (auto problem = ReadEveryRoadRowOrFail(location, sink))
        return problem;
    // Closes the bracket WriteHeader opened; a table without rows comes out as "[]".
    if (format == ExportFormat::Json)
        writing.text += writing.rows > 0 ? "\n]\n" : "]\n";
    // Sends what is left, which for CSV may be an empty piece if the last row has just filled the
    // buffer.
    return write(writing.text);
}

Status ExportRoadTableToFileOrFail(const QString& location, ExportFormat format, const QString& path)
{
    const QFileInfo target(path);
    if (target.isSymLink())
        return QStringLiteral("「%1」是符號連結，為免寫到它指向的檔案而不寫入；請指定一般檔案的路徑。")
            .arg(path);
    if (target.isDir())
        return NotWritten(path, EISDIR, false);
    // Asked before the file is opened, since the messages below say whether an old file was kept.
    const bool existed = target.exists();
    QSaveFile file(path);
    errno = 0;
    // Unbuffered, so that errno still tells the failure of the write that failed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return NotWritten(path, errno, existed);
    bool write_failed = false;
    Status problem = WriteRoadTableOrFail(location, format, [&](std::string_view text) -> Status {
        // Cleared so that an older error is not reported as the reason for this write.
        errno = 0;
        if (file.write(text.data(), qint64(text.size())) == qint64(text.size()))
            return std::nullopt;
        write_failed = true;
        return NotWritten(path, errno, existed);
    });
    if (problem) {
        file.cancelWriting();
        // After a failed write, NotWritten has already said that the old file is unchanged, so it
        // is not said twice.
        if (existed && !write_failed)
            return *problem + QStringLiteral("原有的檔案「%1」保持不變。").arg(path);
        return problem;
    }
    errno = 0;
    // The old file is replaced at this step; until then the text is in QSaveFile's temporary file.
    if (!file.commit())
        return NotWritten(path, errno, existed);
    return std::nullopt;
}
