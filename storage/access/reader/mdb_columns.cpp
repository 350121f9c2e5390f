/*
 * Reads one table through libmdb and writes it as reader_wire lines: the row count, the columns,
 * the rows asked for, the number fetched and the end mark. WriteScanOrFail drives it:
 * BindColumnsOrFail gives each column a buffer that libmdb refills on every fetch, then
 * WriteRowOrFail combines the null flags of the raw row with the text in those buffers. The first
 * failure stops the scan and goes back to the caller, so lines already written are then left
 * without their end mark.
 */
#include "mdb_columns.h"

#include "jet3_text.h"
#include "reader_wire.h"

#include <algorithm>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace {

using reader_wire::FailureCode;
using Kind = reader_wire::ValueKind;

// Memo text can be long; libmdb cuts every value at the bind size, so tables with Memo
// columns get room for any Memo typed in Access (65,535 characters of UTF-8).
constexpr std::size_t kMemoBindSize = std::size_t{256} * 1024;

// Decides how the other side parses a value: Integer and Real must arrive as plain numbers, Text
// and Other as escaped text. Boolean and DateTime fall to Other and so travel as libmdb renders
// them.
Kind KindOf(int col_type)
{
    switch (col_type) {
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT: return Kind::Integer;
    case MDB_FLOAT:
    case MDB_DOUBLE:
    case MDB_MONEY:
    case MDB_NUMERIC: return Kind::Real;
    case MDB_TEXT:
    case MDB_MEMO: return Kind::Text;
    default: return Kind::Other;
    }
}

// One column's landing place for the whole scan. libmdb writes into `buffer` and `length` on each
// fetch, so a cell has to be copied out before the next one; `column` belongs to the table
// definition.
struct BoundColumn {
    MdbColumn* column = nullptr;
    std::string name;  // decoded
    Kind kind = Kind::Other;
    std::vector<char> buffer;
    int length = 0;
};

// g_ptr_array_index checks no bounds, so `i` must be below num_cols.
MdbColumn* ColumnAt(MdbTableDef* table, unsigned int i)
{
    return static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
}

// `bound` stays where it is: libmdb keeps pointers to its buffers and lengths.
ReaderStatus BindColumnsOrFail(const TableScan& scan, std::vector<BoundColumn>& bound)
{
    MdbHandle* mdb = scan.table->entry->mdb;
    // The bind size has to be final before the buffers below are allocated from it, or libmdb
    // could write past their ends. 65,535 characters at up to three UTF-8 bytes each are 196,605
    // bytes, which fits the 262,144 set here.
    for (unsigned int i = 0; i < scan.table->num_cols; ++i)
        if (ColumnAt(scan.table, i)->col_type == MDB_MEMO && mdb->bind_size < kMemoBindSize)
            mdb_set_bind_size(mdb, kMemoBindSize);  // only after the catalog: smaller is unsafe there
    // Sized once, before any address is handed to libmdb: growing the vector later would move the
    // `length` fields it points to.
    bound.resize(scan.table->num_cols);
    for (unsigned int i = 0; i < scan.table->num_cols; ++i) {
        BoundColumn& column = bound[i];
        column.column = ColumnAt(scan.table, i);
        column.kind = KindOf(column.column->col_type);
        column.buffer.assign(mdb->bind_size, '\0');
        auto name = scan.jet3_charset.empty() ? std::optional<std::string>(column.column->name)
                                              : DecodeJet3TextOrFail(column.column->name, scan.jet3_charset);
        // The name itself cannot be shown, so the message gives the column's position, counted
        // from 1.
        if (!name)
            return ReaderFailure{FailureCode::Text, "資料表「" + scan.name + "」第 " + std::to_string(i + 1) +
                                                        " 欄的名稱含有無法以字碼頁 " + scan.jet3_charset +
                                                        " 解讀的位元組。"};
        column.name = *name;
        // libmdb numbers columns from 1, hence i + 1.
        mdb_bind_column(scan.table, static_cast<int>(i) + 1, column.buffer.data(), &column.length);
    }
    return std::nullopt;
}

// libmdb hands out NULL as an empty string; the row's null mask tells them apart. Booleans keep
// their value in that mask, so they are never NULL.
std::optional<std::vector<bool>> NullFlagsOfCurrentRow(MdbTableDef* table)
{
    int start = 0;
    size_t size = 0;
    // After a fetch cur_row is already one past the row delivered, so that row is cur_row - 1;
    // zero means nothing has been fetched.
    if (table->cur_row == 0 ||
        mdb_find_row(table->entry->mdb, static_cast<int>(table->cur_row - 1), &start, &size) != 0)
        return std::nullopt;
    // mdb_crack_row fills one field per column of the definition; the row's own count may differ.
    std::vector<MdbField> fields(table->num_cols);
    // The low 13 bits of `start` are the row's offset in its page and the higher ones are flags:
    // 0x4123 gives 0x0123.
    const int count = mdb_crack_row(table, start & 0x1fff, size, fields.data());
    if (count < 0)
        return std::nullopt;
    // Starts with every column NULL, so one the stored row has no field for stays NULL. With 5
    // columns defined and a row of 3 fields numbered 0 to 2, columns 3 and 4 are NULL.
    std::vector<bool> nulls(table->num_cols, true);  // columns added after the row was written
    for (int i = 0; i < std::min(count, static_cast<int>(table->num_cols)); ++i)
        if (fields[i].colnum >= 0 && static_cast<unsigned int>(fields[i].colnum) < table->num_cols)
            nulls[fields[i].colnum] =
                fields[i].is_null && ColumnAt(table, fields[i].colnum)->col_type != MDB_BOOL;
    return nulls;
}

