// The client side of a Telnet connection with the COM port control option
// (RFC 854 and RFC 2217), as a serial port server speaks it: option
// negotiation, the line settings this program asks for (230400 bit/s,
// 8 data bits, no parity, 1 stop bit, no flow control) and the server's
// answers to them, and the doubling of the byte 0xFF in both directions.
// A codec only: it reads and writes no descriptor. No toolkit code here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace telnet {

constexpr unsigned char IAC = 255;
constexpr unsigned char DONT = 254;
constexpr unsigned char DO = 253;
constexpr unsigned char WONT = 252;
constexpr unsigned char WILL = 251;
constexpr unsigned char SB = 250;
constexpr unsigned char SE = 240;

constexpr unsigned char OPTION_BINARY = 0;
constexpr unsigned char OPTION_ECHO = 1;
constexpr unsigned char OPTION_SUPPRESS_GO_AHEAD = 3;
constexpr unsigned char OPTION_COM_PORT = 44;

// COM port option commands from the client; the server answers each with
// the same number plus 100.
constexpr unsigned char SET_BAUDRATE = 1;
constexpr unsigned char SET_DATASIZE = 2;
constexpr unsigned char SET_PARITY = 3;
constexpr unsigned char SET_STOPSIZE = 4;
constexpr unsigned char SET_CONTROL = 5;
constexpr unsigned char SERVER_REPLY = 100;

constexpr unsigned char PARITY_NONE = 1;
constexpr unsigned char STOPSIZE_ONE = 1;
constexpr unsigned char CONTROL_NO_FLOW = 1;

constexpr std::uint32_t LINE_BAUDRATE = 230400;

// The longest subnegotiation body a server may send (the COM port option's
// longest is a few bytes, a signature a few dozen); a longer one is a server
// that does not speak telnet, or one that never ends it.
constexpr std::size_t MAX_SUBNEGOTIATION = 256;
constexpr unsigned char LINE_DATASIZE = 8;

// Appends bytes to out with every 0xFF doubled (data inside a Telnet stream).
void escape(const unsigned char* bytes, std::size_t count, std::vector<unsigned char>& out);

class Client {
 public:
  // What the client offers as the connection opens: it will do the COM port
  // option and binary transmission, and asks the server for binary
  // transmission and to suppress go-ahead.
  std::vector<unsigned char> opening();
  // The five subnegotiations that set the line; sent once the server has
  // agreed to the COM port option.
  static std::vector<unsigned char> lineSettings();

  // Takes bytes received from the server. Data bytes (0xFF undoubled) are
  // written to data, which has room for at least count bytes; returns how
  // many. Answers that the negotiation needs are appended to replies.
  std::size_t receive(const unsigned char* bytes, std::size_t count, unsigned char* data,
                      std::vector<unsigned char>& replies);

  // The server agreed to the COM port option (DO), or refused it (DONT).
  bool comPortAgreed() const { return comPortAgreed_; }
  bool comPortRefused() const { return comPortRefused_; }
  // Every line setting has been answered by the server.
  bool lineAnswered() const;
  // Every answer is the value asked for.
  bool lineAsAsked() const;
  // The server's answers; 0 while none came.
  std::uint32_t answeredBaudrate() const { return baudrate_; }
  int answeredDatasize() const { return answered_[SET_DATASIZE]; }
  int answeredParity() const { return answered_[SET_PARITY]; }
  int answeredStopsize() const { return answered_[SET_STOPSIZE]; }
  int answeredControl() const { return answered_[SET_CONTROL]; }
  // A subnegotiation ran past MAX_SUBNEGOTIATION bytes: the connection
  // carries nothing this client can read any more. It stays so.
  bool subnegotiationOverrun() const { return subOverrun_; }

 private:
  enum class State { Data, Command, Option, Sub, SubCommand };
  void negotiate(unsigned char verb, unsigned char option, std::vector<unsigned char>& replies);
  void subnegotiation();
  static bool weSupport(unsigned char option);
  static bool theyMay(unsigned char option);

  State state_ = State::Data;
  unsigned char verb_ = 0;
  // The body of the subnegotiation being read (option first); only the COM
  // port option's short answers are kept, the rest is skipped.
  unsigned char sub_[8] = {};
  std::size_t subLength_ = 0;
  std::size_t subTotal_ = 0;  // the body's bytes so far, kept or not
  bool subOverrun_ = false;
  // Per option: enabled on our side (we WILL) or theirs (they WILL), and
  // asked for by us and not yet answered.
  bool ours_[256] = {};
  bool theirs_[256] = {};
  bool askedOurs_[256] = {};
  bool askedTheirs_[256] = {};
  bool comPortAgreed_ = false;
  bool comPortRefused_ = false;
  std::uint32_t baudrate_ = 0;
  int answered_[6] = {};  // by command number; index 1 unused (baudrate_)
};

}  // namespace telnet
