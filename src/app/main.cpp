// The program's entry point: "--help", "--version" and a wrong option are
// answered here, before the toolkit starts (they need no display); a wrong
// option ends with status 2, as vornctl's wrong command line does;
// everything else goes to
// the toolkit's entry with MyApp.
#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/my_app.h"

wxIMPLEMENT_APP_NO_MAIN(MyApp);

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv, argv + argc);
  const StartupRequest request = parseCommandLine(args);
  if (request.action == StartupRequest::Action::Error) {
    std::fputs(errorText(request).c_str(), stderr);
    return 2;
  }
  if (request.action != StartupRequest::Action::Start) {
    const std::string text =
        request.action == StartupRequest::Action::Help ? usageText() : versionText();
    // A text that did not reach its reader is a failure (a full disk, a closed pipe).
    return std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0 ? 1 : 0;
  }
  return wxEntry(argc, argv);
}
