// Fuzzes what stands between libmdb and the program: the reader's checks of an Access file's
// first page, and the line format both sides speak. The first byte picks which:
//   'h' the rest is a file the reader is asked to open (its header is checked);
//   anything else: the rest is the reader's output as the program reads it.
// Every record that parses must write back to the same record, and every field unescape.

#include "access_reader_output.h"
#include "file_header.h"
#include "reader_wire.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

namespace {

namespace wire = reader_wire;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// Where the header's input is written; removed when the fuzzer ends.
QTemporaryDir& WorkDir()
{
    static QTemporaryDir dir(QDir::temp().filePath(QStringLiteral("roadfinder-fuzz-reader-XXXXXX")));
    return dir;
}

// The line without its newline, as the parent splits it.
wire::Fields FieldsOf(const std::string& written)
{
    Check(!written.empty() && written.back() == '\n');
    return wire::SplitLine(std::string_view(written).substr(0, written.size() - 1));
}

void CheckFieldRoundTrip(std::string_view field)
{
    std::string value;
    if (!wire::UnescapeFieldOrFail(field, value))
        return;
    std::string again;
    Check(wire::UnescapeFieldOrFail(wire::EscapeField(value), again) && again == value);
}

// Each record kind that parses from `fields` writes back to a line that parses to the same.
void CheckRecordRoundTrip(const wire::Fields& fields)
{
    for (const std::string_view field : fields)
        CheckFieldRoundTrip(field);
    std::string name;
    if (wire::ParseTableOrFail(fields, name)) {
        std::string again;
        Check(wire::ParseTableOrFail(FieldsOf(wire::WriteTable(name)), again) && again == name);
    }
    wire::RowValues values;
    if (wire::ParseRowOrFail(fields, values)) {
        wire::RowValues again;
        Check(wire::ParseRowOrFail(FieldsOf(wire::WriteRow(values)), again) && again == values);
    }
    wire::ColumnRecord column;
    if (wire::ParseColumnOrFail(fields, column)) {
        wire::ColumnRecord again;
        Check(wire::ParseColumnOrFail(FieldsOf(wire::WriteColumn(column)), again) &&
              again.name == column.name && again.type_name == column.type_name && again.kind == column.kind);
    }
    std::int64_t count = 0;
    if (wire::ParseCountOrFail(fields, count)) {
        std::int64_t again = -1;
        Check(wire::ParseCountOrFail(FieldsOf(wire::WriteCount(count)), again) && again == count);
    }
    wire::ReaderFailure failure;
    if (wire::ParseErrorOrFail(fields, failure)) {
        wire::ReaderFailure again;
        Check(wire::ParseErrorOrFail(FieldsOf(wire::WriteError(failure)), again) &&
              again.code == failure.code && again.message == failure.message);
    }
}

void FuzzOutput(std::string_view output)
{
    for (std::string_view rest = output; !rest.empty();) {
        const std::size_t newline = rest.find('\n');
        CheckRecordRoundTrip(wire::SplitLine(rest.substr(0, newline)));
        rest.remove_prefix(newline == std::string_view::npos ? rest.size() : newline + 1);
    }
    std::vector<std::string> tables;
    (void)ParseTablesOrFail(output, tables);
    AccessRows rows;
    (void)ParseRowsOrFail(output, rows);
    if (ReportedFailure(output))
        Check(!EndsComplete(output));
}

void FuzzHeader(std::string_view file)
{
    const std::string path = WorkDir().filePath(QStringLiteral("input.mdb")).toStdString();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(file.data(), static_cast<std::streamsize>(file.size()));
        Check(bool(out));
    }
    const auto header = ReadAccessHeaderOrFail(path);
    if (const auto* failure = std::get_if<wire::ReaderFailure>(&header))
        Check(!failure->message.empty());
    else
        Check(std::get<AccessHeader>(header).page_size > 0);
    std::remove(path.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] == 'h')
        FuzzHeader(rest);
    else
        FuzzOutput(rest);
    return 0;
}
