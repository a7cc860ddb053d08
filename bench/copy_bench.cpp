// Copy To RIre against the simulated generator, timed by hand (not by ctest):
//
//   build/bench/copy_bench [MEGABYTES]   (default 1)
//
// 1. A program file of MEGABYTES MB copied to a generator whose line moves
//    bytes at the real 230400 bit/s (when the simulator offers that): the time
//    from the confirmation to the final acknowledgement, held against the
//    wire time of the bytes the application sent (goal: at most 1.02 times),
//    and the application's CPU time per MB sent (goal: at most 10 ms).
// 2. The same command against a generator that answers nothing: the time from
//    the confirmation to the command's last message, against the 40
//    acknowledgement reads of the file-system update, and the CPU used
//    meanwhile (goal: none spent waiting).
//
// The command runs on this thread without a window (the window's share is a
// few label changes per file); the generator runs on threads of its own, so
// the application's CPU figure is this thread's CPU clock.
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "common/prompts.h"
#include "maintenance/copy_to_rire.h"
#include "sim/generator.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double LINE_BITS_PER_SECOND = 230400.0;
constexpr double BITS_PER_BYTE = 10.0;  // start, eight data, stop

double secondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// Paces the simulator's line at the real rate where the simulator can.
template <class Config>
auto paceLine(Config& config, int) -> decltype(config.pacedLine = true, true) {
  config.pacedLine = true;
  return true;
}
template <class Config>
bool paceLine(Config&, long) {
  return false;
}

// Confirms, chooses the one file, and notes when each question came and
// how much CPU this thread had used by then.
struct TimingPrompter : benchsupport::AnsweringPrompter {
  explicit TimingPrompter(std::string file) : path(std::move(file)) { prompts::install(this); }
  ~TimingPrompter() override { prompts::install(nullptr); }

  prompts::Answer message(const std::string& text, const std::string&, prompts::Icon,
                          prompts::Buttons buttons) override {
    if (buttons == prompts::Buttons::OkCancel) {
      confirmed = Clock::now();
      confirmedCpu = benchsupport::threadCpuMs();
    } else {
      lastMessage = Clock::now();
      lastMessageCpu = benchsupport::threadCpuMs();
      messages.push_back(text);
    }
    return prompts::Answer::Ok;
  }
  prompts::FileChoice chooseFiles(const prompts::FileRequest&) override { return {true, {path}}; }

  std::string path;
  Clock::time_point confirmed, lastMessage;
  double confirmedCpu = 0, lastMessageCpu = 0;
  std::vector<std::string> messages;
};

using QuietWindow = benchsupport::NoWindow;

// A program text of about bytes bytes, without comments, as a user writes it.
std::string programText(std::size_t bytes) {
  std::string text;
  text.reserve(bytes + 32);
  text += "DWELL 1\n";
  for (unsigned i = 0; text.size() < bytes; ++i) text += std::to_string(100000 + i % 900000) + "\n";
  text.resize(bytes - 1);
  text += "\n";
  return text;
}

struct Folders {
  Folders() {
    char devicesName[] = "/tmp/vorn-copy-bench-XXXXXX";
    devices = mkdtemp(devicesName);
    setenv("VORN_DEVICE_DIR", devices.c_str(), 1);
  }
  ~Folders() {
    unlink(file.c_str());
    rmdir(devices.c_str());
    unsetenv("VORN_DEVICE_DIR");
  }
  std::string devices;
  std::string file;
};

