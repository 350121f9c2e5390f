#pragma once
// What the window remembers between runs, in ~/.config/roadfinder/roadfinder.conf: where the
// window was, the last folder and the recent databases. The design's start state (empty boxes,
// the first criterion) is never remembered.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

class QTableView;

constexpr int kRecentDatabaseCount = 8;

// Where the window was last moved to, when a frame of `frame_size` there would still show its
// title bar on one of `screens` (available areas): a screen since unplugged does not take it away.
std::optional<QPoint> RememberedWindowPosition(const QSize& frame_size, const QList<QRect>& screens);
void RememberWindowPosition(const QPoint& position);

// True when enough of the title bar of a frame at `position` lies on one of `screens` to grab it.
bool TitleBarOnScreen(const QPoint& position, const QSize& frame_size, const QList<QRect>& screens);

// An opened database file goes first in the recent list, its folder becomes the last folder.
// Server locations are not files: they are left out.
void RememberOpenedDatabase(const QString& path);
// The folder a file chooser starts in: the last folder while it exists, else the current one.
QString LastFolder();
// The recent databases, newest first, those that still exist.
QStringList RecentDatabases();

// The grid's column widths for the database at `location` (a file or a server URI), by column
// title: a column added to the table since gets the grid's own width.
void RememberColumnWidths(const QTableView& grid, const QString& location);
void RestoreColumnWidths(QTableView& grid, const QString& location);
