#pragma once
// Start-up without the event loop, so that tests can run every step but exec().

#include "message_boxes.h"
#include "road_database.h"

#include <QPoint>
#include <QRect>
#include <QStringList>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

class TForm1;

struct StartupOptions {
    QString database_path = QStringLiteral("db2.mdb");  // in the current directory
};

// Reads the database (`--db PATH` or `PATH`), `--help` and `--version` from the arguments
// (without the program name). An exit status when the program should stop here: 0 after
// help or version on `out`, 2 after a misuse reported on `err`. Needs no QApplication.
std::variant<StartupOptions, int> ParseCommandLine(const std::vector<std::string>& args, std::ostream& out,
                                                   std::ostream& err);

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
