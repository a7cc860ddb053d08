// vornctl's entry point: the toolkit's base (no window) for the settings
// files, then the command line.
#include <wx/init.h>

#include <cstdio>

#include "cli/cli_app.h"
#include "cli/exit_codes.h"

int main(int argc, char** argv) {
  const wxInitializer toolkitBase;
  if (!toolkitBase.IsOk()) {
    std::fprintf(stderr, "vornctl: cannot initialise\n");
    return cli::EXIT_FAILED;
  }
  return cli::runCli(argc, argv);
}
