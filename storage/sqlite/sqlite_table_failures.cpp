// What to tell when a write to the file could not land.

#include "sqlite_table_model.h"

// Turns a failed write of one row into a result for the grid. The outcome starts as Failed and
// only a lock changes it to Busy, while a full disk and an input or output error stay Failed but
// are marked worth retrying.
RowWrite SqliteTableModel::Failure(int row, const QSqlError& error)
{
    RowWrite write;
    write.outcome = RowWrite::Outcome::Failed;
    const QString detail = QStringLiteral("\n（資料庫的訊息：%1）").arg(DriverText(error));
    switch (Dialect().classify(error)) {
    case SqlFailure::Busy:
        write.outcome = RowWrite::Outcome::Busy;
        write.message = Shown(QStringLiteral("資料庫檔案「%1」正被其他程式使用中，這一筆的修改還沒有寫入；"
                                             "程式會自己再試，您也可以繼續編輯。")) +
                        detail;
        break;
    case SqlFailure::ReadOnly:
        write.message = Shown(QStringLiteral("資料庫檔案「%1」不能寫入（唯讀），這一筆的修改沒有寫入。"
                                             "請檢查檔案的權限後重新開啟程式。")) +
                        detail;
        break;
    case SqlFailure::FileGone:
        // GoneReason looks at the path afresh and tells deleted from replaced. The general
        // sentence serves when it finds neither.
        SetGone(
            GoneReason().value_or(Shown(QStringLiteral("資料庫檔案「%1」已被刪除或取代，"
                                                       "修改不會再寫入；請重新開啟程式。"))));
        // Read after SetGone, since the dereference needs a reason to be present.
        write.message = *ReadOnlyReason();
        break;
    case SqlFailure::DiskFull:
        write.worth_retrying = true;
        write.message = Shown(QStringLiteral("磁碟已滿，這一筆的修改沒有寫入資料庫檔案「%1」。"
                                             "請騰出磁碟空間；程式會自己再試。")) +
                        detail;
        break;
    case SqlFailure::InputOutput:
        write.worth_retrying = true;
        write.message = Shown(QStringLiteral("寫入資料庫檔案「%1」時發生輸入輸出錯誤，這一筆的修改沒有寫入；"
                                             "程式會自己再試。")) +
                        detail;
        break;
    case SqlFailure::Other:
        write.message =
            Shown(QStringLiteral("無法把這一筆的修改寫入資料庫檔案「%1」的資料表「1」。")) + detail;
        break;
    }
    // Only the first line is kept with the row, without the database's message that `detail` adds
    // after the line break. The returned message stays whole.
    SetUnwritten(row, write.message.section(QLatin1Char('\n'), 0, 0));
    return write;
}
