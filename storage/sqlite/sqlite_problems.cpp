/*
 * Turns SQLite result codes into sentences for the user, each naming the file and, for a result
 * code, ending with SQLite's own message.
 */
#include "sqlite_problems.h"

#include "database_handle.h"
#include "sqlite_result_codes.h"

QString DescribeSqliteProblem(const QString& path, int code, const QString& said)
{
    const QString shown = ShownDatabasePath(path);
    // Extended codes share their primary code's sentence: 517 & 0xff is 5, kBusy. Codes without a
    // case get the general sentence about table "1".
    switch (sqlite_code::Primary(code)) {
    case sqlite_code::kCorrupt:
    case sqlite_code::kNotADatabase:
        return QStringLiteral("資料庫檔案「%1」已損毀，無法讀取（資料庫的訊息：%2）。").arg(shown, said);
    case sqlite_code::kBusy:
    case sqlite_code::kLocked:
        return QStringLiteral("資料庫檔案「%1」正被其他程式鎖住，請稍後再試（資料庫的訊息：%2）。")
            .arg(shown, said);
    case sqlite_code::kCantOpen:
        return QStringLiteral("無法開啟資料庫檔案「%1」（資料庫的訊息：%2）。").arg(shown, said);
    case sqlite_code::kIoError:
        return QStringLiteral("讀取資料庫檔案「%1」時發生輸入輸出錯誤（資料庫的訊息：%2）。")
            .arg(shown, said);
    default:
        return QStringLiteral("讀取資料庫檔案「%1」的資料表「1」時發生錯誤（資料庫的訊息：%2）。")
            .arg(shown, said);
    }
}

QString NoSqliteTableProblem(const QString& path)
{
    return QStringLiteral("資料庫檔案「%1」中沒有資料表「1」。").arg(ShownDatabasePath(path));
}
