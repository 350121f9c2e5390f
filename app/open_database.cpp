#include "open_database.h"

#include "remembered_state.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMimeData>
#include <QUrl>

namespace {

// The recent databases under the chooser's own fields: picking one fills in its folder and name,
// so that arrowing through the list opens nothing before Enter.
void OfferRecentDatabases(QFileDialog& dialog)
{
    const QStringList recent = RecentDatabases();
    auto* layout = qobject_cast<QGridLayout*>(dialog.layout());
    if (recent.isEmpty() || layout == nullptr)
        return;
    auto* label = new QLabel(QStringLiteral("最近開啟(&R)："), &dialog);
    auto* list = new QComboBox(&dialog);
    list->setObjectName(QStringLiteral("RecentDatabases"));
    list->setAccessibleName(QStringLiteral("最近開啟的資料庫"));
    list->addItem(QStringLiteral("（選擇最近開啟的資料庫）"));
    for (const QString& path : recent)
        list->addItem(QDir::toNativeSeparators(path), path);
    label->setBuddy(list);
    QObject::connect(list, &QComboBox::currentIndexChanged, &dialog, [&dialog, list](int index) {
        if (index > 0)
            dialog.selectFile(list->itemData(index).toString());
    });
    const int row = layout->rowCount();
    layout->addWidget(label, row, 0);
    layout->addWidget(list, row, 1, 1, layout->columnCount() - 1);
}

}  // namespace

std::optional<QString> ChooseRoadDatabaseFile(QWidget* parent)
{
    // The name does not decide the format (the first bytes do): the filters only help to find it.
    QFileDialog dialog(parent, QStringLiteral("開啟道路資料庫"), LastFolder(),
                       QStringLiteral("道路資料庫 (*.mdb *.accdb *.sqlite *.sqlite3 *.db);;"
                                      "SQLite 資料庫 (*.sqlite *.sqlite3 *.db *.mdb);;"
                                      "Access 資料庫 (*.mdb *.accdb);;"
                                      "所有檔案 (*)"));
    dialog.setObjectName(QStringLiteral("OpenDatabaseDialog"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Qt's own chooser on every desktop: the recent databases are a field of it.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    OfferRecentDatabases(dialog);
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
