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
    QString database_path = QLatin1String(kDefaultDatabaseFile);  // in the current directory
    // Nothing was named on the command line: when the default file is missing, a file
    // chooser asks for the database instead.
    bool choose_when_missing = false;
    // Qt's own options (-platform NAME, -reverse, ...), for QApplication: each name, then its value.
    std::vector<std::string> qt_arguments{};
};

// Reads the database (`--db PATH` or `PATH`), `--help`, `--version` and Qt's options from the arguments
// (without the program name). An exit status when the program should stop here: 0 after
// help or version on `out`, 2 after a misuse reported on `err`. Needs no QApplication.
std::variant<StartupOptions, int> ParseCommandLine(const std::vector<std::string>& args, std::ostream& out,
                                                   std::ostream& err);

// The command line QApplication reads: the program, then Qt's options only. Lives as long as it.
struct QtCommandLine {
    QtCommandLine(const std::string& program, const StartupOptions& options);
    QtCommandLine(const QtCommandLine&) = delete;
    QtCommandLine& operator=(const QtCommandLine&) = delete;
    std::vector<std::string> words;
    std::vector<char*> argv;  // into words, ended by a null
    int argc = 0;
};

// Where the window's top-left corner goes: the designed place, moved just far enough for
// the whole frame to lie on the screen's available area.
QPoint FitOnScreen(const QRect& designed_frame, const QRect& available);

// What lives while the window is open. The window goes before its database connection.
struct Session {
    RoadDatabase database;
    std::unique_ptr<TForm1> form;
    Prompts prompts;      // the form's boxes, for what start-up and reopening report
    int connections = 0;  // connections opened so far: each database gets a name of its own
    ~Session();
};

// Opens the database and builds the window, placed on the screen but not shown. When the
// database cannot be opened the error has been shown and the exit status is returned. With
// no database named and none in the current directory, a file chooser asks for one; its
// cancel ends the program quietly (status 0). `prompts` replaces the message boxes (tests).
std::variant<std::unique_ptr<Session>, int> StartRoadfinder(
    const StartupOptions& options, const std::optional<Prompts>& prompts = std::nullopt);

// Replaces the session's database by the one at `path` without a restart; the window then
// starts afresh on it (a table that does not load is reported as at start-up). A file that
// cannot be opened at all is reported and the open database stays; so it does when the user
// keeps pending edits that could not be written. False when the open database stays.
[[nodiscard]] bool ReplaceRoadDatabase(Session& session, const QString& path);
