// The table out to a CSV file and a CSV file's rows in, from the grid's menu: the command line's
// export and import, with the window's questions. An import is another program's change to the
// grid: it shows at once, and edits not yet written are never mixed into it.

#include "road_grid.h"

#include "csv_import.h"
#include "grid_table_model.h"
#include "table_export.h"

#include <QDir>

namespace {

const QString kCsvFilter = QStringLiteral("CSV 檔案 (*.csv);;所有檔案 (*)");

QString Shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

}  // namespace

void RoadGrid::ExportCsv()
{
    const QString path = prompts_->pick_file(QStringLiteral("匯出 CSV"), kCsvFilter, true);
    if (path.isEmpty())
        return;
    if (const auto problem = ExportRoadTableToFileOrFail(database_location_, ExportFormat::Csv, path)) {
        prompts_->show_error(*problem);
        return;
    }
    prompts_->show_message(QStringLiteral("已把資料表「1」匯出到「%1」。").arg(Shown(path)));
}

void RoadGrid::ImportCsv()
{
    if (model_->HasEdits()) {
        prompts_->show_message(
            QStringLiteral("表格中還有尚未寫入的修改。請先寫入（離開那一列）或放棄它們，再匯入 CSV。"));
        return;
    }
    const QString path = prompts_->pick_file(QStringLiteral("匯入 CSV"), kCsvFilter, false);
    if (path.isEmpty())
        return;
    // Neither answer is the default: Return and Escape import nothing.
    const int answer = prompts_->choose(
        QStringLiteral("要把「%1」的資料列加在資料表「1」的最後，還是用它們取代資料表「1」現有的所有資料列？")
            .arg(Shown(path)),
        QStringLiteral("加在最後"), QStringLiteral("全部取代"));
    if (answer < 0)
        return;
    const auto imported = ImportCsvOrFail({database_location_, path, answer == 1, false});
    if (const auto* problem = std::get_if<QString>(&imported)) {
        prompts_->show_error(*problem);
        return;
    }
    PollOutsideChanges();  // the rows written show now, not at the next poll
    prompts_->show_message(QStringLiteral("已從「%1」匯入 %2 列到資料表「1」。")
                               .arg(Shown(path))
                               .arg(std::get<std::int64_t>(imported)));
}
