#pragma once
// Start-up without the event loop, so that tests can run every step but exec().

#include "message_boxes.h"
#include "road_database.h"

#include <QPoint>
#include <QRect>
#include <QStringList>

#include <memory>
#include <optional>
#include <variant>

class TForm1;

struct StartupOptions {
    QString database_path = QStringLiteral("db2.mdb");  // in the current directory
};

// Reads `--db PATH` and `--help`. An exit status when the program should stop here
// (help printed: 0; a bad command line, reported on stderr: 1).
std::variant<StartupOptions, int> ParseCommandLine(const QStringList& arguments);

// Where the window's top-left corner goes: the designed place, moved just far enough for
// the whole frame to lie on the screen's available area.
QPoint FitOnScreen(const QRect& designed_frame, const QRect& available);

// What lives while the window is open. The window goes before its database connection.
struct Session {
    RoadDatabase database;
    std::unique_ptr<TForm1> form;
    ~Session();
};

// Opens the database and builds the window, placed on the screen but not shown. When the
// database cannot be opened the error has been shown and the exit status is returned.
// `prompts` replaces the real message boxes (tests).
std::variant<std::unique_ptr<Session>, int> StartRoadfinder(
    const StartupOptions& options, const std::optional<Prompts>& prompts = std::nullopt);