// `row` counts from 0 at the table's start, skipped rows included; messages count from 1.
std::string CellPrefix(const TableScan& scan, long long row, const BoundColumn& column)
{
    return "資料表「" + scan.name + "」第 " + std::to_string(row + 1) + " 列「" + column.name + "」欄";
}

// A value libmdb rendered; Jet3 text is decoded, and anything that filled the buffer is refused
// because libmdb cut it short.
Result<std::string, ReaderFailure> CellValueOrFail(const TableScan& scan, long long row,
                                                   const BoundColumn& column)
{
    const std::size_t capacity = column.buffer.size();
    const std::size_t length =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(column.length, 0)), capacity - 1);
    // A value of exactly capacity - 1 bytes may be whole, but it looks the same as one that was
    // cut, so it is refused too. With a 262,144-byte buffer the longest value accepted is 262,142
    // bytes.
    if (length >= capacity - 1)
        return ReaderFailure{FailureCode::Text, CellPrefix(scan, row, column) + "的內容超過 " +
                                                    std::to_string(capacity - 1) + " 位元組，無法完整讀取。"};
    std::string value(column.buffer.data(), length);
    if (column.kind == Kind::Text && !scan.jet3_charset.empty()) {
        auto decoded = DecodeJet3TextOrFail(value, scan.jet3_charset);
        if (!decoded)
            return ReaderFailure{FailureCode::Text, CellPrefix(scan, row, column) +
                                                        "的文字含有無法以字碼頁 " + scan.jet3_charset +
                                                        " 解讀的位元組。"};
        value = *decoded;
    }
    // Given an explicit length, g_utf8_validate also rejects NUL bytes. WriteRowOrFail depends on
    // that, since fputs would stop at the first NUL and drop the rest of the row.
    if (!g_utf8_validate(value.data(), static_cast<gssize>(value.size()), nullptr))
        value = "(" + AccessTypeName(column.column->col_type) + ")";  // binary data: name its type
    return value;
}

ReaderStatus WriteRowOrFail(const TableScan& scan, long long row, const std::vector<BoundColumn>& bound,
                            std::FILE* out)
{
    const auto nulls = NullFlagsOfCurrentRow(scan.table);
    if (!nulls)
        return ReaderFailure{
            FailureCode::Damaged,
            "資料表「" + scan.name + "」第 " + std::to_string(row + 1) + " 列無法解讀，檔案可能已損壞。"};
    // The line is written once every cell has converted, so a bad cell leaves no half row in the
    // output.
    reader_wire::RowValues values(bound.size());
    for (std::size_t i = 0; i < bound.size(); ++i) {
        if ((*nulls)[i])
            continue;
        auto value = CellValueOrFail(scan, row, bound[i]);
        if (const auto* failure = std::get_if<ReaderFailure>(&value))
            return *failure;
        values[i] = std::move(std::get<std::string>(value));
    }
    std::fputs(reader_wire::WriteRow(values).c_str(), out);
    return std::nullopt;
}

}  // namespace

std::string AccessTypeName(int col_type)
{
    switch (col_type) {
    case MDB_BOOL: return "Boolean";
    case MDB_BYTE: return "Byte";
    case MDB_INT: return "Integer";
    case MDB_LONGINT: return "Long Integer";
    case MDB_MONEY: return "Currency";
    case MDB_FLOAT: return "Single";
    case MDB_DOUBLE: return "Double";
    case MDB_DATETIME: return "DateTime";
    case MDB_BINARY: return "Binary";
    case MDB_TEXT: return "Text";
    case MDB_OLE: return "OLE Object";
    case MDB_MEMO: return "Memo";
    case MDB_REPID: return "Replication ID";
    case MDB_NUMERIC: return "Decimal";
    case MDB_COMPLEX: return "Complex";
    default: return "Unknown " + std::to_string(col_type);
    }
}

ReaderStatus WriteScanOrFail(const TableScan& scan, std::FILE* out)
{
    std::vector<BoundColumn> bound;
    if (auto failure = BindColumnsOrFail(scan, bound))
        return failure;
    std::fputs(reader_wire::WriteCount(scan.table->num_rows).c_str(), out);
    for (const BoundColumn& column : bound)
        std::fputs(
            reader_wire::WriteColumn({column.name, AccessTypeName(column.column->col_type), column.kind})
                .c_str(),
            out);
    mdb_rewind_table(scan.table);
    long long fetched = 0;
    // `fetched` counts rows delivered, `written` those sent. Offset 2 and limit 3 skip rows 0 and
    // 1, write 2, 3 and 4, and end with fetched at 5. The limit is tested before mdb_fetch_row, so
    // a limit of 0 fetches nothing; a table that ends early just ends the loop.
    for (long long written = 0; written < scan.limit && mdb_fetch_row(scan.table); ++fetched) {
        if (fetched < scan.offset)
            continue;
        if (auto failure = WriteRowOrFail(scan, fetched, bound, out))
            return failure;
        ++written;
    }
    std::fputs(reader_wire::WriteFetched(fetched).c_str(), out);
    std::fputs(reader_wire::WriteEnd().c_str(), out);
    return std::nullopt;
}
