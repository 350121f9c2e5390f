// roadfinder-cli: what the window shows, on standard output.

#include "cli_commands.h"
#include "cli_options.h"

#include <QCoreApplication>
#include <QStringList>

#include <iostream>
#include <sstream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    std::vector<std::string> args;
    const QStringList words = app.arguments();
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
