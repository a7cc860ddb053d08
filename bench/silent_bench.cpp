// Device Info, Key pad status and Delete AutoRun against a generator that
// answers nothing: the time from the start of each command to its closing
// message, and the CPU the command's thread spent meanwhile (it should spend
// next to none: every wait is a wait for the line, not a loop).
//
// The commands run here without a window, through the same functions the
// window's handlers call, with the application's read bounds. The simulated
// generator runs on its own thread in this process; its CPU is not counted.
//
//   silent_bench [repetitions]
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "common/prompts.h"
#include "maintenance/autorun_removal.h"
#include "maintenance/device_inspection.h"
#include "sim/generator.h"

namespace {

using Clock = std::chrono::steady_clock;

// Answers OK to everything and keeps the last message and when it came.
struct Answerer : benchsupport::AnsweringPrompter {
  prompts::Answer message(const std::string& text, const std::string&, prompts::Icon,
                          prompts::Buttons) override {
    lastText = text;
    lastAt = Clock::now();
    return prompts::Answer::Ok;
  }
  std::string lastText;
  Clock::time_point lastAt;
};

using benchsupport::NoWindow;

struct Case {
  const char* name;
  double goalSeconds;
  int silentCommand;  // the command whose exchanges get no answer; -1: every one
  std::function<void(serDevice&)> command;
};

vornsim::Fault silence(int command) {
  vornsim::Fault f{};
  f.kind = vornsim::FaultKind::Silence;
  f.command = command;
  f.times = -1;
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  char folder[] = "/tmp/vorn-silent-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  setenv("VORN_DEVICE_DIR", folder, 1);
  vornsim::Generator sim;
  if (!sim.start(folder)) {
    std::fprintf(stderr, "simulated generator: %s\n", sim.lastError().c_str());
    return 1;
  }
  Answerer answerer;
  prompts::install(&answerer);
  NoWindow window;

  const Case cases[] = {
      {"Device Info", 8, -1, [&](serDevice& d) { showDeviceInfo(d, window); }},
      {"Key pad status", 8, -1, [&](serDevice& d) { showKeypadStatus(d, window); }},
      {"Delete AutoRun", 2, -1, [](serDevice& d) { deleteAutorun(d); }},
      {"Delete AutoRun, reply only missing", 0, 0x0C, [](serDevice& d) { deleteAutorun(d); }},
  };

  std::printf("%-36s %4s %10s %10s %8s  %s\n", "command (silent generator)", "runs", "time s",
              "CPU ms", "goal s", "message");
  for (const Case& c : cases) {
    double worstSeconds = 0, worstCpu = 0;
    for (int i = 0; i < repetitions; ++i) {
      sim.clearFaults();
      sim.addFault(silence(c.silentCommand));
      sim.setAutorunPresent(true);
      serDevice device;
      initDevice(device);
      const auto start = Clock::now();
      const double cpuStart = benchsupport::threadCpuMs();
      c.command(device);
      const double cpu = benchsupport::threadCpuMs() - cpuStart;
      const double seconds = std::chrono::duration<double>(answerer.lastAt - start).count();
      worstSeconds = std::max(worstSeconds, seconds);
      worstCpu = std::max(worstCpu, cpu);
      closePort(device);
    }
    char goal[16] = "-";
    if (c.goalSeconds > 0) std::snprintf(goal, sizeof goal, "%.0f", c.goalSeconds);
    std::printf("%-36s %4d %10.3f %10.2f %8s  \"%s\"\n", c.name, repetitions, worstSeconds,
                worstCpu, goal, answerer.lastText.c_str());
  }
  std::printf("(worst of the runs; CPU of the command's thread)\n");
  prompts::install(nullptr);
  sim.stop();
  rmdir(folder);
  unsetenv("VORN_DEVICE_DIR");
  return 0;
}
