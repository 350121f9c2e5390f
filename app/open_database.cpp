#include "open_database.h"

#include <QDir>
#include <QFileDialog>
#include <QMimeData>
#include <QUrl>

std::optional<QString> ChooseRoadDatabaseFile(QWidget* parent)
{
    // The name does not decide the format (the first bytes do): the filters only help to find it.
    QFileDialog dialog(parent, QStringLiteral("開啟道路資料庫"), QDir::currentPath(),
                       QStringLiteral("道路資料庫 (*.mdb *.accdb *.sqlite *.sqlite3 *.db);;"
                                      "SQLite 資料庫 (*.sqlite *.sqlite3 *.db *.mdb);;"
                                      "Access 資料庫 (*.mdb *.accdb);;"
                                      "所有檔案 (*)"));
    dialog.setObjectName(QStringLiteral("OpenDatabaseDialog"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> DroppedFile(const QMimeData* data)
{
    if (data == nullptr || !data->hasUrls())
        return std::nullopt;
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.constFirst().isLocalFile())
        return std::nullopt;
    return urls.constFirst().toLocalFile();
}
