// roadfinder: the window. Start-up lives in startup.cpp so that tests can run it.

#include "after_first_expose.h"
#include "arguments.h"
#include "chinese_ui.h"
#include "ending_signals.h"
#include "guarded_application.h"
#include "small_screen.h"
#include "startup.h"
#include "tform1.h"

#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QTimer>

#include <iostream>
#include <sstream>

// Handlers' exceptions are reported by GuardedApplication; one from start-up itself (out of
// memory) may end the program, which is all that can be done then.
int main(int argc, char** argv)  // NOLINT(bugprone-exception-escape)
{
    // Before QApplication, which needs a display: --help and --version work without one.
    std::ostringstream out;
    const auto options = ParseCommandLine(ArgumentWords(argc, argv), out, std::cerr);
    if (const int* exit_status = std::get_if<int>(&options)) {
        std::cout << out.str() << std::flush;
        if (std::cout)
            return *exit_status;
        std::cerr << "roadfinder: 無法寫出結果到標準輸出。\n";
        return kExitFailed;
    }
    // Qt reads only the options handed on to it: a file named like one of them (after "--") stays a file.
    QtCommandLine qt(argc > 0 ? argv[0] : "roadfinder", std::get<StartupOptions>(options));
    GuardedApplication app(qt.argc, qt.argv.data());
    QGuiApplication::setDesktopFileName(QStringLiteral(ROADFINDER_APP_ID));
    if (!InstallTraditionalChinese(app))
        std::cerr << "roadfinder: 找不到 Qt 的繁體中文翻譯（qtbase_zh_TW.qm），Qt 自己的文字將以英文顯示。\n";
    auto started = StartRoadfinder(std::get<StartupOptions>(options));
    if (const int* exit_status = std::get_if<int>(&started))
        return *exit_status;
    const auto& session = std::get<std::unique_ptr<Session>>(started);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        ScrollWhenScreenIsSmaller(*session->form, screen->availableGeometry());
    // The icon's SVG engine is a plugin of its own: loaded once the window is on screen.
    RunAfterFirstExpose(session->form.get(),
                        [] { QApplication::setWindowIcon(QIcon(QStringLiteral(":/roadfinder.svg"))); });
    if (!EndOnSignals(app, *session->form))
        std::cerr << "roadfinder: 無法攔截結束訊號，被結束時未寫入的修改可能遺失。\n";
    session->form->show();
    // For start-up timing (bench/run.sh): end on the first event-loop turn after the show.
    if (qEnvironmentVariableIntValue("ROADFINDER_QUIT_AFTER_SHOW") == 1)
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    // For the installed program's checks: end once the grid, made after the first show, shows
    // the table (status 0) or has failed to (status 1, after its message box).
    if (qEnvironmentVariableIntValue("ROADFINDER_QUIT_AFTER_GRID") == 1)
        QObject::connect(session->form.get(), &TForm1::GridOpened, &app,
                         [&app](bool shown) { app.exit(shown ? 0 : 1); });
    return app.exec();
}
