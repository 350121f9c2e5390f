/*
 * Turns the command line into start-up options, opens the road database and builds the placed
 * window, and later swaps the database under that window. What ParseCommandLine returns feeds both
 * QtCommandLine and StartRoadfinder. StartRoadfinder fills a Session, whose connection counter and
 * prompts ReplaceRoadDatabase uses again when the form emits DatabaseRequested. The QApplication
 * must exist before StartRoadfinder, which creates widgets.
 */
#include "startup.h"

#include "after_first_expose.h"
#include "arguments.h"
#include "open_database.h"
#include "remembered_state.h"
#include "tform1.h"

#include <QFont>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <ostream>

namespace {

const QString kConnectionName = QStringLiteral("roadfinder");
const char* const kWindowName = "roadfinder";
// The design's outer frame: left -77, top 89, 956 x 597.
const QRect kDesignedFrame(QPoint(-77, 89), QSize(956, 597));

// The counter advances before the open is tried, so a failed open uses up its number too. The
// first call gives "roadfinder", the second "roadfinder-1".
QString NextConnectionName(Session& session)
{
    // The open database keeps its connection until the new one has opened.
    const int number = session.connections++;
    return number == 0 ? kConnectionName : QStringLiteral("%1-%2").arg(kConnectionName).arg(number);
}

// Starting from a menu, the working directory is the home folder: no db2.mdb there.
std::optional<QString> DatabasePathOrChoose(const StartupOptions& options)
{
    // A path named by the user is returned unchecked; if it is missing, the open in
    // StartRoadfinder reports it.
    if (!options.choose_when_missing || RoadDatabaseExists(options.database_path))
        return options.database_path;
    return ChooseRoadDatabaseFile(nullptr);
}

// The inner min pulls the far end inside the area, and the outer max then wins over it. Start 300
// with length 597 in an area from 0 to 800 gives min(300, 203) = 203; in an area of 500 it gives
// max(0, -97) = 0.
int Clamp(int start, int length, int area_start, int area_length)
{
    // Too big for the area: keep the start (title bar, close button) visible.
    return std::max(area_start, std::min(start, area_start + area_length - length));
}

QList<QRect> AvailableAreas()
{
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas << screen->availableGeometry();
    return areas;
}

}  // namespace

std::variant<StartupOptions, int> ParseCommandLine(const std::vector<std::string>& args, std::ostream& out,
                                                   std::ostream& err)
{
    const std::vector<OptionDefinition> definitions = CommonOptionSpecs();
    const std::vector<OptionDefinition> qt_definitions = QtOptionSpecs();
    const auto read = ParseArgumentsOrFail(args, definitions, qt_definitions);
    std::string problem;
    if (const auto* error = std::get_if<std::string>(&read))
        problem = *error;
    else if (const auto& words = std::get<ParsedArguments>(read).words; words.size() > 1)
        problem = "只能開啟一個道路資料庫，卻收到 " + std::to_string(words.size()) + " 個檔名。";
    else if (words.size() == 1 && std::get<ParsedArguments>(read).options.count("--db"))
        problem = "資料庫已由 --db 指定，不能再給檔名「" + words.front() + "」。";
    // Misuse is settled before --help and --version are looked at, so `--help a b` still ends as a
    // misuse. Past this point `read` surely holds ParsedArguments.
    if (!problem.empty()) {
        err << MisuseText(kWindowName, problem);
        return kExitMisuse;
    }
    const ParsedArguments& parsed = std::get<ParsedArguments>(read);
    if (parsed.options.count("--help")) {
        out << "用法：" << kWindowName << " [--db PATH | PATH]\n"
            << "道路路徑查詢：選擇起點與目的地，顯示行經之路徑。\n\n選項：\n"
            << OptionsHelp(definitions) << "\nQt 的選項（交給 Qt，也可以寫成兩個減號）：\n"
            << OptionsHelp(qt_definitions);
        return kExitDone;
    }
    if (parsed.options.count("--version")) {
        out << VersionText(kWindowName);
        return kExitDone;
    }
    StartupOptions options;
    if (parsed.options.count("--db"))
        options.database_path = QString::fromStdString(parsed.options.at("--db"));
    else if (!parsed.words.empty())
        options.database_path = QString::fromStdString(parsed.words.front());
    options.choose_when_missing = parsed.options.count("--db") == 0 && parsed.words.empty();
    options.qt_arguments = parsed.handed_on;
    return options;
}

