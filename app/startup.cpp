#include "startup.h"

#include "tform1.h"

#include <QCommandLineParser>
#include <QFont>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cstdio>

namespace {

const QString kConnectionName = QStringLiteral("roadfinder");
// The design's outer frame: left -77, top 89, 956 x 597.
const QRect kDesignedFrame(QPoint(-77, 89), QSize(956, 597));

int Clamp(int start, int length, int area_start, int area_length)
{
    // Too big for the area: keep the start (title bar, close button) visible.
    return std::max(area_start, std::min(start, area_start + area_length - length));
}

}  // namespace

std::variant<StartupOptions, int> ParseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("道路路徑查詢：選擇起點與目的地，顯示行經之路徑。"));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("顯示這份說明。"));
    parser.addOption(help);
    const QCommandLineOption db(QStringLiteral("db"),
                                QStringLiteral("道路資料庫檔案（預設為目前資料夾中的 db2.mdb）。"),
                                QStringLiteral("PATH"));
    parser.addOption(db);
    StartupOptions options;
    if (!parser.parse(arguments) || !parser.positionalArguments().isEmpty()) {
        const QString problem =
            parser.errorText().isEmpty()
                ? QStringLiteral("多餘的參數：%1").arg(parser.positionalArguments().join(' '))
                : parser.errorText();
        std::fprintf(stderr, "roadfinder: error: %s\n", qPrintable(problem));
        return 1;
    }
    if (parser.isSet(help)) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    if (parser.isSet(db))
        options.database_path = parser.value(db);
    return options;
}

QPoint FitOnScreen(const QRect& designed_frame, const QRect& available)
{
    return QPoint(Clamp(designed_frame.left(), designed_frame.width(), available.left(), available.width()),
                  Clamp(designed_frame.top(), designed_frame.height(), available.top(), available.height()));
}

Session::~Session()
{
    form.reset();  // the grid's model still uses the connection
    CloseRoadDatabase(database);
}

std::variant<std::unique_ptr<Session>, int> StartRoadfinder(const StartupOptions& options,
                                                            const std::optional<Prompts>& prompts)
{
    auto opened = OpenRoadDatabase(options.database_path, kConnectionName);
    if (const auto* error = std::get_if<StorageError>(&opened)) {
        (prompts ? *prompts : MessageBoxPrompts(nullptr)).show_error(error->message);
        return 1;
    }
    auto session = std::make_unique<Session>();
    session->database = std::get<RoadDatabase>(opened);
    session->form = std::make_unique<TForm1>();
    if (prompts)
        session->form->SetPrompts(*prompts);
    session->form->FormCreate(session->database);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        session->form->move(FitOnScreen(kDesignedFrame, screen->availableGeometry()));
    return session;
}
