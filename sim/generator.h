// The simulated generator: a pseudo-terminal that answers the generator's
// byte protocol, runs programs of the stand-in language in real time,
// records every byte it receives, injects faults and answers polls from a
// test's script on request.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sim/run_status.h"
#include "sim/telnet_server.h"

namespace vornsim {

// One key of the key pad record.
struct KeypadKey {
  uint16_t signal = 0;
  uint16_t reference = 0;
  uint8_t ndi = 0;
  uint8_t status = 0;
};

struct Config {
  std::string serial = "QZ0001";  // node link name "tty.usbserial-" + serial
  uint32_t modelCode = 2;         // device information fields (big-endian on the wire)
  uint32_t magic = 0x19051966;
  uint32_t firmwareSize = 123456;
  uint16_t lastError = 0, firmwareCrc = 0xBEEF, serialWord = 0x1234;
  uint8_t flashErrors = 0, usbErrors = 0, biosVersion = 3;
  uint8_t firmwareVersion = 18;     // <= 17: 62-byte status replies, >= 18: 92-byte
  bool markerInShortReply = false;  // 62-byte status replies still carry the marker 1382 at 58
  uint16_t freePages = 2000;        // free flash pages before any file is stored
  double timeScale = 1.0;           // program time runs this many times faster
  int firmwareReplyDelayMs = 0;     // pause before the reply to a firmware frame
  int frameTimeoutMs = 1000;        // silence that abandons a half-received frame
  bool autorunPresent = true;       // the generator starts with an autorun file
  bool recordReceived = true;       // keep every received byte (tests); off for long demos
  // Bytes move both ways no faster than the real line: 230400 bit/s, ten bits
  // a byte (start, eight data, stop). Off: at memory speed, as a pty moves them.
  bool pacedLine = false;
  uint32_t keypadError = 0;                     // key pad record: error word
  std::vector<KeypadKey> keys = defaultKeys();  // key pad record: 16 keys (missing ones are zero)

  static std::vector<KeypadKey> defaultKeys();
};

enum class FaultKind {
  Silence,
  WrongAttention,
  Refuse,
  ShortReply,
  GarbledReply,
  SlowReply,
  Unplug,
  WriteFailure,
};

// A fault hits exchanges that have a reply; sim/README.md gives each kind.
struct Fault {
  FaultKind kind;
  int command =
      -1;         // the command byte whose exchange it hits; -1: the next exchange of any command
  int times = 1;  // how many exchanges it hits; -1 until clearFaults()
  size_t keepBytes = 0;  // ShortReply: reply bytes sent before it stops; Unplug: reply bytes sent
                         // before the line drops
  int delayMs = 0;  // SlowReply: pause before the reply (and between its halves); WriteFailure: how
                    // long the line takes no byte
  uint8_t byte = 0x00;  // WrongAttention and one-byte GarbledReply: the byte sent instead
};

// How the generator is served on the network: raw bytes, or Telnet with the
// COM port option (0xFF doubled both ways, the line set by the client).
enum class NetMode { Tcp, Rfc2217 };

class Generator {
 public:
  explicit Generator(Config config = {});
  ~Generator();  // stops, removes the link
  Generator(const Generator&) = delete;
  Generator& operator=(const Generator&) = delete;

  bool start(const std::string& folder);  // opens a raw pty, links folder/tty.usbserial-<serial>,
                                          // starts its thread
  // Serves the generator on 127.0.0.1:port instead of a pseudo-terminal
  // (port 0: a free one), one client at a time; sim/README.md tells how.
  bool startNetwork(NetMode mode, int port);
  void stop();
  std::string linkPath() const;   // empty when served on the network
  std::string address() const;    // "tcp://127.0.0.1:P" or "rfc2217://..."; empty on a pty
  std::string lastError() const;  // why start() or replug() failed

  std::vector<uint8_t> received()
      const;  // every byte received, in order, since start/clearReceived
  // On the network: every byte as it came over the connections, Telnet's
  // negotiation and doubled 0xFF included (received() has the data alone).
  std::vector<uint8_t> receivedOnConnection() const;
  void clearReceived();  // both records
  bool waitReceived(size_t count,
                    int timeoutMs) const;           // until at least count bytes have been received
  bool waitIdle(int quietMs, int timeoutMs) const;  // until no byte arrived for quietMs

  void addFault(const Fault& fault);
  void clearFaults();
  // Closes the master and removes the link: the slave side sees a hang-up.
  // On the network: the connection ends and nothing listens any more.
  void unplug();
  bool replug();  // a new pty and link under the same name; on the network, the same port again
  bool plugged() const;

  struct FlashFile {
    std::string name;
    std::vector<uint8_t> program;
  };
  std::vector<FlashFile> flashFiles() const;  // names stored with 0x0E, made visible by 0x11
  bool autorunPresent() const;
  void setAutorunPresent(bool present);
  std::vector<uint8_t> lastProgramBlockPayload() const;  // last complete block, accepted or not
  std::vector<uint8_t> lastFirmwareBody() const;         // last complete firmware frame body
  bool programRunning() const;  // a started program is running (monitored or stand-alone)
  bool monitoredRun() const;    // the running program was started with 0x0B
  uint8_t stateFlags() const;   // the running program's, scripted replies aside

  // The line as the last Telnet client set it with the COM port option.
  ComPortLine comPortLine() const;

  void setConfig(const Config& config);  // e.g. switch firmware version between tests
  Config config() const;

  // Scripted answers to the poll (01), for tests of the application's poller.
  // Each poll the generator takes answers the next scripted reply in place of
  // the running program's; the last one repeats until clearStatusScript().
  // A RunStatus goes out in the generator's form of the moment (62 or 92
  // bytes, marker as configured); a raw reply goes out byte for byte, of any
  // length (an empty one answers nothing). Each call appends behind the
  // replies still to come; a last reply that is already repeating is dropped
  // first. Faults hit scripted replies like any other; a poll that Silence
  // or Refuse keeps from being taken leaves the script where it was. The
  // program underneath runs on, and the run controls act on it.
  void scriptStatus(const std::vector<RunStatus>& replies);
  void scriptRawStatus(const std::vector<std::vector<uint8_t>>& replies);
  // 03 answers this text (cut to 61 bytes) in place of the last program's,
  // until clearStatusScript().
  void setSyntaxErrorText(const std::string& text);
  void clearStatusScript();  // 01 and 03 answer from the program again

 private:
  bool startThread();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vornsim
