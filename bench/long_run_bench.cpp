// The window's memory over a one-hour monitored run, time-scaled: the 14,400
// polls of an hour (one each 250 ms) go through the real main window against
// the simulated generator with a 5 ms cycle instead, and every reply changes
// rows A and B, so that the run's record (the run log) and the plot take a
// point from each. Prints the resident memory before the run, after it, and
// their difference, with the record's samples and the plot's points, and the
// time the plot takes to redraw at the end. Needs a display:
//
//   xvfb-run -a build/bench/long_run_bench [POLLS]   (default 14400)
#include <stdlib.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/notebook.h>
#include <wx/timer.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/command_ids.h"
#include "app/my_frame.h"
#include "app/program_editor.h"
#include "bench_support.h"
#include "run/frequency_plot_ui.h"
#include "run/ser_poller.h"
#include "sim/generator.h"

namespace {

using Clock = std::chrono::steady_clock;

// Resident memory of this process in MB, now and at its peak.
double residentMb(const char* field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(field, 0) == 0)
      return std::atof(line.c_str() + std::string(field).size()) / 1024;
  }
  return 0;
}

vornsim::RunStatus reply(int k) {
  vornsim::RunStatus r;
  r.totalTime = 3600;
  r.remainingTime = 3600 - k / 4;
  r.line = static_cast<uint16_t>(2 + k % 50);
  r.flags = 0;
  r.a = {true, 100.0 + (k % 997) * 7.5, 50.0};
  r.b = {true, 20.0 + (k % 13), 10.0 + k % 80};
  return r;
}

class BenchApp : public wxApp {
 public:
  bool OnInit() override {
    polls = argc > 1 ? std::atoi(argv[1].utf8_str()) : 14400;
    if (polls < 1) polls = 14400;
    char deviceDir[] = "/tmp/vorn-bench-devices-XXXXXX";
    char appDir[] = "/tmp/vorn-bench-app-XXXXXX";
    if (!mkdtemp(deviceDir) || !mkdtemp(appDir)) return false;
    setenv("VORN_DEVICE_DIR", deviceDir, 1);
    prompts::install(&answerer);
    if (!sim.start(deviceDir)) return false;
    frame = new MyFrame("Vorn", wxPoint(10, 30), wxSize(640, 600), wxDEFAULT_FRAME_STYLE,
                        {wxString(appDir) + "/vorn"});
    frame->Show(true);
    timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { check(); });
    CallAfter([this] { timer.StartOnce(1500); });  // the start-up stop, then settle
    return true;
  }

  int OnExit() override {
    sim.stop();
    return 0;
  }

 private:
  void check() {
    if (!started) return begin();
    const std::size_t seen = countPolls();
    if (seen < static_cast<std::size_t>(polls) + firstPoll) {
      timer.StartOnce(500);
      return;
    }
    finish();
  }

  std::size_t countPolls() const {
    std::size_t count = 0;
    for (const uint8_t byte : sim.received())
      if (byte == 0x01) ++count;
    return count;
  }

  void begin() {
    started = true;
    std::vector<vornsim::RunStatus> script;
    for (int k = 0; k < polls + 50; ++k) script.push_back(reply(k));
    sim.clearStatusScript();
    sim.scriptStatus(script);
    frame->pages().notebook->SetSelection(0);
    wxYield();
    startMb = residentMb("VmRSS:");
    firstPoll = countPolls();
    startedAt = Clock::now();
    static_cast<serPoller*>(frame->generator().poller())->cycleMilliseconds = 5;
    // The replies report lines 2 to 51: the program has them all.
    wxString program = "dwell 3600\n";
    for (int line = 2; line <= 51; ++line) program += "1000\n";
    frame->editor()->SetValue(program);
    wxCommandEvent run(wxEVT_MENU, ID_RUN);
    frame->ProcessWindowEvent(run);
    timer.StartOnce(500);
  }

  void finish() {
    static_cast<serPoller*>(frame->generator().poller())->cycleMilliseconds = 250;
    const double wall = std::chrono::duration<double>(Clock::now() - startedAt).count();
    // What the last polls handed over is shown before memory is read.
    for (int i = 0; i < 20; ++i) {
      wxMilliSleep(10);
      wxYield();
    }
    const double endMb = residentMb("VmRSS:");
    // The plot drawn anew, as the hour's points stand, while the run goes on.
    constexpr int REDRAWS = 50;
    const auto redrawStart = Clock::now();
    for (int i = 0; i < REDRAWS; ++i) {
      frame->pages().frequencyPlot->Refresh(false);
      frame->pages().frequencyPlot->Update();
    }
    const double redrawMs =
        std::chrono::duration<double, std::milli>(Clock::now() - redrawStart).count() / REDRAWS;
    // The simulated generator in this process frees its scripted hour of
    // replies as it answers them, so the resident memory alone understates
    // what the window keeps: the record's and the plot's own size beside it.
    const std::size_t samples = frame->monitoredRun() ? frame->monitoredRun()->samples().size() : 0;
    const std::size_t points = frame->pages().frequencyPlot->trace().points().size();
    const double keptMb =
        static_cast<double>(samples * sizeof(RunSample) + points * sizeof(PlotPoint)) / (1 << 20);
    std::printf(
        "polls %zu in %.1f s: resident %.1f MB before the run, %.1f MB after (%+.1f MB, "
        "peak %.1f MB); run record %zu samples and plot %zu points (%.1f MB), plot redrawn "
        "in %.2f ms\n",
        countPolls() - firstPoll, wall, startMb, endMb, endMb - startMb, residentMb("VmHWM:"),
        samples, points, keptMb, redrawMs);
    std::fflush(stdout);
    wxCommandEvent stop(wxEVT_MENU, ID_STOP);
    frame->ProcessWindowEvent(stop);
    frame->Close(true);
  }

  vornsim::Generator sim;
  benchsupport::AnsweringPrompter answerer;
  MyFrame* frame = nullptr;
  wxTimer timer;
  int polls = 14400;
  bool started = false;
  std::size_t firstPoll = 0;
  double startMb = 0;
  Clock::time_point startedAt;
};

}  // namespace

wxIMPLEMENT_APP(BenchApp);
