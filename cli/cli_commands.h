#pragma once
// Runs one command of roadfinder-cli over the core, as the window would.

#include "cli_options.h"
#include "picture_module.h"

#include <ostream>

// Exit codes: 0 done, 1 the program's message (or a database or load error), 2 misuse.
// `write_picture` is set when --picture was given.
int RunCliCommand(const CliOptions& options, std::ostream& out, std::ostream& err,
                  PictureWriter write_picture = nullptr);
