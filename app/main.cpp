// roadfinder: the window. Start-up lives in startup.cpp so that tests can run it.

#include "guarded_application.h"
#include "network_painter.h"
#include "startup.h"
#include "tform1.h"

#include <QTimer>

// Handlers' exceptions are reported by GuardedApplication; one from start-up itself (out of
// memory) may end the program, which is all that can be done then.
int main(int argc, char** argv)  // NOLINT(bugprone-exception-escape)
{
    GuardedApplication app(argc, argv);
    const auto options = ParseCommandLine(app.arguments());
    if (const int* exit_status = std::get_if<int>(&options))
        return *exit_status;
    InstallFontSubstitutes();
    auto started = StartRoadfinder(std::get<StartupOptions>(options));
    if (const int* exit_status = std::get_if<int>(&started))
        return *exit_status;
    const auto& session = std::get<std::unique_ptr<Session>>(started);
    session->form->show();
    // For start-up timing (bench/run.sh): end on the first event-loop turn after the show.
    if (qEnvironmentVariableIntValue("ROADFINDER_QUIT_AFTER_SHOW") == 1)
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
