// vornctl's entry point: the toolkit's base (no window) for the settings
// files, kept quiet, then the command line.
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>

#include "cli/cli_app.h"
#include "cli/exit_codes.h"

namespace {

// The toolkit's own reports (an assertion on a settings line it cannot
// take, a warning about the file's form) are for the window's developers:
// on a terminal they would only stand between a script and vornctl's output,
// which tells what a command did.
void ignoreAssertion(const wxString&, int, const wxString&, const wxString&, const wxString&) {}

class QuietLog : public wxLog {
 protected:
  void DoLogRecord(wxLogLevel, const wxString&, const wxLogRecordInfo&) override {}
};

}  // namespace

int main(int argc, char** argv) {
  const wxInitializer toolkitBase;
  if (!toolkitBase.IsOk()) {
    std::fprintf(stderr, "vornctl: cannot initialise\n");
    return cli::EXIT_FAILED;
  }
  wxSetAssertHandler(ignoreAssertion);
  delete wxLog::SetActiveTarget(new QuietLog);
  return cli::runCli(argc, argv);
}
