/*
 * Parses the reader's line-based output into table names, rows or a reported failure. ForEachLine
 * cuts the text into records and stops at the first one refused; for rows, AddRecordOrFail picks
 * the handling by the record's tag. Column records must come before the row records, because a
 * row's cells take their kinds from the columns gathered so far. ReportedFailure and EndsComplete
 * look at the last line alone.
 */
#include "access_reader_output.h"

#include <charconv>

namespace {

using reader_wire::Fields;

// Calls `visit` with each non-empty line's fields until it returns false.
template <typename Visit>
bool ForEachLine(std::string_view output, Visit visit)
{
    while (!output.empty()) {
        // A last line without a newline still counts: "a\nb" gives "a", then find returns npos and
        // the rest, "b", is taken whole.
        const std::size_t newline = output.find('\n');
        const std::string_view line = output.substr(0, newline);
        output.remove_prefix(newline == std::string_view::npos ? output.size() : newline + 1);
        if (!line.empty() && !visit(reader_wire::SplitLine(line)))
            return false;
    }
    return true;
}

// Trailing newlines are dropped first, so "a\nb\n\n" gives "b"; empty output gives an empty view.
std::string_view LastLine(std::string_view output)
{
    while (!output.empty() && output.back() == '\n')
        output.remove_suffix(1);
    const std::size_t newline = output.rfind('\n');
    return newline == std::string_view::npos ? output : output.substr(newline + 1);
}

CellValue::Kind CellKindOf(reader_wire::ValueKind kind)
{
    switch (kind) {
    case reader_wire::ValueKind::Integer: return CellValue::Kind::Integer;
    case reader_wire::ValueKind::Real: return CellValue::Kind::Real;
    case reader_wire::ValueKind::Text: return CellValue::Kind::Text;
    // Leaves the switch for the return below, which also catches a value outside the enumeration.
    case reader_wire::ValueKind::Other: break;
    }
    return CellValue::Kind::Other;
}

template <typename Number>
bool ParseNumberOrFail(const std::string& text, Number& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up: "12x" stops at the x and fails, as do empty text and a
    // number out of range.
    return error == std::errc() && end == text.data() + text.size();
}

// One value in its column's kind. from_chars reads numbers with a '.' as libmdb writes them,
// whatever the program's locale.
bool ToCellOrFail(std::optional<std::string>& value, CellValue::Kind kind, CellValue& cell)
{
    // A missing value is null whatever the column's kind, and so stays distinct from empty text.
    if (!value) {
        cell = CellValue::Null();
        return true;
    }
    if (kind == CellValue::Kind::Integer) {
        // Sets the kind first, then the number is parsed straight into the cell's own field.
        cell = CellValue::FromInteger(0);
        return ParseNumberOrFail(*value, cell.integer);
    }
    if (kind == CellValue::Kind::Real) {
        cell = CellValue::FromReal(0);
        return ParseNumberOrFail(*value, cell.real);
    }
    if (kind == CellValue::Kind::Text) {
        cell = CellValue::FromText(std::move(*value));
        return true;
    }
    cell = CellValue::FromOther();
    cell.text = std::move(*value);  // libmdb's rendering, for showing
    return true;
}

bool AddRowOrFail(const Fields& fields, AccessRows& rows)
{
    reader_wire::RowValues values;
    // The equal count keeps columns[i] in range below; two values under three columns refuse the
    // row.
    if (!reader_wire::ParseRowOrFail(fields, values) || values.size() != rows.columns.size())
        return false;
    std::vector<CellValue> row(values.size());
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (!ToCellOrFail(values[i], rows.columns[i].kind, row[i]))
            return false;
    }
    rows.rows.push_back(std::move(row));
    return true;
}

bool AddRecordOrFail(const Fields& fields, AccessRows& rows)
{
    const std::string_view tag = fields[0];
    if (tag == reader_wire::kRowTag)
        return AddRowOrFail(fields, rows);
    if (tag == reader_wire::kColumnTag) {
        reader_wire::ColumnRecord column;
        if (!reader_wire::ParseColumnOrFail(fields, column))
            return false;
        rows.columns.push_back({column.name, column.type_name, CellKindOf(column.kind)});
        return true;
    }
    if (tag == reader_wire::kCountTag) {
        std::int64_t count = 0;
        if (!reader_wire::ParseCountOrFail(fields, count))
            return false;
        rows.row_count = count;
        return true;
    }
    if (tag == reader_wire::kFetchedTag)
        return reader_wire::ParseFetchedOrFail(fields, rows.rows_fetched);
    // The end record adds nothing, and an unknown tag fails the whole parse.
    return reader_wire::IsEnd(fields);
}

}  // namespace

std::optional<reader_wire::ReaderFailure> ReportedFailure(std::string_view output)
{
    reader_wire::ReaderFailure failure;
    if (!reader_wire::ParseErrorOrFail(reader_wire::SplitLine(LastLine(output)), failure))
        return std::nullopt;
    return failure;
}

bool EndsComplete(std::string_view output)
{
    return reader_wire::IsEnd(reader_wire::SplitLine(LastLine(output)));
}

bool ParseTablesOrFail(std::string_view output, std::vector<std::string>& tables)
{
    return ForEachLine(output, [&](const Fields& fields) {
        if (reader_wire::IsEnd(fields))
            return true;
        // The name is parsed in place, so after a false return the list may hold an unfinished
        // last entry and should be dropped.
        tables.emplace_back();
        return reader_wire::ParseTableOrFail(fields, tables.back());
    });
}

bool ParseRowsOrFail(std::string_view output, AccessRows& rows)
{
    return ForEachLine(output, [&](const Fields& fields) { return AddRecordOrFail(fields, rows); });
}
