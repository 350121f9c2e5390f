// SPDX-License-Identifier: MIT
#pragma once
// Why writing a file failed, from the errno of the call that failed, in the user's words: for
// every file the program writes (pictures, exports). Needs Qt Core, unlike result.h.

#include <QString>

#include <cerrno>

inline QString WriteFailureReason(int error)
{
    switch (error) {
    case ENOSPC: return QStringLiteral("磁碟空間已滿");
    case EDQUOT: return QStringLiteral("已超過磁碟配額");
    case EFBIG: return QStringLiteral("檔案超過允許的大小");
    case EACCES:
    case EPERM: return QStringLiteral("沒有寫入這個資料夾的權限");
    case ENOENT:
    case ENOTDIR: return QStringLiteral("資料夾不存在");
    case EROFS: return QStringLiteral("檔案系統是唯讀的");
    case EISDIR: return QStringLiteral("這個名稱已是一個資料夾");
    case EIO: return QStringLiteral("輸入輸出錯誤");
    case 0: return QStringLiteral("寫入時出錯");
    default: return QStringLiteral("系統錯誤碼 %1").arg(error);
    }
}
