// A monitored run in the real main window against the simulated generator,
// timed by hand (not by ctest): the application's CPU use while every reply
// changes and while none does, the labels set in each case, and the poll
// period as the generator sees it. Needs a display:
//
//   xvfb-run -a build/bench/monitor_bench [SECONDS_PER_PHASE]   (default 60)
//
// BENCH_EXTRA_LINES=N puts N more (comment) lines into the program, to see
// whether the editor's size changes the cost.
//
// The generator runs in this process on its own thread; its CPU time, and
// that of the thread that watches the line, are read from /proc and left out
// of the application's figure.
#include <dirent.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/command_ids.h"
#include "app/my_frame.h"
#include "app/program_editor.h"
#include "bench_support.h"
#include "common/prompts.h"
#include "run/ser_poller.h"
#include "sim/generator.h"

namespace {

using benchsupport::cpuExcept;
using benchsupport::threadCpu;
using benchsupport::threadIds;
using Clock = std::chrono::steady_clock;

struct Answerer : benchsupport::AnsweringPrompter {
  prompts::Answer message(const std::string& text, const std::string&, prompts::Icon,
                          prompts::Buttons) override {
    std::fprintf(stderr, "message: %s\n", text.c_str());
    return prompts::Answer::Ok;
  }
};

vornsim::RunStatus reply(int k) {
  vornsim::RunStatus r;
  r.totalTime = 600;
  r.remainingTime = 300;  // times stay: only the reply's other bytes change
  r.line = 2;
  r.flags = 0;
  r.a = {true, 1000.0 + k, 50.0};
  r.b = {true, 2000.0, 25.0};
  return r;
}

class BenchApp : public wxApp {
 public:
  bool OnInit() override {
    seconds = argc > 1 ? std::atoi(argv[1].utf8_str()) : 60;
    if (seconds < 1) seconds = 60;
    char deviceDir[] = "/tmp/vorn-bench-devices-XXXXXX";
    char appDir[] = "/tmp/vorn-bench-app-XXXXXX";
    if (!mkdtemp(deviceDir) || !mkdtemp(appDir)) return false;
    setenv("VORN_DEVICE_DIR", deviceDir, 1);
    prompts::install(&answerer);
    const std::set<long> before = threadIds();
    if (!sim.start(deviceDir)) return false;
    for (const long tid : threadIds()) {
      if (!before.count(tid)) notApplication.insert(tid);  // the generator's thread
    }
    observer = std::thread([this] { watchPolls(); });
    frame = new MyFrame("Vorn", wxPoint(10, 30), wxSize(640, 600), wxDEFAULT_FRAME_STYLE,
                        {wxString(appDir) + "/vorn"});
    frame->Show(true);
    timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { measuring ? endPhase() : beginMeasuring(); });
    CallAfter([this] { startPhase(); });
    return true;
  }

  int OnExit() override {
    done = true;
    if (observer.joinable()) observer.join();
    sim.stop();
    return 0;
  }

 private:
  void watchPolls() {
    observerTid = static_cast<long>(::syscall(SYS_gettid));
    std::size_t seen = 0;
    while (!done) {
      if (!sim.waitReceived(seen + 1, 200)) continue;
      const auto now = Clock::now();
      const std::vector<uint8_t> bytes = sim.received();
      std::lock_guard<std::mutex> lock(timesMutex);
      for (; seen < bytes.size(); ++seen) {
        if (bytes[seen] == 0x01 && measuring) pollTimes.push_back(now);
      }
    }
  }

  void startPhase() {
    std::vector<vornsim::RunStatus> script;
    const bool changing = phase == 0;
    for (int k = 0; k < (changing ? seconds * 4 + 100 : 1); ++k) script.push_back(reply(k));
    sim.clearStatusScript();
    sim.scriptStatus(script);
    std::string program = "dwell 600\n1000\n";
    if (const char* extra = std::getenv("BENCH_EXTRA_LINES"))
      for (int i = std::atoi(extra); i > 0; --i) program += "# filler line of a longer program\n";
    frame->editor()->SetValue(program);
    wxCommandEvent run(wxEVT_MENU, ID_RUN);
    frame->ProcessWindowEvent(run);
    // Let the first replies settle (the event loop running), then measure.
    timer.StartOnce(1000);
  }

  void beginMeasuring() {
    {
      std::lock_guard<std::mutex> lock(timesMutex);
      pollTimes.clear();
    }
    notApplication.insert(observerTid);
    cpuAtStart = cpuExcept(notApplication);
    mainAtStart = threadCpu(static_cast<long>(::getpid()));
    labelsAtStart = frame->runControls().labelSets;
    startedAt = Clock::now();
    measuring = true;
    timer.StartOnce(seconds * 1000);
  }

  void endPhase() {
    measuring = false;
    std::lock_guard<std::mutex> lock(timesMutex);
    const double wall = std::chrono::duration<double>(Clock::now() - startedAt).count();
    const double cpu = cpuExcept(notApplication) - cpuAtStart;
    const double mainThread = threadCpu(static_cast<long>(::getpid())) - mainAtStart;
    const long labels = frame->runControls().labelSets - labelsAtStart;
    std::vector<double> periods;
    for (std::size_t i = 1; i < pollTimes.size(); ++i)
      periods.push_back(
          std::chrono::duration<double, std::milli>(pollTimes[i] - pollTimes[i - 1]).count());
    double mean = 0, spread = 0, low = 1e9, high = 0;
    for (const double p : periods) mean += p;
    if (!periods.empty()) mean /= static_cast<double>(periods.size());
    for (const double p : periods) {
      spread += (p - mean) * (p - mean);
      low = std::min(low, p);
      high = std::max(high, p);
    }
    if (!periods.empty()) spread = std::sqrt(spread / static_cast<double>(periods.size()));
    std::printf(
        "%-22s %5.1f s  CPU %6.3f %% of one core (GUI thread %.3f %%)  labels set %5ld  "
        "polls %4zu  period %.1f ms (sd %.2f, min %.1f, max %.1f)\n",
        phase == 0 ? "replies change:" : "replies never change:", wall, 100.0 * cpu / wall,
        100.0 * mainThread / wall, labels, pollTimes.size(), mean, spread, low, high);
    std::fflush(stdout);
    wxCommandEvent stop(wxEVT_MENU, ID_STOP);
    frame->ProcessWindowEvent(stop);
    ++phase;
    if (phase < 2) {
      CallAfter([this] { startPhase(); });  // Run first lets the stop go out
    } else {
      frame->Close(true);
    }
  }

  vornsim::Generator sim;
  Answerer answerer;
  MyFrame* frame = nullptr;
  wxTimer timer;
  int seconds = 60;
  int phase = 0;
  std::set<long> notApplication;
  std::atomic<long> observerTid{0};
  std::thread observer;
  std::atomic<bool> done{false};
  std::atomic<bool> measuring{false};
  std::mutex timesMutex;
  std::vector<Clock::time_point> pollTimes;
  double cpuAtStart = 0;
  double mainAtStart = 0;
  long labelsAtStart = 0;
  Clock::time_point startedAt;
};

}  // namespace

wxIMPLEMENT_APP(BenchApp);
