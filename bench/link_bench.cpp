// Cost of the device link against the simulated generator on a
// pseudo-terminal: CPU per poll exchange, CPU while a read waits on a silent
// generator, and the time a program block takes to go through.
//
// The generator runs in this process on its own thread, so process CPU time
// would count its work too. The application's side of every exchange runs on
// the calling thread (the link has no thread of its own), so the CPU figures
// are that thread's CPU clock; the generator's share is reported apart.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "device/exchange.h"
#include "sim/generator.h"

namespace {

double cpuMs(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// A simulated generator in a temporary device folder, and an open record.
class BenchLine {
 public:
  explicit BenchLine(const vornsim::Config& config = {}) : sim_(config) {
    char name[] = "/tmp/vorn-bench-XXXXXX";
    if (mkdtemp(name) == nullptr) return;
    folder_ = name;
    setenv("VORN_DEVICE_DIR", folder_.c_str(), 1);
    if (!sim_.start(folder_)) return;
    initDevice(device);
    openPort(device);
  }
  ~BenchLine() {
    closePort(device);
    sim_.stop();  // removes its link
    if (!folder_.empty()) rmdir(folder_.c_str());
    unsetenv("VORN_DEVICE_DIR");
  }
  BenchLine(const BenchLine&) = delete;
  BenchLine& operator=(const BenchLine&) = delete;

  bool ready() const { return device.isOpen == 1; }
  vornsim::Generator& sim() { return sim_; }

  serDevice device;

 private:
  std::string folder_;
  vornsim::Generator sim_;
};

// The poller's exchange: 0x01 out, a 92-byte status reply back.
void PollExchange(benchmark::State& state) {
  BenchLine line;
  if (!line.ready()) {
    state.SkipWithError("the simulated generator did not open");
    return;
  }
  const unsigned char poll = 0x01;
  unsigned char reply[92];
  const double threadBefore = cpuMs(CLOCK_THREAD_CPUTIME_ID);
  const double processBefore = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
  for (auto _ : state) {
    if (!succeeded(writeBytes(line.device, &poll, 1)) ||
        !succeeded(readBytes(line.device, reply, sizeof reply))) {
      state.SkipWithError(line.device.errorText);
      break;
    }
    benchmark::DoNotOptimize(reply);
  }
  const double app = cpuMs(CLOCK_THREAD_CPUTIME_ID) - threadBefore;
  const double all = cpuMs(CLOCK_PROCESS_CPUTIME_ID) - processBefore;
  const double n = static_cast<double>(state.iterations());
  state.counters["app_cpu_us"] = benchmark::Counter(app * 1e3 / n);
  state.counters["sim_cpu_us"] = benchmark::Counter((all - app) * 1e3 / n);
}
BENCHMARK(PollExchange)->Unit(benchmark::kMicrosecond)->MinTime(0.3);

// One read bound of 500 ms with nothing coming: the wait must sleep.
void SilentRead(benchmark::State& state) {
  BenchLine line;
  if (!line.ready()) {
    state.SkipWithError("the simulated generator did not open");
    return;
  }
  line.device.readTimeoutMs = 500;
  unsigned char byte = 0;
  const double before = cpuMs(CLOCK_THREAD_CPUTIME_ID);
  for (auto _ : state) {
    if (succeeded(readBytes(line.device, &byte, 1))) {
      state.SkipWithError("a byte came from a silent generator");
      break;
    }
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["cpu_ms_per_silent_read"] =
      benchmark::Counter((cpuMs(CLOCK_THREAD_CPUTIME_ID) - before) / n);
}
BENCHMARK(SilentRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

// Attention, the framed block and its acknowledgement, as Run sends a program.
void ProgramBlock(benchmark::State& state) {
  BenchLine line;
  if (!line.ready()) {
    state.SkipWithError("the simulated generator did not open");
    return;
  }
  const auto size = static_cast<std::uint32_t>(state.range(0));
  std::vector<unsigned char> block(9 + std::size_t{size});
  for (std::size_t i = 9; i < block.size(); ++i)
    block[i] = static_cast<unsigned char>('0' + i % 10);
  for (auto _ : state) {
    const LinkResult result = sendProgramBlock(line.device, block.data(), size);
    if (result != LinkResult::Ok) {
      state.SkipWithError(
          (std::string("the block was not accepted: ") + linkResultName(result)).c_str());
      break;
    }
    state.PauseTiming();
    line.sim().clearReceived();  // the generator keeps every byte it received
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * size);
}
BENCHMARK(ProgramBlock)->Arg(1000)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
