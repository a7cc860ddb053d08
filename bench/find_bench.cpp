// Find in the real window's editor holding a program of 700,000 lines (about
// 10 MB): the first Find (to the last line, the farthest a next match can
// be), the next match from there, a search that finds nothing (the whole text
// read), with and without match case, finding while a query is typed, and
// Replace All of a word on every line. Needs a display:
//
//   xvfb-run -a build/bench/find_bench [LINES]   (default 700000)
#include <stdlib.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "app/find_bar.h"
#include "app/my_frame.h"
#include "app/program_editor.h"
#include "bench_support.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

class BenchApp : public wxApp {
 public:
  bool OnInit() override {
    lines = argc > 1 ? std::atol(argv[1].utf8_str()) : 700000;
    if (lines < 10) lines = 700000;
    char deviceDir[] = "/tmp/vorn-bench-devices-XXXXXX";
    char appDir[] = "/tmp/vorn-bench-app-XXXXXX";
    if (!mkdtemp(deviceDir) || !mkdtemp(appDir)) return false;
    setenv("VORN_DEVICE_DIR", deviceDir, 1);
    prompts::install(&answerer);
    frame = new MyFrame("Vorn", wxPoint(10, 30), wxSize(640, 600), wxDEFAULT_FRAME_STYLE,
                        {wxString(appDir) + "/vorn"});
    frame->Show(true);
    CallAfter([this] { measure(); });
    return true;
  }

 private:
  void measure() {
    std::string text;
    text.reserve(static_cast<std::size_t>(lines) * 16);
    for (long i = 1; i < lines; ++i) {
      text += i % 50 == 1 ? "dwell 4\n" : std::to_string(1000 + i % 9000) + "  # step\n";
    }
    text += "9999  # the last line\n";
    frame->editor()->setUtf8Text(text);
    frame->editor()->SetSelection(0, 0);
    wxYield();
    std::printf("program: %ld lines, %.1f MB\n", lines, text.size() / 1e6);

    FindBar* bar = frame->editorFindBar();
    const auto query = [bar](const char* what, bool matchCase) {
      bar->findField->ChangeValue(what);
      bar->matchCase->SetValue(matchCase);
    };
    const auto time = [this, bar](const char* what, SearchDirection direction) {
      const auto start = Clock::now();
      bar->find(direction);
      const double ms = msSince(start);
      long from = 0, to = 0;
      frame->editor()->GetSelection(&from, &to);
      std::printf("  %-44s %8.1f ms  (%s, at %ld)\n", what, ms,
                  bar->message().empty() ? "found" : bar->message().utf8_str().data(), from);
    };
    query("the last", false);
    time("first Find, match on the last line", SearchDirection::Forward);
    query("step", false);
    time("next match (the line after)", SearchDirection::Forward);
    frame->editor()->SetSelection(0, 0);
    query("step", false);
    time("next match from the top", SearchDirection::Forward);
    query("absent", false);
    time("nothing found, any case", SearchDirection::Forward);
    query("absent", true);
    time("nothing found, match case", SearchDirection::Forward);

    // Typed into the find field: each key searches from the current match.
    frame->editor()->SetSelection(0, 0);
    bar->matchCase->SetValue(false);
    bar->findField->ChangeValue("");
    double slowest = 0;
    for (const char* typed : {"t", "th", "the", "the ", "the l", "the la", "the las"}) {
      const auto start = Clock::now();
      bar->findField->SetValue(typed);
      slowest = std::max(slowest, msSince(start));
    }
    std::printf("  %-44s %8.1f ms  (slowest key of 7)\n", "finding while typing \"the las\"",
                slowest);

    query("step", true);
    bar->replaceField->ChangeValue("pace");
    auto start = Clock::now();
    bar->replaceEverything();
    std::printf("  %-44s %8.1f ms  (%s)\n", "Replace All on every line", msSince(start),
                bar->message().utf8_str().data());
    start = Clock::now();
    frame->editor()->Undo();
    std::printf("  %-44s %8.1f ms\n", "its undo", msSince(start));
    std::fflush(stdout);
    frame->editor()->SetValue("");
    frame->Close(true);
  }

  benchsupport::AnsweringPrompter answerer;
  MyFrame* frame = nullptr;
  long lines = 700000;
};

}  // namespace

wxIMPLEMENT_APP(BenchApp);
