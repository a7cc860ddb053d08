// vornctl's command line: the options and subcommands (parsed by CLI11), the
// help text with the exit statuses, and the dispatch to the subcommands.
#pragma once

namespace cli {

// The whole program after its toolkit base is initialised; returns the exit status.
int runCli(int argc, char** argv);

}  // namespace cli
