// vornctl's entry point: the command line. No toolkit: the settings files
// are read by the common code, as the window reads them.
#include "cli/cli_app.h"

int main(int argc, char** argv) {
  return cli::runCli(argc, argv);
}