int copyToPacedLine(double megabytes) {
  Folders folders;
  folders.file = folders.devices + "/bench.frq";
  const auto fileBytes = static_cast<std::size_t>(megabytes * 1024 * 1024);
  std::ofstream(folders.file, std::ios::binary) << programText(fileBytes);

  vornsim::Config config;
  config.recordReceived = false;
  const bool paced = paceLine(config, 0);
  vornsim::Generator sim(config);
  if (!sim.start(folders.devices)) {
    std::printf("the simulated generator did not start: %s\n", sim.lastError().c_str());
    return 1;
  }
  serDevice device;
  initDevice(device);
  QuietWindow window;
  TimingPrompter prompter(folders.file);
  copyToRire(device, window, folders.devices);

  const std::size_t payload = sim.lastProgramBlockPayload().size();
  const auto files = sim.flashFiles();
  if (prompter.messages != std::vector<std::string>{"Done copying file(s)          "} ||
      files.size() != 1 || payload != fileBytes + 1) {
    std::printf("the copy did not go through (%zu messages, %zu files, payload %zu)\n",
                prompter.messages.size(), files.size(), payload);
    return 1;
  }
  // Wake-up, stop sequence, attention and program block, attention and
  // store-name record, file-system update.
  const std::size_t sent = 5 + 10 + 1 + 9 + payload + 1 + 62 + 1;
  const double wireSeconds = static_cast<double>(sent) * BITS_PER_BYTE / LINE_BITS_PER_SECOND;
  const double seconds = secondsBetween(prompter.confirmed, prompter.lastMessage);
  const double cpuMs = prompter.lastMessageCpu - prompter.confirmedCpu;
  const double sentMb = static_cast<double>(sent) / (1024.0 * 1024.0);
  std::printf("P2 copy of a %.2f MB program file, line %s\n", megabytes,
              paced ? "paced at 230400 bit/s"
                    : "NOT paced (this simulator has no pacing: bytes move at memory speed)");
  std::printf("  bytes sent                 %zu\n", sent);
  std::printf("  wire time of those bytes   %.3f s\n", wireSeconds);
  std::printf("  confirmation to final ack  %.3f s\n", seconds);
  std::printf("  ratio                      %.4f   (goal <= 1.02%s)\n", seconds / wireSeconds,
              paced ? "" : "; meaningless unpaced");
  std::printf("  application CPU            %.1f ms, %.2f ms per MB sent   (goal <= 10)\n", cpuMs,
              cpuMs / sentMb);
  return 0;
}

int copyToSilentGenerator() {
  Folders folders;
  folders.file = folders.devices + "/small.frq";
  std::ofstream(folders.file, std::ios::binary) << "1000\n";

  vornsim::Generator sim;
  if (!sim.start(folders.devices)) {
    std::printf("the simulated generator did not start: %s\n", sim.lastError().c_str());
    return 1;
  }
  vornsim::Fault silence{};
  silence.kind = vornsim::FaultKind::Silence;
  silence.command = -1;
  silence.times = -1;
  sim.addFault(silence);

  serDevice device;
  initDevice(device);
  QuietWindow window;
  TimingPrompter prompter(folders.file);
  copyToRire(device, window, folders.devices);

  const double seconds = secondsBetween(prompter.confirmed, prompter.lastMessage);
  const double cpuMs = prompter.lastMessageCpu - prompter.confirmedCpu;
  const double ackReads = 40.0 * device.readTimeoutMs / 1000.0;
  std::printf("P5 Copy To RIre against a silent generator (%d ms per read)\n",
              device.readTimeoutMs);
  for (const std::string& m : prompter.messages) std::printf("  message \"%s\"\n", m.c_str());
  std::printf("  confirmation to last message  %.3f s\n", seconds);
  std::printf(
      "  the update's 40 reads         %.3f s; beyond them %.3f s "
      "(the program block's attention read, one 100 ms pause)\n",
      ackReads, seconds - ackReads);
  std::printf("  application CPU meanwhile     %.2f ms   (goal: none spent waiting)\n", cpuMs);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const double megabytes = argc > 1 ? std::atof(argv[1]) : 1.0;
  if (megabytes <= 0) {
    std::printf("usage: copy_bench [MEGABYTES]\n");
    return 2;
  }
  int failed = copyToPacedLine(megabytes);
  failed |= copyToSilentGenerator();
  return failed;
}
