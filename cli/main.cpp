// roadfinder-cli: what the window shows, on standard output.

#include "arguments.h"
#include "cli_options.h"
#include "cli_output.h"
#include "install_layout.h"
#include "picture_module.h"

#include <QCoreApplication>
#include <QLibrary>

#include <iostream>
#include <sstream>

namespace {

// What main read, handed through the picture module to the run.
struct CliRun {
    CliOptions options;
    std::ostream& out;
    bool in_open;  // whether standard input was open at the start
};

// Runs the command; what it writes reaches standard output only when it succeeds (batch
// streams). Output that could not be written is a failure of its own.
int RunParsed(void* context, PictureWriter write_picture)
{
    auto& run = *static_cast<CliRun*>(context);
    const CliCommand& command = *run.options.command;
    std::ostringstream buffered;
    CliStreams streams{std::cin, command.streams_output ? run.out : buffered, std::cerr, write_picture,
                       run.in_open};
    int status = command.run(run.options, streams);
    if (status == kExitDone && !command.streams_output)
        run.out << buffered.str();
    return status;
}

// In the program's private folder (install_layout), in the build tree as when installed.
QString PictureModulePath()
{
    return PictureModuleInstallPath();
}

PictureStatus PictureModuleMissing(const NetworkPicture&, const std::string&)
{
    return "無法載入繪圖元件 " + PictureModulePath().toStdString() + "，無法寫出圖檔";
}

int RunCommand(int argc, char** argv, CliRun& run)
{
    if (run.options.picture_path.empty()) {
        QCoreApplication app(argc, argv);
        return RunParsed(&run, nullptr);
    }
    QLibrary module(PictureModulePath());
    const auto run_with_pictures =
        reinterpret_cast<decltype(&roadfinder_run_with_pictures)>(module.resolve(kPictureEntryPoint));
    if (run_with_pictures)
        return run_with_pictures(argc, argv, &RunParsed, &run);
    QCoreApplication app(argc, argv);
    return RunParsed(&run, &PictureModuleMissing);
}

int Run(int argc, char** argv, std::ostream& out, bool in_open)
{
    const auto parsed = ParseCliArgumentsOrFail(ArgumentWords(argc, argv));
    const auto* read = std::get_if<CliOptions>(&parsed);
    if (!read) {
        std::cerr << MisuseText(kCliName, *std::get_if<std::string>(&parsed));
        return kExitMisuse;
    }
    const CliOptions& options = *read;
    if (options.help) {
        out << CliUsage();
        return kExitDone;
    }
    if (options.version) {
        out << VersionText(kCliName);
        return kExitDone;
    }
    CliRun run{options, out, in_open};
    return RunCommand(argc, argv, run);
}

}  // namespace

int main(int argc, char* argv[])
{
    std::ios::sync_with_stdio(false);  // batch reads and writes through the streams' own buffers
    const StandardDescriptors descriptors = KeepStandardDescriptors();
    StdoutBuffer stdout_buffer(descriptors.out_open);
    std::ostream out(&stdout_buffer);
    int status = Run(argc, argv, out, descriptors.in_open);
    out.flush();
    if (stdout_buffer.error() != 0) {
        std::cerr << "roadfinder-cli: 無法寫出結果到標準輸出：" << OutputErrorText(stdout_buffer.error())
                  << "。\n";
        status = kExitFailed;
    }
    return status;
}
