// What the hand-run benchmarks share: CPU time of this process's threads
// (to leave the in-process simulated generator out of the application's
// figure), a prompter that answers every question with OK, and a window
// that shows nothing.
#pragma once

#include <dirent.h>
#include <time.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "common/prompts.h"
#include "maintenance/maintenance_window.h"

namespace benchsupport {

// The thread ids of this process.
inline std::set<long> threadIds() {
  std::set<long> ids;
  if (DIR* dir = opendir("/proc/self/task")) {
    while (dirent* entry = readdir(dir)) {
      if (entry->d_name[0] != '.') ids.insert(std::atol(entry->d_name));
    }
    closedir(dir);
  }
  return ids;
}

// CPU time of one thread of this process, in seconds (the scheduler's own
// count, in nanoseconds, not the 10 ms ticks of /proc/.../stat).
inline double threadCpu(long tid) {
  std::ifstream schedstat("/proc/self/task/" + std::to_string(tid) + "/schedstat");
  double nanoseconds = 0;
  schedstat >> nanoseconds;
  return nanoseconds / 1e9;
}

// CPU time of every thread of this process but those left out, in seconds.
inline double cpuExcept(const std::set<long>& leftOut) {
  double total = 0;
  for (const long tid : threadIds()) {
    if (!leftOut.count(tid)) total += threadCpu(tid);
  }
  return total;
}

// CPU time of the calling thread, in milliseconds.
inline double threadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Answers OK to every message and confirmation and nothing else; a benchmark
// overrides what it times.
struct AnsweringPrompter : prompts::Prompter {
  prompts::Answer message(const std::string&, const std::string&, prompts::Icon,
                          prompts::Buttons) override {
    return prompts::Answer::Ok;
  }
  prompts::FileChoice chooseFiles(const prompts::FileRequest&) override { return {}; }
  prompts::TextAnswer enterText(const std::string&, const std::string&,
                                const std::string&) override {
    return {};
  }
  prompts::ChoiceAnswer chooseOne(const std::string&, const std::string&,
                                  const std::vector<std::string>&, int) override {
    return {};
  }
};

// A window that shows nothing: the commands' cost without drawing.
struct NoWindow : MaintenanceWindow {
  void setMessageFont(int) override {}
  void setMessageText(const std::string&) override {}
  void setErrorText(const std::string&) override {}
  void showPage(WindowPage) override {}
  void repaintNow() override {}
  void showProgress(std::size_t, std::size_t) override {}
  void keepAlive() override {}
};

}  // namespace benchsupport
