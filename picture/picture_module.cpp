// SPDX-License-Identifier: MIT
#include "picture_module.h"

#include "network_painter.h"
#include "picture_file.h"

#include <QGuiApplication>

#include <cstdio>

namespace {

QtMessageHandler qt_message_handler = nullptr;  // the one QuietMessageHandler passes on to

// Qt's complaint about an unset runtime directory says nothing about the picture.
void QuietMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (qt_message_handler)
        qt_message_handler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

PictureStatus WritePicture(const NetworkPicture& picture, const std::string& path)
{
    if (auto problem = WriteNetworkPicture(picture, QString::fromStdString(path)))
        return problem->toStdString();
    return std::nullopt;
}

}  // namespace

// Drawing needs fonts, hence a GUI application; it never shows anything, so no display.
extern "C" int roadfinder_run_with_pictures(int argc, char** argv, CliMain run, void* context)
{
    qt_message_handler = qInstallMessageHandler(QuietMessageHandler);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    InstallFontSubstitutes();
    return run(context, &WritePicture);
}
