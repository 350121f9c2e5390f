#include "csv_import.h"

#include "csv_reader.h"
#include "field_values.h"
#include "json_text.h"
#include "road_table_exchange.h"

#include <QStringList>

#include <algorithm>

namespace {

// Where the file's fields go.
struct HeaderMap {
    std::vector<int> field_column;  // for each field, its column; -1: generated, not written
    std::vector<int> written;       // the columns written, in the order of their fields
};

struct Import {
    const CsvImportRequest& request;
    std::vector<ExchangeColumn> columns;
    HeaderMap header;
};

QString At(const Import& import, std::int64_t line)
{
    return QStringLiteral("「%1」第 %2 行：").arg(import.request.file).arg(line);
}

// The column of that name: the same name, or else the only one that differs in letter case only.
int ColumnNamed(const std::vector<ExchangeColumn>& columns, const std::string& name)
{
    int found = -1, alike = 0;
    for (size_t c = 0; c < columns.size(); ++c) {
        if (columns[c].name == name)
            return int(c);
        if (QString::fromStdString(columns[c].name)
                .compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0) {
            found = int(c);
            ++alike;
        }
    }
    return alike == 1 ? found : -1;
}

QString ColumnList(const std::vector<ExchangeColumn>& columns)
{
    QStringList names;
    for (const ExchangeColumn& column : columns)
        names << QString::fromStdString(column.name);
    return names.join(QStringLiteral("、"));
}

Result<HeaderMap, QString> ReadHeaderOrFail(const Import& import, const CsvRecord& record)
{
    HeaderMap header;
    std::vector<bool> named(import.columns.size(), false);
    for (size_t i = 0; i < record.fields.size(); ++i) {
        const auto& field = record.fields[i];
        if (!field || field->empty() || !IsValidUtf8(*field))
            return At(import, record.line) +
                   QStringLiteral("標題列的第 %1 欄沒有可讀的名稱；標題列要寫出資料表「1」的欄名。")
                       .arg(i + 1);
        const int column = ColumnNamed(import.columns, *field);
        const QString name = QString::fromStdString(*field);
        if (column < 0)
            return At(import, record.line) +
                   QStringLiteral("標題列的「%1」不是資料表「1」的欄位（資料表的欄位有：%2）。")
                       .arg(name, ColumnList(import.columns));
        if (named[size_t(column)])
            return At(import, record.line) + QStringLiteral("標題列的「%1」出現了兩次。").arg(name);
        named[size_t(column)] = true;
        // A generated column's values are the database's own: read, checked as fields, not written.
        const bool generated = import.columns[size_t(column)].generated;
        header.field_column.push_back(generated ? -1 : column);
        if (!generated)
            header.written.push_back(column);
    }
    return header;
}

// The header: the first record that is not a blank line.
Result<HeaderMap, QString> HeaderOrFail(const Import& import, CsvRecords& records)
{
    if (auto problem = records.OpenOrFail(import.request.file))
        return *problem;
    CsvRecord record;
    for (;;) {
        auto next = records.NextOrFail(record);
        if (auto* problem = std::get_if<QString>(&next))
            return *problem;
        if (!std::get<bool>(next))
            return QStringLiteral("「%1」是空的，沒有標題列。").arg(import.request.file);
        if (!record.fields.empty())
            return ReadHeaderOrFail(import, record);
    }
}

// The values of the next row into `values`, with the line it starts on: true, or false at the end.
Result<bool, QString> NextRowOrFail(const Import& import, CsvRecords& records, std::vector<CellValue>& values,
                                    std::int64_t& line)
{
    const size_t wanted = import.header.field_column.size();
    CsvRecord record;
    do {
        auto next = records.NextOrFail(record);
        if (!next.Ok() || !std::get<bool>(next))
            return next;
        if (record.fields.empty() && wanted == 1) {  // a one-column table's NULL is a blank line
            record.fields.emplace_back(std::nullopt);
            record.quoted.push_back(false);
        }
    } while (record.fields.empty());  // blank lines between rows are passed over
    line = record.line;
    if (record.fields.size() != wanted)
        return At(import, line) +
               QStringLiteral("這筆資料有 %1 個欄位，標題列有 %2 個。").arg(record.fields.size()).arg(wanted);
    values.clear();
    for (size_t i = 0; i < wanted; ++i) {
        const int column = import.header.field_column[i];
        const auto& field = record.fields[i];
        if (column < 0)
            continue;
        const ExchangeColumn& target = import.columns[size_t(column)];
        if (field && !IsValidUtf8(*field))
            return At(import, line) +
                   QStringLiteral("「%1」欄的文字不是 UTF-8。").arg(QString::fromStdString(target.name));
        auto fitted = FitFieldOrFail(target, field ? std::optional<std::string_view>(*field) : std::nullopt,
                                     record.quoted[i]);
        if (auto* problem = std::get_if<QString>(&fitted))
            return At(import, line) + *problem;
        values.push_back(std::move(std::get<CellValue>(fitted)));
    }
    return true;
}

// The first reading: every row checked before the database is touched; how many there are.
Result<std::int64_t, QString> CountRowsOrFail(Import& import)
{
    CsvRecords records;
    auto header = HeaderOrFail(import, records);
    if (auto* problem = std::get_if<QString>(&header))
        return *problem;
    import.header = std::get<HeaderMap>(header);
    std::vector<CellValue> values;
    std::int64_t rows = 0, line = 0;
    for (;;) {
        auto next = NextRowOrFail(import, records, values, line);
        if (auto* problem = std::get_if<QString>(&next))
            return *problem;
        if (!std::get<bool>(next))
            return rows;
        ++rows;
    }
}

}  // namespace

Result<std::int64_t, QString> ImportCsvOrFail(const CsvImportRequest& request, const CopyProgress& progress)
{
    auto columns = ReadImportColumnsOrFail(request.location);
    if (auto* error = std::get_if<StorageError>(&columns))
        return error->message;
    Import import{request, std::get<std::vector<ExchangeColumn>>(columns), {}};
    auto counted = CountRowsOrFail(import);
    if (auto* problem = std::get_if<QString>(&counted))
        return *problem;
    // The second reading feeds the database; each row's line is kept for what it may refuse.
    CsvRecords records;
    const auto header = HeaderOrFail(import, records);
    if (const auto* problem = std::get_if<QString>(&header))
        return *problem;
    std::vector<std::int64_t> lines;
    const ImportRowSource source = [&](std::vector<CellValue>& values) -> Result<bool, QString> {
        std::int64_t line = 0;
        auto next = NextRowOrFail(import, records, values, line);
        if (next.Ok() && std::get<bool>(next))
            lines.push_back(line);
        return next;
    };
    const ImportPlan plan{import.header.written, request.replace, request.dry_run,
                          std::get<std::int64_t>(counted)};
    auto written = ImportRoadRowsOrFail(request.location, plan, source, progress);
    if (auto* problem = std::get_if<ImportProblem>(&written)) {
        if (problem->row > 0 && size_t(problem->row) <= lines.size())
            return At(import, lines[size_t(problem->row - 1)]) + problem->message;
        return problem->message;
    }
    return std::get<std::int64_t>(written);
}
