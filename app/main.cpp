// roadfinder: the window. Start-up lives in startup.cpp so that tests can run it.

#include "guarded_application.h"
#include "network_painter.h"
#include "startup.h"
#include "tform1.h"

int main(int argc, char** argv) {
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
    return app.exec();
}
