#pragma once
// The commands of roadfinder-cli over the core, as the window would answer. Each is an
// entry of CliCommands() (cli_options.h); these are the ones cli_batch.cpp holds.

#include "cli_options.h"

int RunBatch(const CliOptions& options, CliStreams& streams);
int RunMatrix(const CliOptions& options, CliStreams& streams);
// cli_exchange.cpp
int RunExport(const CliOptions& options, CliStreams& streams);
int RunImport(const CliOptions& options, CliStreams& streams);
