// The device link through ser2net on loopback beside the direct
// pseudo-terminal, in the same run (run by hand, not by ctest; needs the
// ser2net package):
//
//   build/bench/net_bench [POLLS] [IMAGE_KB]      (defaults 2000 and 512)
//
// Poll exchange: 0x01 out and a 92-byte status reply back, POLLS times on
// an open record, directly on the simulated generator's pty and through
// ser2net (RFC 2217 and raw TCP, the YAML of the README: tcp(nodelay),
// chardelay off; and RFC 2217 with ser2net's default delays). Wall time per
// poll (median and 99th percentile) and the calling thread's CPU per poll;
// the added latency is the median against the direct line's.
//
// Firmware transfer: Upgrade Firmware of an IMAGE_KB KB image through ser2net
// (RFC 2217) to a generator that paces its line at 230400 bit/s, from the
// answer to the second confirmation to the last byte's arrival at the
// generator, held against the line time of the bytes sent in that span.
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "../tests/shared/ser2net_server.h"
#include "bench_support.h"
#include "device/exchange.h"
#include "maintenance/firmware_upgrade.h"
#include "sim/generator.h"
#include "sim/wire_records.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string makeFolder() {
  char name[] = "/tmp/vorn-net-bench-XXXXXX";
  return mkdtemp(name) ? name : "";
}

struct PollFigures {
  double medianUs = 0, p99Us = 0, cpuUs = 0;
  bool ok = false;
};

PollFigures pollLoop(serDevice& device, int polls) {
  PollFigures figures;
  openPort(device);
  if (device.isOpen == 0) {
    std::fprintf(stderr, "open failed: %s %s\n", device.errorText, device.linkReason);
    return figures;
  }
  const unsigned char poll = 0x01;
  unsigned char reply[92];
  std::vector<double> times;
  times.reserve(static_cast<std::size_t>(polls));
  const double cpuBefore = benchsupport::threadCpuMs();
  for (int i = 0; i < polls; ++i) {
    const auto start = Clock::now();
    if (!succeeded(writeBytes(device, &poll, 1)) ||
        !succeeded(readBytes(device, reply, sizeof reply))) {
      std::fprintf(stderr, "poll %d failed: %s\n", i, device.errorText);
      closePort(device);
      return figures;
    }
    times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  figures.cpuUs = (benchsupport::threadCpuMs() - cpuBefore) * 1e3 / polls;
  closePort(device);
  std::sort(times.begin(), times.end());
  figures.medianUs = times[times.size() / 2];
  figures.p99Us = times[times.size() * 99 / 100];
  figures.ok = true;
  return figures;
}

// Answers OK and notes when the second confirmation came.
struct Confirmer : benchsupport::AnsweringPrompter {
  prompts::Answer message(const std::string&, const std::string&, prompts::Icon,
                          prompts::Buttons buttons) override {
    if (buttons == prompts::Buttons::OkCancel) confirmedAt = Clock::now();
    return prompts::Answer::Ok;
  }
  Clock::time_point confirmedAt;
};

}  // namespace

