// The simulator's Telnet server codec: its offers, what it answers to a
// client's offers and requests (and that it never answers its own being
// confirmed, so two sides cannot loop), the COM port option's answers with
// the value in force, 0xFF doubled both ways, and bytes in any pieces.
#include "sim/telnet_server.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using vornsim::TelnetServer;

constexpr uint8_t IAC = 0xFF, WILL = 0xFB, WONT = 0xFC, DO = 0xFD, DONT = 0xFE, SB = 0xFA,
                  SE = 0xF0;

// What the server answers to bytes, and the data it takes from them.
struct Answer {
  Bytes replies;
  Bytes data;
};

Answer feed(TelnetServer& server, const Bytes& bytes) {
  Answer answer;
  server.receive(bytes.data(), bytes.size(), answer.data, answer.replies);
  return answer;
}

Bytes sub(const Bytes& body) {
  Bytes out = {IAC, SB, 44};
  for (const uint8_t byte : body) out.push_back(byte);
  out.push_back(IAC);
  out.push_back(SE);
  return out;
}

// A server that has made its offers and has the COM port option agreed.
TelnetServer agreed() {
  TelnetServer server;
  server.opening();
  feed(server, {IAC, WILL, 44});
  return server;
}

TEST(TelnetServer, OffersAndAnswersWithoutLoops) {
  TelnetServer server;
  EXPECT_EQ(server.opening(), (Bytes{IAC, WILL, 0, IAC, WILL, 3, IAC, DO, 0, IAC, DO, 44}));
  // The client's own opening crosses the offers: every option it names was
  // offered or asked for already, so nothing is answered.
  EXPECT_TRUE(feed(server, {IAC, WILL, 44, IAC, WILL, 0, IAC, DO, 0, IAC, DO, 3}).replies.empty());
  EXPECT_TRUE(server.comPortAgreed());

  struct Case {
    const char* what;
    Bytes in;
    Bytes out;
  };
  const Case cases[] = {
      {"echo is never done", {IAC, DO, 1}, {IAC, WONT, 1}},
      {"an unknown option of the client's is refused", {IAC, WILL, 24}, {IAC, DONT, 24}},
      {"a confirmation again changes nothing", {IAC, DO, 0, IAC, WILL, 44}, {}},
      {"binary off, then on again", {IAC, DONT, 0, IAC, DO, 0}, {IAC, WONT, 0, IAC, WILL, 0}},
      {"the client stops the COM port option", {IAC, WONT, 44}, {IAC, DONT, 44}},
      {"no operation and go ahead are skipped", {IAC, 241, 0x41, IAC, 249}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(feed(server, c.in).replies, c.out);
  }
  EXPECT_FALSE(server.comPortAgreed());

  // Without offers of its own, a server agrees to what a client offers.
  TelnetServer fresh;
  EXPECT_EQ(feed(fresh, {IAC, WILL, 44, IAC, DO, 3}).replies, (Bytes{IAC, DO, 44, IAC, WILL, 3}));
}

TEST(TelnetServer, ComPortSettingsAreAnsweredWithTheValueInForce) {
  // Before the option is agreed a setting is not taken.
  TelnetServer early;
  EXPECT_TRUE(feed(early, sub({1, 0x00, 0x03, 0x84, 0x00})).replies.empty());
  EXPECT_EQ(early.line().baudrate, 9600u);

  TelnetServer server = agreed();
  struct Case {
    const char* what;
    Bytes in;   // the subnegotiation's body after the option
    Bytes out;  // the answer's body, empty for none
  };
  const Case cases[] = {
      {"baud rate", {1, 0x00, 0x03, 0x84, 0x00}, {101, 0x00, 0x03, 0x84, 0x00}},
      {"baud rate asked for", {1, 0, 0, 0, 0}, {101, 0x00, 0x03, 0x84, 0x00}},
      {"data size", {2, 8}, {102, 8}},
      {"data size out of range keeps 8", {2, 9}, {102, 8}},
      {"parity none", {3, 1}, {103, 1}},
      {"stop size one", {4, 1}, {104, 1}},
      {"no flow control", {5, 1}, {105, 1}},
      {"inbound flow control asked for", {5, 13}, {105, 14}},
      {"DTR off", {5, 9}, {105, 9}},
      {"RTS asked for", {5, 10}, {105, 11}},
      {"purge both buffers", {12, 3}, {112, 3}},
      {"modem state mask", {11, 0}, {111, 0}},
      {"line state mask", {10, 0xFF, 0xFF}, {110, 0xFF, 0xFF}},
      {"signature asked for", {0}, {100, 'v', 'o', 'r', 'n', '-', 's', 'i', 'm'}},
      {"a client's own signature", {0, 'x'}, {}},
      {"flow control suspended", {8}, {}},
      {"unknown command", {99, 1}, {}},
      {"setting without its value", {2}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes expected;
    if (!c.out.empty()) expected = sub(c.out);
    const Answer answer = feed(server, sub(c.in));
    EXPECT_EQ(answer.replies, expected);
    EXPECT_TRUE(answer.data.empty());
  }
  const vornsim::ComPortLine& line = server.line();
  EXPECT_EQ(line.baudrate, 230400u);
  EXPECT_EQ(line.datasize, 8);
  EXPECT_EQ(line.parity, 1);
  EXPECT_EQ(line.stopsize, 1);
  EXPECT_EQ(line.outboundFlow, 1);
  EXPECT_EQ(line.dtr, 9);
  EXPECT_EQ(line.lastPurge, 3);

  // A value with 0xFF in it arrives doubled and goes back doubled.
  EXPECT_EQ(feed(server, sub({1, 0x00, 0x00, 0x01, 0xFF, 0xFF})).replies,
            sub({101, 0x00, 0x00, 0x01, 0xFF, 0xFF}));
  EXPECT_EQ(server.line().baudrate, 511u);
}

TEST(TelnetServer, DataIsUndoubledInAnyPiecesAndDoubledOnItsWayOut) {
  // Data around negotiation and a setting, with 0xFF doubled.
  Bytes stream = {0x08, IAC, IAC, 0x05};
  const Bytes setting = sub({2, 8});
  stream.insert(stream.end(), setting.begin(), setting.end());
  stream.insert(stream.end(), {IAC, DO, 1, 0x01, IAC, IAC});
  const Bytes data = {0x08, 0xFF, 0x05, 0x01, 0xFF};
  Bytes replies = sub({102, 8});
  replies.insert(replies.end(), {IAC, WONT, 1});

  TelnetServer whole = agreed();
  const Answer once = feed(whole, stream);
  EXPECT_EQ(once.data, data);
  EXPECT_EQ(once.replies, replies);

  TelnetServer bytewise = agreed();
  Answer pieces;
  for (const uint8_t byte : stream) {
    const Answer one = feed(bytewise, {byte});
    pieces.data.insert(pieces.data.end(), one.data.begin(), one.data.end());
    pieces.replies.insert(pieces.replies.end(), one.replies.begin(), one.replies.end());
  }
  EXPECT_EQ(pieces.data, data);
  EXPECT_EQ(pieces.replies, replies);

  Bytes out;
  const Bytes reply = {0x4C, 0xFF, 0x00, 0xFF, 0xFF};
  TelnetServer::escape(reply.data(), reply.size(), out);
  EXPECT_EQ(out, (Bytes{0x4C, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}));
}

}  // namespace
