// roadfinder-cli: what the window shows, on standard output.

#include "cli_commands.h"
#include "cli_options.h"

#include "network_painter.h"

#include <QGuiApplication>
#include <QStringList>

#include <cstdio>
#include <cstring>
#include <memory>

#include <iostream>
#include <sstream>

namespace {

QtMessageHandler qt_message_handler = nullptr;  // the one QuietMessageHandler passes on to

// Qt's complaint about an unset runtime directory says nothing about our output.
void QuietMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (qt_message_handler)
        qt_message_handler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

// Drawing needs fonts, hence a GUI application; it never shows anything, so no display.
std::unique_ptr<QCoreApplication> MakeApplication(int& argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--picture", 9) == 0) {
            qt_message_handler = qInstallMessageHandler(QuietMessageHandler);
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
            auto app = std::make_unique<QGuiApplication>(argc, argv);
            InstallFontSubstitutes();
            return app;
        }
    }
    return std::make_unique<QCoreApplication>(argc, argv);
}

} // namespace

int main(int argc, char* argv[])
{
    const std::unique_ptr<QCoreApplication> app = MakeApplication(argc, argv);
    std::vector<std::string> args;
    const QStringList words = app->arguments();
    for (int i = 1; i < words.size(); ++i)
        args.push_back(words[i].toStdString());

    const CliParse parsed = ParseCliArguments(args);
    if (!parsed.options) {
        std::cerr << "roadfinder-cli: " << parsed.error << "\n\n" << CliUsage();
        return 2;
    }
    if (parsed.options->help) {
        std::cout << CliUsage();
        return 0;
    }
    // Buffered so that nothing reaches standard output when the command fails.
    std::ostringstream out;
    const int status = RunCliCommand(*parsed.options, out, std::cerr);
    if (status == 0)
        std::cout << out.str();
    return status;
}
