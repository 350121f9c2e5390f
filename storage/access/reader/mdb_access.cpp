/*
 * Opens an Access file through libmdb and either lists its user tables or writes rows of one of
 * them in the wire format. Both commands go through OpenWithUserTablesOrFail, which checks the
 * header, opens the file, reads the catalog and decodes the table names. Failures are returned to
 * the caller, not written here, and nullopt means success. Catalog entries and table definitions
 * belong to libmdb structures, so the opened file has to outlive their use.
 */
#include "mdb_access.h"

#include "file_header.h"
#include "jet3_text.h"
#include "mdb_columns.h"
#include "reader_wire.h"

#include <glib.h>
#include <mdbtools.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace {

using reader_wire::FailureCode;

struct MdbCloser {
    void operator()(MdbHandle* mdb) const { mdb_close(mdb); }
};
using MdbPtr = std::unique_ptr<MdbHandle, MdbCloser>;

struct TableDefFreer {
    void operator()(MdbTableDef* table) const { mdb_free_tabledef(table); }
};
using TableDefPtr = std::unique_ptr<MdbTableDef, TableDefFreer>;

using UserTables = std::vector<std::pair<std::string, MdbCatalogEntry*>>;

// The entries in `tables` point into the catalog held by `mdb` and are valid only as long as it is
// open. Moving the struct is fine, because the handle itself stays where it is.
struct OpenedFile {
    MdbPtr mdb;
    std::string jet3_charset;  // empty unless the file is Jet3
    UserTables tables;         // the user tables' catalog entries with their decoded names, in catalog order
};

ReaderFailure Damaged(const std::string& message)
{
    return {FailureCode::Damaged, message};
}

// Checks the header first; libmdb only ever sees files that passed.
Result<OpenedFile, ReaderFailure> OpenOrFail(const std::string& path)
{
    const auto header = ReadAccessHeaderOrFail(path);
    if (const auto* problem = std::get_if<ReaderFailure>(&header))
        return *problem;
    const auto& info = std::get<AccessHeader>(header);
    OpenedFile opened;
    if (info.jet_version == 0) {
        opened.jet3_charset = Jet3CharsetName(info.code_page);
        // The final 1 overwrites a value inherited from the environment; with another charset the
        // text would no longer be one character per byte, as DecodeJet3TextOrFail expects.
        setenv("MDB_JET3_CHARSET", "ISO-8859-1", 1);  // read inside mdb_open
    }
    opened.mdb.reset(mdb_open(path.c_str(), MDB_NOFLAGS));
    if (!opened.mdb)
        return Damaged("Access 資料庫的開頭無法解讀，檔案可能已損壞。");
    mdb_set_date_fmt(opened.mdb.get(), "%Y-%m-%d %H:%M:%S");
    mdb_set_boolean_fmt_numbers(opened.mdb.get());
    // Fills the catalog that CollectUserTablesOrFail walks, so it must succeed before any entry is
    // looked at.
    if (!mdb_read_catalog(opened.mdb.get(), MDB_TABLE))
        return Damaged("讀不到資料庫的資料表清單（系統目錄），檔案可能已損壞。");
    return opened;
}

std::optional<std::string> DecodeNameOrFail(const OpenedFile& opened, const char* name)
{
    // An empty charset marks a file that is not Jet3; its names are taken as libmdb gives them.
    if (opened.jet3_charset.empty())
        return std::string(name);
    return DecodeJet3TextOrFail(name, opened.jet3_charset);
}

ReaderFailure UndecodableName(const OpenedFile& opened)
{
    return {FailureCode::Text, "資料表名稱含有無法以字碼頁 " + opened.jet3_charset + " 解讀的位元組。"};
}

ReaderStatus CollectUserTablesOrFail(OpenedFile& opened)
{
    MdbHandle* mdb = opened.mdb.get();
    for (unsigned int i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        // System tables are left out here, so "tables" does not list them and "read" answers
        // NoTable for them.
        if (!mdb_is_user_table(entry))
            continue;
        const auto name = DecodeNameOrFail(opened, entry->object_name);
        // One undecodable name fails the whole command, even a read that asked for a different
        // table.
        if (!name)
            return UndecodableName(opened);
        opened.tables.emplace_back(*name, entry);
    }
    return std::nullopt;
}

// Both commands start the same way: the file opened and its user tables named.
Result<OpenedFile, ReaderFailure> OpenWithUserTablesOrFail(const std::string& path)
{
    auto opened = OpenOrFail(path);
    if (auto* file = std::get_if<OpenedFile>(&opened)) {
        if (auto failure = CollectUserTablesOrFail(*file))
            return *failure;
    }
    // A failure from OpenOrFail passes through here unchanged.
    return opened;
}

}  // namespace

ReaderStatus WriteUserTablesOrFail(const std::string& path, std::FILE* out)
{
    const auto opened = OpenWithUserTablesOrFail(path);
    if (const auto* failure = std::get_if<ReaderFailure>(&opened))
        return *failure;
    // All names were decoded before this point, so a name failure can't follow a partly written
    // list.
    for (const auto& table : std::get<OpenedFile>(opened).tables)
        std::fputs(reader_wire::WriteTable(table.first).c_str(), out);
    // Written after the last table, since RunReaderOrFail takes output without it as incomplete.
    std::fputs(reader_wire::WriteEnd().c_str(), out);
    return std::nullopt;
}

ReaderStatus WriteTableRowsOrFail(const std::string& path, const std::string& table, long long offset,
                                  long long limit, std::FILE* out)
{
    const auto opened = OpenWithUserTablesOrFail(path);
    if (const auto* failure = std::get_if<ReaderFailure>(&opened))
        return *failure;
    const OpenedFile& file = std::get<OpenedFile>(opened);
    for (const auto& [name, entry] : file.tables) {
        // Compares the decoded name byte for byte, so case matters; the first match in catalog
        // order is the one read.
        if (name != table)
            continue;
        // Declared after `opened`, so the definition is freed before the database it came from is
        // closed.
        TableDefPtr tabledef(mdb_read_table(entry));
        // libmdb believes the count it reads: sizes its arrays by it, and reads that many
        // definitions off the page. A count Access cannot write is refused before that.
        if (tabledef && (tabledef->num_cols == 0 || tabledef->num_cols > kMostAccessColumns))
            return Damaged("資料表「" + table + "」的定義聲稱有 " + std::to_string(tabledef->num_cols) +
                           " 欄，但 Access 的資料表只能有 1 到 " + std::to_string(kMostAccessColumns) +
                           " 欄，檔案可能已損壞。");
        // Also catches a null from mdb_read_table, which the column count check above lets
        // through.
        if (!tabledef || !mdb_read_columns(tabledef.get()))
            return Damaged("資料表「" + table + "」的定義無法讀取，檔案可能已損壞。");
        // The scan borrows the raw pointer from `tabledef`, so it has to finish inside this block.
        TableScan scan{tabledef.get(), table, file.jet3_charset, offset, limit};
        return WriteScanOrFail(scan, out);
    }
    return ReaderFailure{FailureCode::NoTable, "資料庫中沒有資料表「" + table + "」。"};
}
