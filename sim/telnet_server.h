// The server side of a Telnet connection with the COM port control option,
// as a serial port server in front of the generator speaks it: its offers
// when a client connects, the answers to the client's offers and requests
// (binary transmission and suppress go-ahead both ways, the COM port option
// from the client, everything else refused), the answers to the line
// settings (the command number plus 100, with the value now in force), and
// 0xFF doubled in the data both ways. A codec only: it reads and writes no
// descriptor. The simulator's own code: it shares nothing with the
// application's client.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vornsim {

// The line as the client set it, in the COM port option's own numbers.
struct ComPortLine {
  uint32_t baudrate = 9600;
  uint8_t datasize = 8;
  uint8_t parity = 1;         // 1 none, 2 odd, 3 even, 4 mark, 5 space
  uint8_t stopsize = 1;       // 1 one, 2 two, 3 one and a half
  uint8_t outboundFlow = 1;   // 1 none, 2 XON/XOFF, 3 hardware
  uint8_t inboundFlow = 14;   // 14 none, 15 XON/XOFF, 16 hardware, 17..19 DCD, DTR, DSR
  uint8_t breakState = 6;     // 5 on, 6 off
  uint8_t dtr = 8;            // 8 on, 9 off
  uint8_t rts = 11;           // 11 on, 12 off
  uint8_t linestateMask = 0;  // what the client asked to be told of (nothing is told)
  uint8_t modemstateMask = 255;
  uint8_t lastPurge = 0;  // the last PURGE-DATA asked for (1 receive, 2 transmit, 3 both)
};

class TelnetServer {
 public:
  static constexpr uint8_t IAC = 255;
  static constexpr uint8_t DONT = 254;
  static constexpr uint8_t DO = 253;
  static constexpr uint8_t WONT = 252;
  static constexpr uint8_t WILL = 251;
  static constexpr uint8_t SB = 250;
  static constexpr uint8_t SE = 240;
  static constexpr uint8_t BINARY = 0;
  static constexpr uint8_t SUPPRESS_GO_AHEAD = 3;
  static constexpr uint8_t COM_PORT = 44;
  // What the server answers a client's empty SIGNATURE with.
  static constexpr const char* SIGNATURE = "vorn-sim";

  // A fresh connection: every option off, the line as a new port has it.
  void reset() { *this = TelnetServer{}; }

  // The server's offers as a client connects: it will do binary and
  // suppress go-ahead, and asks the client for binary and the COM port option.
  std::vector<uint8_t> opening();

  // Takes bytes from the client. Data bytes (0xFF undoubled) are appended to
  // data; what the negotiation answers is appended to replies.
  void receive(const uint8_t* bytes, size_t count, std::vector<uint8_t>& data,
               std::vector<uint8_t>& replies);

  // Appends data for the client with every 0xFF doubled.
  static void escape(const uint8_t* bytes, size_t count, std::vector<uint8_t>& out);

  // The client agreed to the COM port option: its settings are taken.
  bool comPortAgreed() const { return theirs_[COM_PORT]; }
  const ComPortLine& line() const { return line_; }

 private:
  enum class State { Data, Command, Option, Sub, SubCommand };
  void negotiate(uint8_t verb, uint8_t option, std::vector<uint8_t>& replies);
  void comPortCommand(std::vector<uint8_t>& replies);
  static bool wePerform(uint8_t option);
  static bool theyMayPerform(uint8_t option);

  State state_ = State::Data;
  uint8_t verb_ = 0;
  // The subnegotiation's body (option first), kept up to its limit; the
  // rest of a longer one (a client's long signature) is skipped.
  std::vector<uint8_t> sub_;
  // Per option: in force on this side (we WILL) or the client's (they WILL),
  // and offered by this side without an answer yet.
  bool ours_[256] = {};
  bool theirs_[256] = {};
  bool offeredOurs_[256] = {};
  bool askedTheirs_[256] = {};
  ComPortLine line_;
};

}  // namespace vornsim
