#pragma once
// Runs one command of roadfinder-cli over the core, as the window would.

#include "cli_options.h"

#include <ostream>

// Exit codes: 0 done, 1 the program's message (or a database or load error), 2 misuse.
int RunCliCommand(const CliOptions& options, std::ostream& out, std::ostream& err);
