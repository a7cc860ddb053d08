// vorn-sim: a simulated generator on a pseudo-terminal, linked as
// tty.usbserial-<serial> in a folder, or served on the loopback interface as
// a network port, until SIGINT, SIGTERM or SIGHUP; the link goes with it.
// Faults given on the command line make it misbehave.
#include <signal.h>
#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sim/fault_option.h"
#include "sim/generator.h"
#include "sim/listen_option.h"

namespace {

void usage() {
  std::fprintf(stderr,
               "usage: vorn-sim {--dir FOLDER | --listen ADDRESS} [--serial QZ...] "
               "[--firmware-version N] [--model N]\n"
               "                [--time-scale X] [--marker-in-short-reply] [--paced-line]\n"
               "                [--fault KIND[,...]]... [--replug-after MS]\n"
               "  --dir FOLDER             the line is a pseudo-terminal, linked as\n"
               "                           FOLDER/tty.usbserial-<serial>\n"
               "  --listen ADDRESS         the line is a network port instead, one client at a\n"
               "                           time: tcp://127.0.0.1:PORT (raw bytes) or\n"
               "                           rfc2217://127.0.0.1:PORT (Telnet with the COM port\n"
               "                           option); PORT 0 takes a free one. Loopback only.\n"
               "  --marker-in-short-reply  with firmware version 17 or less, the 62-byte status\n"
               "                           reply still carries the marker 1382 at offset 58\n"
               "  --paced-line             bytes move at 230400 bit/s (ten bits a byte), not at\n"
               "                           memory speed\n"
               "%s"
               "It prints the link path (or the address with its port) and runs until SIGINT,\n"
               "SIGTERM or SIGHUP; the link is removed when it ends. An unplug fault removes\n"
               "the link, or ends the connection and stops listening, until --replug-after.\n",
               vornsim::faultOptionHelp());
}

bool parseUnsigned(const char* text, unsigned long max, unsigned long& value) {
  char* end = nullptr;
  errno = 0;
  value = std::strtoul(text, &end, 10);
  return end != text && *end == '\0' && errno == 0 && value <= max;
}

}  // namespace

int main(int argc, char** argv) {
  vornsim::Config config;
  // A demo runs for hours: the byte log is for tests only.
  config.recordReceived = false;
  std::string folder;
  bool listen = false;
  vornsim::ListenAddress address;
  std::vector<vornsim::Fault> faults;
  long replugAfterMs = -1;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      usage();
      return 0;
    }
    if (arg == "--marker-in-short-reply") {
      config.markerInShortReply = true;
      continue;
    }
    if (arg == "--paced-line") {
      config.pacedLine = true;
      continue;
    }
    if (i + 1 >= argc) {
      usage();
      return 2;
    }
    const char* value = argv[++i];
    unsigned long number = 0;
    if (arg == "--dir") {
      folder = value;
    } else if (arg == "--listen") {
      std::string error;
      if (!vornsim::parseListenOption(value, address, error)) {
        std::fprintf(stderr, "vorn-sim: --listen %s: %s\n", value, error.c_str());
        return 2;
      }
      listen = true;
    } else if (arg == "--serial") {
      config.serial = value;
    } else if (arg == "--firmware-version" && parseUnsigned(value, 255, number)) {
      config.firmwareVersion = static_cast<uint8_t>(number);
    } else if (arg == "--model" && parseUnsigned(value, 0xFFFFFFFFul, number)) {
      config.modelCode = static_cast<uint32_t>(number);
    } else if (arg == "--time-scale" && std::strtod(value, nullptr) > 0.0) {
      config.timeScale = std::strtod(value, nullptr);
    } else if (arg == "--replug-after" && parseUnsigned(value, 3600000, number)) {
      replugAfterMs = static_cast<long>(number);
    } else if (arg == "--fault") {
      vornsim::Fault fault{};
      std::string error;
      if (!vornsim::parseFaultOption(value, fault, error)) {
        std::fprintf(stderr, "vorn-sim: --fault %s: %s\n", value, error.c_str());
        return 2;
      }
      faults.push_back(fault);
    } else {
      std::fprintf(stderr, "vorn-sim: bad option or value: %s %s\n", arg.c_str(), value);
      usage();
      return 2;
    }
  }
  // One line at a time: a pty and a port at once would mix two clients'
  // bytes into one command stream.
  if (folder.empty() == !listen) {
    usage();
    return 2;
  }
  // The signals are taken with sigwait: block them before the generator's
  // thread starts, so that it inherits the mask.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  // A reader of the printed link path that goes away must not end the
  // program before it can remove the link.
  signal(SIGPIPE, SIG_IGN);

  vornsim::Generator generator(config);
  for (const vornsim::Fault& fault : faults) generator.addFault(fault);
  if (!(listen ? generator.startNetwork(address.mode, address.port) : generator.start(folder))) {
    std::fprintf(stderr, "vorn-sim: %s\n", generator.lastError().c_str());
    return 1;
  }
  std::printf("%s\n", listen ? generator.address().c_str() : generator.linkPath().c_str());
  std::fflush(stdout);
  if (replugAfterMs < 0) {
    int signal = 0;
    sigwait(&signals, &signal);
  } else {
    // Looks at the line every 50 ms; an unplugged one comes back after the delay.
    const timespec slice{0, 50 * 1000 * 1000};
    long unpluggedMs = 0;
    while (sigtimedwait(&signals, nullptr, &slice) < 0) {
      if (generator.plugged()) {
        unpluggedMs = 0;
        continue;
      }
      unpluggedMs += 50;
      if (unpluggedMs >= replugAfterMs && !generator.replug()) {
        std::fprintf(stderr, "vorn-sim: replug: %s\n", generator.lastError().c_str());
      }
    }
  }
  // Removes the link.
  generator.stop();
  return 0;
}
