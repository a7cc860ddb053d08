// Start-up of the window beside a bare toolkit frame, in the same run: each
// program is started in turn (with a home and a device folder of its own, so
// that no settings and no generator are found), and the time from its start
// to the mapping of its window on the X server, and its peak resident memory
// once it has settled, are taken. Prints the median of each and the ratios.
// Needs a display of its own (nothing else may map windows on it):
//
//   xvfb-run -a build/bench/startup_bench [RUNS [PROGRAM]]
//
// (default 10 of each; PROGRAM: another build of the window to set beside
// the bare frame, such as one of an earlier version).
#include <X11/Xlib.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Sample {
  double mapMs = 0;
  double peakMb = 0;
};

double statusMb(pid_t pid, const char* field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(field, 0) == 0)
      return std::atof(line.c_str() + std::string(field).size()) / 1024;
  }
  return 0;
}

// Starts program and waits for its first top-level window to be mapped.
bool startOnce(Display* display, const std::string& program, const std::string& folder,
               Sample& sample) {
  // What was mapped before is not this program's.
  while (XPending(display)) {
    XEvent ignored;
    XNextEvent(display, &ignored);
  }
  const auto started = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("HOME", folder.c_str(), 1);
    setenv("VORN_DEVICE_DIR", folder.c_str(), 1);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  bool mapped = false;
  const int fd = ConnectionNumber(display);
  while (!mapped && Clock::now() - started < std::chrono::seconds(20)) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && !event.xmap.override_redirect) {
        mapped = true;
        sample.mapMs = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
        break;
      }
    }
    if (!mapped) {
      fd_set readable;
      FD_ZERO(&readable);
      FD_SET(fd, &readable);
      timeval wait{0, 2000};
      select(fd + 1, &readable, nullptr, nullptr, &wait);
    }
  }
  // Settled: drawn, the poller's first cycle done.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  sample.peakMb = statusMb(pid, "VmHWM:");
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return mapped;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 10;
  if (runs < 1) runs = 10;
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "startup_bench: no display (run it under xvfb-run)\n");
    return 2;
  }
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  char pattern[] = "/tmp/vorn-startup-bench-XXXXXX";
  const std::string folder = mkdtemp(pattern);

  const std::string programs[2] = {BARE_FRAME_PATH, argc > 2 ? argv[2] : VORN_PATH};
  std::vector<double> mapMs[2], peakMb[2];
  // One start of each first, not counted: the files are in the page cache after.
  for (int round = -1; round < runs; ++round) {
    for (int p = 0; p < 2; ++p) {
      Sample sample;
      if (!startOnce(display, programs[p], folder, sample)) {
        std::fprintf(stderr, "startup_bench: %s mapped no window\n", programs[p].c_str());
        return 1;
      }
      if (round < 0) continue;
      mapMs[p].push_back(sample.mapMs);
      peakMb[p].push_back(sample.peakMb);
    }
  }
  std::filesystem::remove_all(folder);
  XCloseDisplay(display);

  const double bareMs = median(mapMs[0]), vornMs = median(mapMs[1]);
  const double bareMb = median(peakMb[0]), vornMb = median(peakMb[1]);
  std::printf("%d starts of each, medians\n", runs);
  std::printf("  bare frame:  %7.1f ms to the mapped window, peak memory %6.1f MB\n", bareMs,
              bareMb);
  std::printf("  vorn window: %7.1f ms to the mapped window, peak memory %6.1f MB\n", vornMs,
              vornMb);
  std::printf("  ratio:       %7.2f x in time,                  %6.2f x in memory\n",
              vornMs / bareMs, vornMb / bareMb);
  return 0;
}
