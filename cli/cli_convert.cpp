/*
 * Runs the table conversion and turns its outcome into messages on `err` and an exit status.
 */
#include "cli_convert.h"

#include "road_table_convert.h"

#include <QString>

int ConvertTableOrFail(const std::string& source, const std::string& out, std::ostream& err,
                       const RowProgress& progress)
{
    const auto converted =
        ConvertRoadTableOrFail(QString::fromStdString(source), QString::fromStdString(out), progress);
    if (const auto* problem = std::get_if<ConvertProblem>(&converted)) {
        // Messages that come from the reader are printed as they are, without the program's name
        // in front.
        if (!problem->from_reader)
            err << "roadfinder-cli: ";
        err << problem->message.toStdString() << '\n';
        return 1;
    }
    // SQL left for an administrator is not a failure: the table exists, so the status stays 0.
    const QString& sql = std::get<ConvertDone>(converted).administrator_sql;
    if (!sql.isEmpty())
        err << "roadfinder-cli: 資料表已建立，但這個帳號無法安裝即時更新所需的觸發程序；"
               "請資料庫管理者執行下列 SQL，其他使用者的修改才會即時出現在表格中：\n"
            << sql.toStdString();
    return 0;
}
