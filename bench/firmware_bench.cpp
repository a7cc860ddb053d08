// Upgrade Firmware in the real main window against the simulated generator,
// timed by hand (not by ctest). Needs a display:
//
//   xvfb-run -a build/bench/firmware_bench [IMAGE_KB]   (default 512)
//
// Transfer: an image of IMAGE_KB KB of body to a generator that paces its
// line at 230400 bit/s (ten bits a byte). From the answer to the second
// confirmation to the last byte's arrival at the generator, held against the
// line time of the bytes sent in that span (stop sequence, attention, the
// frame); and the application's CPU time per MB sent.
//
// The same transfer without the window (the command's logic with a window
// that draws nothing) tells the sending apart from the drawing.
//
// Silent generator: a generator that answers nothing. From the command to its
// message (the confirmations answered at once), and the CPU meanwhile.
//
// The generator runs in this process on its own thread; its CPU time and that
// of the thread that watches the line are read from /proc and left out of the
// application's figures.
#include <dirent.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <wx/app.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/command_ids.h"
#include "app/my_frame.h"
#include "bench_support.h"
#include "common/prompts.h"
#include "maintenance/firmware_upgrade.h"
#include "sim/generator.h"
#include "sim/wire_records.h"

namespace {

using benchsupport::cpuExcept;
using benchsupport::threadCpu;
using benchsupport::threadIds;
using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// Answers every question with OK and notes when the confirmations and the
// message came, and the application's CPU at the last confirmation.
struct Answerer : benchsupport::AnsweringPrompter {
  prompts::Answer message(const std::string& text, const std::string& title, prompts::Icon,
                          prompts::Buttons buttons) override {
    if (buttons == prompts::Buttons::OkCancel) {
      confirmedAt = Clock::now();
      cpuAtConfirmation = cpuExcept(*notApplication);
      guiAtConfirmation = threadCpu(static_cast<long>(::getpid()));
    } else {
      messageAt = Clock::now();
      lastMessage = title + ": " + text.substr(0, text.find('\n'));
    }
    return prompts::Answer::Ok;
  }

  const std::set<long>* notApplication = nullptr;
  Clock::time_point confirmedAt, messageAt;
  double cpuAtConfirmation = 0;
  double guiAtConfirmation = 0;
  std::string lastMessage;
};

class BenchApp : public wxApp {
 public:
  bool OnInit() override {
    const long kb = argc > 1 ? std::atol(argv[1].utf8_str()) : 512;
    bodySize = static_cast<std::size_t>(kb > 0 ? kb : 512) * 1024;
    char deviceDir[] = "/tmp/vorn-bench-devices-XXXXXX";
    char appDir[] = "/tmp/vorn-bench-app-XXXXXX";
    if (!mkdtemp(deviceDir) || !mkdtemp(appDir)) return false;
    appFolder = appDir;
    writeImage(appFolder + "/firmware");
    setenv("VORN_DEVICE_DIR", deviceDir, 1);
    answerer.notApplication = &notApplication;
    prompts::install(&answerer);
    vornsim::Config config;
    config.pacedLine = true;
    sim.setConfig(config);
    const std::set<long> before = threadIds();
    if (!sim.start(deviceDir)) return false;
    for (const long tid : threadIds()) {
      if (!before.count(tid)) notApplication.insert(tid);  // the generator's thread
    }
    frame = new MyFrame("Vorn", wxPoint(10, 30), wxSize(640, 600), wxDEFAULT_FRAME_STYLE,
                        {wxString(appDir) + "/vorn"});
    frame->Show(true);
    CallAfter([this] { transfer(); });
    return true;
  }

  int OnExit() override {
    sim.stop();
    std::error_code ignored;
    std::filesystem::remove_all(appFolder, ignored);
    return 0;
  }

 private:
  void writeImage(const std::string& folder) {
    std::filesystem::create_directories(folder);
    std::vector<std::uint8_t> body(bodySize);
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<std::uint8_t>(i * 31 + 7);
    const std::uint16_t crc = vornsim::crc16Xmodem(body);
    std::ofstream out(folder + "/vorn.bin", std::ios::binary);
    out.put(static_cast<char>(crc & 0xFF)).put(static_cast<char>(crc >> 8));
    out.write(reinterpret_cast<const char*>(body.data()),
              static_cast<std::streamsize>(body.size()));
  }

  void upgrade() {
    wxCommandEvent command(wxEVT_MENU, ID_UPGRADE_FIRMWARE);
    frame->ProcessWindowEvent(command);
  }