QtCommandLine::QtCommandLine(const std::string& program, const StartupOptions& options) : words{program}
{
    // All words must be in place before pointers are taken: growing the vector could move the
    // strings and leave argv dangling.
    words.insert(words.end(), options.qt_arguments.begin(), options.qt_arguments.end());
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    // The closing null is not counted: a program name and two options give argc 3 and four entries
    // in argv.
    argc = static_cast<int>(words.size());
}

// On an area of 1920 x 1040 at (0, 0), the designed corner (-77, 89) becomes (0, 89).
QPoint FitOnScreen(const QRect& designed_frame, const QRect& available)
{
    return QPoint(Clamp(designed_frame.left(), designed_frame.width(), available.left(), available.width()),
                  Clamp(designed_frame.top(), designed_frame.height(), available.top(), available.height()));
}

// Members are destroyed only after this body has run, so without the explicit reset the form would
// outlive the connection.
Session::~Session()
{
    form.reset();  // the grid's model still uses the connection
    CloseRoadDatabase(database);
}

bool ReplaceRoadDatabase(Session& session, const QString& path)
{
    // Opening comes first, so a failure leaves the old database and its grid untouched.
    auto opened = OpenRoadDatabaseOrFail(path, NextConnectionName(session));
    if (const auto* error = std::get_if<StorageError>(&opened)) {
        session.prompts.show_error(QStringLiteral("%1\n\n仍使用原本的資料庫「%2」。")
                                       .arg(error->message, ShownDatabasePath(session.database.path)));
        return false;
    }
    RoadDatabase next = std::get<RoadDatabase>(opened);
    // When this succeeds the grid is already closed. When the user refuses, the session does not
    // yet own `next`, so its connection is closed here.
    if (!session.form->LetGoOfDatabase()) {
        CloseRoadDatabase(next);
        return false;
    }
    CloseRoadDatabase(session.database);  // its grid model is gone
    session.database = next;
    RememberOpenedDatabase(path);
    session.form->ReplaceDatabase(session.database);
    // Also true when the new table does not load: the form reports that itself.
    return true;
}

std::variant<std::unique_ptr<Session>, int> StartRoadfinder(const StartupOptions& options,
                                                            const std::optional<Prompts>& prompts)
{
    const std::optional<QString> path = DatabasePathOrChoose(options);
    if (!path)
        return 0;
    auto session = std::make_unique<Session>();
    auto opened = OpenRoadDatabaseOrFail(*path, NextConnectionName(*session));
    if (const auto* error = std::get_if<StorageError>(&opened)) {
        (prompts ? *prompts : MessageBoxPrompts(nullptr)).show_error(error->message);
        return 1;
    }
    session->database = std::get<RoadDatabase>(opened);
    session->form = std::make_unique<TForm1>();
    // Writing the settings file is no part of the first picture.
    RunAfterFirstExpose(session->form.get(), [opened_path = *path] { RememberOpenedDatabase(opened_path); });
    // The default boxes take the form as parent, so they can only be made once it exists.
    session->prompts = prompts ? *prompts : MessageBoxPrompts(session->form.get());
    // Must precede FormCreate, which may already report a load error through these prompts.
    session->form->SetPrompts(session->prompts);
    session->form->FormCreate(session->database);
    // Returning moves the unique_ptr, not the Session, so this address stays valid.
    Session* const reopened = session.get();  // owns the form, so outlives the connection
    QObject::connect(session->form.get(), &TForm1::DatabaseRequested, session->form.get(),
                     [reopened](const QString& next) { (void)ReplaceRoadDatabase(*reopened, next); });
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        session->form->move(FitOnScreen(kDesignedFrame, screen->availableGeometry()));
    // A remembered position overrides the designed one set just before.
    if (const std::optional<QPoint> moved = RememberedWindowPosition(kDesignedFrame.size(), AvailableAreas()))
        session->form->move(*moved);
    return session;
}
