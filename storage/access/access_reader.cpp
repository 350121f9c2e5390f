/*
 * Each request to the child reader becomes an argument list, one run through RunReaderOrFail and
 * one parse of the bytes that come back. A failed run hands its AccessError on unchanged, and
 * bytes that do not parse become a damaged-file error. Nothing is kept between calls, so two reads
 * of one file mean two runs.
 */
#include "access_reader.h"

#include "access_reader_output.h"
#include "access_reader_process.h"

#include <QFileInfo>

#include <string_view>

namespace {

// The view borrows the bytes, so the run's result must outlive the parsing. Passing the size keeps
// a zero byte from cutting the text short.
std::string_view ViewOf(const QByteArray& bytes)
{
    return std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

AccessError UnreadableOutput(const QString& path)
{
    return DamagedFileError(path, QStringLiteral("讀取程式的輸出無法解讀。"));
}

}  // namespace

Result<std::vector<std::string>, AccessError> ListAccessTablesOrFail(const QString& path,
                                                                     const AccessReaderOptions& options)
{
    auto run = RunReaderOrFail(path, {QStringLiteral("tables"), path}, options);
    if (auto* error = std::get_if<AccessError>(&run))
        return *error;
    std::vector<std::string> tables;
    if (!ParseTablesOrFail(ViewOf(std::get<QByteArray>(run)), tables))
        return UnreadableOutput(path);
    return tables;
}

Result<AccessRows, AccessError> ReadAccessRowsOrFail(const QString& path, const std::string& table,
                                                     std::int64_t offset, std::int64_t limit,
                                                     const AccessReaderOptions& options)
{
    // Negative numbers are raised to 0, so offset -5 with limit -1 is sent as 0 and 0.
    const QStringList arguments{QStringLiteral("read"), path, QString::fromStdString(table),
                                QString::number(std::max<std::int64_t>(offset, 0)),
                                QString::number(std::max<std::int64_t>(limit, 0))};
    auto run = RunReaderOrFail(path, arguments, options);
    if (auto* error = std::get_if<AccessError>(&run))
        return *error;
    AccessRows rows;
    if (!ParseRowsOrFail(ViewOf(std::get<QByteArray>(run)), rows))
        return UnreadableOutput(path);
    return rows;
}

std::optional<std::size_t> FindAccessTable(const std::vector<std::string>& tables, const std::string& name)
{
    // The first match wins if a name occurs twice.
    for (std::size_t i = 0; i < tables.size(); ++i)
        if (tables[i] == name)
            return i;
    return std::nullopt;
}

RoadTable ToRoadTable(const AccessRows& rows)
{
    RoadTable table;
    for (const AccessColumn& column : rows.columns)
        table.columns.push_back(column.name);
    table.rows = rows.rows;
    return table;
}