  void transfer() {
    // Let the start-up stop go out first.
    sim.waitReceived(15, 3000);
    sim.waitIdle(100, 3000);
    sim.clearReceived();
    // Wake-up, stop sequence, attention, the frame.
    const std::size_t total = 5 + 10 + 1 + 9 + bodySize;
    std::atomic<long> watcherTid{0};
    Clock::time_point lastByteAt;
    double cpuAtLastByte = 0;
    double guiAtLastByte = 0;
    std::thread watcher([&] {
      watcherTid = static_cast<long>(::syscall(SYS_gettid));
      sim.waitReceived(total, 120000);
      lastByteAt = Clock::now();
      std::set<long> excluded = notApplication;
      excluded.insert(watcherTid);
      cpuAtLastByte = cpuExcept(excluded);
      guiAtLastByte = threadCpu(static_cast<long>(::getpid()));
    });
    while (watcherTid == 0) std::this_thread::yield();
    notApplication.insert(watcherTid);
    upgrade();
    watcher.join();
    const bool complete = sim.received().size() >= total;
    const std::size_t sent = total - 5;  // after the confirmation: all but the wake-up
    const double wire = static_cast<double>(sent) * 10.0 / 230400.0;
    const double took = seconds(lastByteAt - answerer.confirmedAt);
    const double cpu = cpuAtLastByte - answerer.cpuAtConfirmation;
    const double mb = static_cast<double>(sent) / (1024.0 * 1024.0);
    std::printf("transfer of %zu KB, paced line: %s\n", bodySize / 1024,
                complete ? "all bytes arrived" : "INCOMPLETE");
    std::printf(
        "  confirmation to last byte %.3f s, line time of the %zu bytes %.3f s, "
        "ratio %.4f (goal <= 1.02)\n",
        took, sent, wire, took / wire);
    const double gui = guiAtLastByte - answerer.guiAtConfirmation;
    std::printf("  application CPU %.1f ms, %.2f ms per MB sent (goal <= 10); GUI thread %.1f ms\n",
                cpu * 1e3, cpu * 1e3 / mb, gui * 1e3);
    std::printf("  outcome: %s\n", answerer.lastMessage.c_str());
    std::fflush(stdout);
    notApplication.erase(watcherTid);
    CallAfter([this] { transferWithoutWindow(); });
  }

  // Counts what the command asks of the window and draws nothing.
  struct NoWindow : benchsupport::NoWindow {
    void showProgress(std::size_t, std::size_t total) override { progress += total > 0; }
    void keepAlive() override { ++alive; }
    int progress = 0;
    int alive = 0;
  };

  void transferWithoutWindow() {
    sim.clearReceived();
    const std::size_t total = 5 + 10 + 1 + 9 + bodySize;
    const double before = threadCpu(static_cast<long>(::getpid()));
    NoWindow window;
    upgradeFirmware(frame->generator().device(), window, appFolder + "/firmware/vorn.bin");
    const double cpu = threadCpu(static_cast<long>(::getpid())) - before;
    const double mb = static_cast<double>(total - 5) / (1024.0 * 1024.0);
    std::printf(
        "the same without the window: CPU %.1f ms in all, %.2f ms per MB sent "
        "(bar moved %d times, window kept alive %d times)%s\n",
        cpu * 1e3, cpu * 1e3 / mb, window.progress, window.alive,
        sim.received().size() >= total ? "" : " INCOMPLETE");
    std::fflush(stdout);
    CallAfter([this] { silent(); });
  }

  void silent() {
    vornsim::Fault quiet{};
    quiet.kind = vornsim::FaultKind::Silence;
    quiet.command = -1;
    quiet.times = -1;
    sim.addFault(quiet);
    const double cpuBefore = cpuExcept(notApplication);
    const double guiBefore = threadCpu(static_cast<long>(::getpid()));
    const auto start = Clock::now();
    upgrade();
    const double took = seconds(answerer.messageAt - start);
    const double cpu = cpuExcept(notApplication) - cpuBefore;
    const double gui = threadCpu(static_cast<long>(::getpid())) - guiBefore;
    std::printf(
        "silent generator: command to message %.3f s (goal <= 2), application CPU "
        "%.1f ms (GUI thread %.1f ms)\n",
        took, cpu * 1e3, gui * 1e3);
    std::printf("  outcome: %s\n", answerer.lastMessage.c_str());
    std::fflush(stdout);
    sim.clearFaults();
    frame->Close(true);
  }

  vornsim::Generator sim;
  Answerer answerer;
  MyFrame* frame = nullptr;
  std::set<long> notApplication;
  std::string appFolder;
  std::size_t bodySize = 0;
};

}  // namespace

wxIMPLEMENT_APP(BenchApp);