int main(int argc, char** argv) {
  const int polls = argc > 1 ? std::atoi(argv[1]) : 2000;
  const std::size_t imageKb = argc > 2 ? static_cast<std::size_t>(std::atol(argv[2])) : 512;
  if (!ser2nettest::installed()) {
    std::fprintf(stderr, "ser2net is not installed\n");
    return 1;
  }
  const std::string folder = makeFolder();
  setenv("VORN_DEVICE_DIR", folder.c_str(), 1);

  {
    vornsim::Config config;
    config.recordReceived = false;
    vornsim::Generator sim(config);
    if (!sim.start(folder)) return 1;
    struct Way {
      const char* name;
      std::unique_ptr<ser2nettest::Server> server;
    };
    std::vector<Way> ways;
    ways.push_back({"direct pty", nullptr});
    ways.push_back({"ser2net rfc2217", std::make_unique<ser2nettest::Server>(
                                           sim.linkPath(), ser2nettest::Mode::Rfc2217, folder)});
    ways.push_back({"ser2net raw tcp", std::make_unique<ser2nettest::Server>(
                                           sim.linkPath(), ser2nettest::Mode::Raw, folder)});
    ways.push_back({"ser2net rfc2217, default delays",
                    std::make_unique<ser2nettest::Server>(
                        sim.linkPath(), ser2nettest::Mode::Rfc2217, folder, "230400n81", false)});
    std::printf("Poll exchange (0x01, 92-byte reply), %d polls each\n", polls);
    std::printf("%-34s %12s %12s %12s %14s\n", "line", "median us", "p99 us", "cpu us/poll",
                "added us");
    double direct = 0;
    for (Way& way : ways) {
      serDevice device;
      initDevice(device);
      if (way.server) {
        if (!way.server->start()) {
          std::fprintf(stderr, "%s did not start\n%s", way.name, way.server->log().c_str());
          continue;
        }
        setAddress(device, way.server->address().c_str());
      }
      const PollFigures f = pollLoop(device, polls);
      if (way.server) way.server->stop();
      if (!f.ok) continue;
      if (!way.server) direct = f.medianUs;
      std::printf("%-34s %12.1f %12.1f %12.1f %14.1f\n", way.name, f.medianUs, f.p99Us, f.cpuUs,
                  f.medianUs - direct);
    }
  }

  {
    vornsim::Config config;
    config.pacedLine = true;
    config.recordReceived = false;
    vornsim::Generator sim(config);
    if (!sim.start(folder)) return 1;
    ser2nettest::Server server(sim.linkPath(), ser2nettest::Mode::Rfc2217, folder);
    if (!server.start()) return 1;
    std::vector<std::uint8_t> body(imageKb * 1024);
    for (std::size_t i = 0; i < body.size(); ++i)
      body[i] = static_cast<std::uint8_t>((i * 7 + i / 256) & 0xFF);  // 0xFF among them
    const std::uint16_t crc = vornsim::crc16Xmodem(body);
    const std::string image = folder + "/image.bin";
    {
      std::FILE* file = std::fopen(image.c_str(), "wb");
      const unsigned char head[2] = {static_cast<unsigned char>(crc & 0xFF),
                                     static_cast<unsigned char>(crc >> 8)};
      std::fwrite(head, 1, 2, file);
      std::fwrite(body.data(), 1, body.size(), file);
      std::fclose(file);
    }
    serDevice device;
    initDevice(device);
    setAddress(device, server.address().c_str());
    Confirmer prompter;
    prompts::install(&prompter);
    benchsupport::NoWindow window;
    const CommandOutcome outcome = upgradeFirmware(device, window, image);
    const auto arrived = Clock::now();
    prompts::install(nullptr);
    const bool whole = sim.lastFirmwareBody() == body;
    // Stop sequence, attention, frame header and body: what the line carries
    // after the confirmation, ten bits a byte. The reply is waited for after
    // the last byte arrived, so the command's end is later than arrival; the
    // generator's own record of the body is complete at the reply.
    const double lineSeconds = static_cast<double>(10 + 1 + 9 + body.size()) * 10.0 / 230400.0;
    const double took = std::chrono::duration<double>(arrived - prompter.confirmedAt).count();
    std::printf(
        "\nFirmware transfer through ser2net (rfc2217), %zu KB, line paced at 230400 bit/s\n",
        imageKb);
    std::printf(
        "outcome %s, body %s; confirmation to command end %.3f s, line time %.3f s, "
        "ratio %.4f (includes the reply)\n",
        outcome == CommandOutcome::Done ? "done" : "FAILED", whole ? "whole" : "NOT WHOLE", took,
        lineSeconds, took / lineSeconds);
  }
  unsetenv("VORN_DEVICE_DIR");
  std::string remove = "rm -rf '" + folder + "'";
  return std::system(remove.c_str()) == 0 ? 0 : 1;
}
