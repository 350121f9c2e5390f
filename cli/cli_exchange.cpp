// export and import: table "1" out as CSV or JSON, a CSV file's rows in.

#include "arguments.h"
#include "cli_commands.h"
#include "csv_import.h"
#include "progress_line.h"
#include "table_export.h"

#include <sstream>

namespace {

// Adds the program's name and the line end, so callers pass the bare message.
std::string Said(const QString& message)
{
    return std::string(kCliName) + ": " + message.toStdString() + "\n";
}

}  // namespace

int RunExport(const CliOptions& options, CliStreams& streams)
{
    const QString location = QString::fromStdString(options.db_path);
    // Any word but "json" means CSV. The parser has already refused everything except the two
    // names, and the default is "csv".
    const ExportFormat format = options.format == "json" ? ExportFormat::Json : ExportFormat::Csv;
    Status problem;
    if (options.output_path.empty()) {
        problem = WriteRoadTableOrFail(location, format, [&streams](std::string_view text) -> Status {
            // Written by length, since a string_view need not end in a null character.
            streams.out.write(text.data(), std::streamsize(text.size()));
            return std::nullopt;
        });
    } else {
        problem = ExportRoadTableToFileOrFail(location, format, QString::fromStdString(options.output_path));
    }
    if (!problem)
        return kExitDone;
    streams.err << Said(*problem);
    return kExitFailed;
}

int RunImport(const CliOptions& options, CliStreams& streams)
{
    const CsvImportRequest request{QString::fromStdString(options.db_path),
                                   QString::fromStdString(options.arguments[0]), options.replace,
                                   options.dry_run};
    // What import says comes after its progress line has gone.
    ProgressLine progress(streams.err, "roadfinder-cli: import", StandardErrorIsTerminal());
    const auto imported = ImportCsvOrFail(request, progress.Callback());
    progress.Erase();
    // Every failure message gets the sentence that nothing was written, so ImportCsvOrFail must
    // keep to all rows or none.
    if (const auto* problem = std::get_if<QString>(&imported)) {
        streams.err << Said(*problem + QStringLiteral("沒有寫入任何資料。"));
        return kExitFailed;
    }
    // Made into text first so that one arg() call fills both %1 and %2. Without --replace, %2 is
    // empty and the sentence closes right after the row count. The report goes to err, in a dry
    // run too.
    const auto rows = QString::number(std::get<std::int64_t>(imported));
    if (options.dry_run)
        streams.err << Said(
            QStringLiteral("import：檢查完成，可以寫入 %1 列%2（--dry-run：沒有寫入任何資料）。")
                .arg(rows, options.replace ? QStringLiteral("，並先刪除原有的每一列") : QString()));
    else
        streams.err << Said(
            QStringLiteral("import：已寫入 %1 列到資料表「1」%2。")
                .arg(rows, options.replace ? QStringLiteral("，原有的資料已刪除") : QString()));
    return kExitDone;
}
