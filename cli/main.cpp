// roadfinder-cli: what the window shows, on standard output.

#include "cli_commands.h"
#include "cli_options.h"
#include "install_layout.h"
#include "picture_module.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>

#include <cstring>
#include <iostream>
#include <sstream>

namespace {

int RunCli(int, char**, PictureWriter write_picture)
{
    std::vector<std::string> args;
    const QStringList words = QCoreApplication::arguments();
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
    const int status = RunCliCommand(*parsed.options, out, std::cerr, write_picture);
    if (status == 0)
        std::cout << out.str();
    return status;
}

bool WantsPicture(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--picture", 9) == 0)
            return true;
    }
    return false;
}

// In the program's private folder (install_layout), in the build tree as when installed.
QString PictureModulePath()
{
    return PictureModuleInstallPath();
}

std::string PictureModuleMissing(const NetworkPicture&, const std::string&)
{
    return "roadfinder-cli: 無法載入繪圖元件 " + PictureModulePath().toStdString() + "，無法寫出圖檔";
}

}  // namespace

int main(int argc, char* argv[])
{
    if (WantsPicture(argc, argv)) {
        QLibrary module(PictureModulePath());
        const auto run_with_pictures =
            reinterpret_cast<decltype(&roadfinder_run_with_pictures)>(module.resolve(kPictureEntryPoint));
        if (run_with_pictures)
            return run_with_pictures(argc, argv, &RunCli);
        QCoreApplication app(argc, argv);
        return RunCli(argc, argv, &PictureModuleMissing);
    }
    QCoreApplication app(argc, argv);
    return RunCli(argc, argv, nullptr);
}
