/*
 * Keeps window position, recent databases, last folder and column widths in a per-user settings
 * file. Each function opens the settings anew, so nothing but that file links the saving calls to
 * the reading ones. What is read back is checked against the present first: positions against the
 * screens, paths against the disk, widths by column title.
 */
#include "remembered_state.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QSettings>
#include <QTableView>
#include <QUrl>

#include <algorithm>

namespace {

const QString kPositionKey = QStringLiteral("window/position");
const QString kFolderKey = QStringLiteral("databases/lastFolder");
const QString kRecentKey = QStringLiteral("databases/recent");
constexpr int kTitleBarHeight = 30;
constexpr int kGrabWidth = 100;  // enough of the title bar to take hold of it with the mouse

// Organisation and application both "roadfinder": the file is ~/.config/roadfinder/roadfinder.conf.
QSettings Settings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("roadfinder"),
                     QStringLiteral("roadfinder"));
}

// One key per database: its absolute path (or URI) percent-encoded, since "/" would nest groups.
QString ColumnWidthsKey(const QString& location)
{
    const QFileInfo file(location);
    // A relative path and its absolute form share one key; a location that is no existing file,
    // such as a server URI, is used as given.
    const QString absolute = file.isFile() ? file.absoluteFilePath() : location;
    return QStringLiteral("columnWidths/") + QString::fromLatin1(QUrl::toPercentEncoding(absolute));
}

}  // namespace

bool TitleBarOnScreen(const QPoint& position, const QSize& frame_size, const QList<QRect>& screens)
{
    const QRect title_bar(position, QSize(frame_size.width(), kTitleBarHeight));
    for (const QRect& screen : screens) {
        const QRect shown = screen.intersected(title_bar);
        // A frame 800 wide at x = -700 shows 100 pixels on a screen starting at 0 and passes; at
        // -701 it shows 99 and fails. A frame narrower than 100 must show its whole width.
        if (shown.width() >= std::min(kGrabWidth, frame_size.width()) &&
            shown.height() >= kTitleBarHeight / 2)
            return true;
    }
    return false;
}

std::optional<QPoint> RememberedWindowPosition(const QSize& frame_size, const QList<QRect>& screens)
{
    const QVariant stored = Settings().value(kPositionKey);
    // With nothing stored the value is invalid and does not convert, so the caller gets no
    // position.
    if (!stored.canConvert<QPoint>() || !TitleBarOnScreen(stored.toPoint(), frame_size, screens))
        return std::nullopt;
    return stored.toPoint();
}

void RememberWindowPosition(const QPoint& position)
{
    Settings().setValue(kPositionKey, position);
}

void RememberOpenedDatabase(const QString& path)
{
    const QFileInfo file(path);
    if (!file.isFile())
        return;
    const QString absolute = file.absoluteFilePath();
    QSettings settings = Settings();
    const QStringList stored = settings.value(kRecentKey).toStringList();
    QStringList recent = stored;
    // Removing before prepending moves a known path to the front without listing it twice.
    recent.removeAll(absolute);
    recent.prepend(absolute);
    while (recent.size() > kRecentDatabaseCount)
        recent.removeLast();
    // The same database again: the file is not written at all.
    if (recent != stored)
        settings.setValue(kRecentKey, recent);
    if (settings.value(kFolderKey).toString() != file.absolutePath())
        settings.setValue(kFolderKey, file.absolutePath());
}

QString LastFolder()
{
    const QString folder = Settings().value(kFolderKey).toString();
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::currentPath();
}

QStringList RecentDatabases()
{
    QStringList existing;
    // Missing files are skipped only in the answer: their entries stay stored, so a database on a
    // reconnected drive shows up again.
    for (const QString& path : Settings().value(kRecentKey).toStringList())
        if (QFileInfo(path).isFile())
            existing << path;
    return existing;
}

void RememberColumnWidths(const QTableView& grid, const QString& location)
{
    const QAbstractItemModel* model = grid.model();
    if (model == nullptr)
        return;
    QVariantMap widths;
    // Columns sharing a title share one entry, and the last one's width wins.
    for (int column = 0; column < model->columnCount(); ++column)
        widths.insert(model->headerData(column, Qt::Horizontal).toString(), grid.columnWidth(column));
    Settings().setValue(ColumnWidthsKey(location), widths);
}

void RestoreColumnWidths(QTableView& grid, const QString& location)
{
    const QAbstractItemModel* model = grid.model();
    if (model == nullptr)
        return;
    const QVariantMap widths = Settings().value(ColumnWidthsKey(location)).toMap();
    for (int column = 0; column < model->columnCount(); ++column) {
        const int width = widths.value(model->headerData(column, Qt::Horizontal).toString()).toInt();
        // A title without a stored width yields 0, which would hide the column if applied.
        if (width > 0)
            grid.setColumnWidth(column, width);
    }
}
