// The Telnet client codec: its answers to a serial port server's offers
// (as ser2net makes them), no answer to an answer, the COM port settings
// and their acknowledgements, and 0xFF in both directions, also when a
// sequence is cut between two reads; a subnegotiation without end.
#include "device/telnet_client.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

struct Received {
  Bytes data;
  Bytes replies;
};

Received feed(telnet::Client& client, const Bytes& bytes) {
  Received got;
  got.data.resize(bytes.size());
  got.data.resize(client.receive(bytes.data(), bytes.size(), got.data.data(), got.replies));
  return got;
}

// What ser2net sends as a client connects to its RFC 2217 accepter.
const Bytes SERVER_OFFERS = {0xFF, 0xFB, 0x03, 0xFF, 0xFD, 0x03, 0xFF, 0xFB, 0x01, 0xFF, 0xFE,
                             0x01, 0xFF, 0xFD, 0x00, 0xFF, 0xFB, 0x00, 0xFF, 0xFD, 0x2C};

TEST(TelnetClientTest, AnswersTheServersOffersOnce) {
  telnet::Client client;
  EXPECT_EQ(client.opening(),
            (Bytes{0xFF, 0xFB, 0x2C, 0xFF, 0xFB, 0x00, 0xFF, 0xFD, 0x00, 0xFF, 0xFD, 0x03}));
  EXPECT_FALSE(client.comPortAgreed());
  const Received first = feed(client, SERVER_OFFERS);
  EXPECT_TRUE(first.data.empty());
  // It will suppress go-ahead when asked, and refuses the server's echo;
  // what answers its own requests is not answered again.
  EXPECT_EQ(first.replies, (Bytes{0xFF, 0xFB, 0x03, 0xFF, 0xFE, 0x01}));
  EXPECT_TRUE(client.comPortAgreed());
  // The same offers again confirm what holds and get no answer (no loop);
  // echo is refused again.
  EXPECT_EQ(feed(client, SERVER_OFFERS).replies, (Bytes{0xFF, 0xFE, 0x01}));

  // Options it does not know are refused, either way round.
  EXPECT_EQ(feed(client, {0xFF, 0xFD, 0x18, 0xFF, 0xFB, 0x05}).replies,
            (Bytes{0xFF, 0xFC, 0x18, 0xFF, 0xFE, 0x05}));
  // Turning an agreed option off is confirmed.
  EXPECT_EQ(feed(client, {0xFF, 0xFC, 0x00}).replies, (Bytes{0xFF, 0xFE, 0x00}));
  // A server that refuses the COM port option.
  EXPECT_EQ(feed(client, {0xFF, 0xFE, 0x2C}).replies, (Bytes{0xFF, 0xFC, 0x2C}));
  EXPECT_TRUE(client.comPortRefused());
  EXPECT_FALSE(client.comPortAgreed());
}

TEST(TelnetClientTest, SetsTheLineAndReadsTheAnswers) {
  EXPECT_EQ(telnet::Client::lineSettings(),
            (Bytes{0xFF, 0xFA, 0x2C, 0x01, 0x00, 0x03, 0x84, 0x00, 0xFF, 0xF0,  // 230400 bit/s
                   0xFF, 0xFA, 0x2C, 0x02, 0x08, 0xFF, 0xF0,                    // 8 data bits
                   0xFF, 0xFA, 0x2C, 0x03, 0x01, 0xFF, 0xF0,                    // no parity
                   0xFF, 0xFA, 0x2C, 0x04, 0x01, 0xFF, 0xF0,                    // 1 stop bit
                   0xFF, 0xFA, 0x2C, 0x05, 0x01, 0xFF, 0xF0}));                 // no flow control

  telnet::Client client;
  const Bytes answers = {0xFF, 0xFA, 0x2C, 0x65, 0x00, 0x03, 0x84, 0x00, 0xFF, 0xF0, 0xFF,
                         0xFA, 0x2C, 0x6B, 0x00, 0xFF, 0xF0,  // modem state: ignored
                         0xFF, 0xFA, 0x2C, 0x66, 0x08, 0xFF, 0xF0, 0xFF, 0xFA, 0x2C, 0x67,
                         0x01, 0xFF, 0xF0, 0xFF, 0xFA, 0x2C, 0x68, 0x01, 0xFF, 0xF0};
  // Cut into single bytes: every sequence survives its cut.
  for (const unsigned char byte : answers) {
    const Received got = feed(client, {byte});
    EXPECT_TRUE(got.data.empty());
    EXPECT_TRUE(got.replies.empty());
  }
  EXPECT_FALSE(client.lineAnswered());
  feed(client, {0xFF, 0xFA, 0x2C, 0x69, 0x01, 0xFF, 0xF0});
  EXPECT_TRUE(client.lineAnswered());
  EXPECT_TRUE(client.lineAsAsked());
  EXPECT_EQ(client.answeredBaudrate(), 230400u);

  // A server that keeps another speed (0xFF inside the value is doubled).
  telnet::Client other;
  feed(other, {0xFF, 0xFA, 0x2C, 0x65, 0x00, 0x00, 0xFF, 0xFF, 0x10, 0xFF, 0xF0});
  EXPECT_EQ(other.answeredBaudrate(), 0xFF10u);
}

TEST(TelnetClientTest, DoublesAndUndoublesFF) {
  Bytes out;
  const Bytes data = {0x0D, 0xFF, 0x00, 0xFF, 0xFF};
  telnet::escape(data.data(), data.size(), out);
  EXPECT_EQ(out, (Bytes{0x0D, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}));

  telnet::Client client;
  EXPECT_EQ(feed(client, out).data, data);
  // Cut between the two bytes of a doubled 0xFF, with negotiation between data.
  EXPECT_EQ(feed(client, {0x4C, 0xFF}).data, (Bytes{0x4C}));
  const Received rest = feed(client, {0xFF, 0x01, 0xFF, 0xF1, 0x02, 0xFF, 0xFB, 0x03, 0x03});
  EXPECT_EQ(rest.data, (Bytes{0xFF, 0x01, 0x02, 0x03}));
  EXPECT_EQ(rest.replies, (Bytes{0xFF, 0xFD, 0x03}));
}

// A subnegotiation is bounded: a long one that ends is taken, one that runs
// past the bound marks the connection as unreadable (and its bytes are
// never kept).
TEST(TelnetClientTest, ASubnegotiationWithoutEndIsCutOff) {
  telnet::Client client;
  Bytes signature = {0xFF, 0xFA, 0x2C, 0x6C};
  signature.insert(signature.end(), 200, 'S');
  signature.insert(signature.end(), {0xFF, 0xF0, 0x4C});
  EXPECT_EQ(feed(client, signature).data, (Bytes{0x4C}));
  EXPECT_FALSE(client.subnegotiationOverrun());

  EXPECT_TRUE(feed(client, {0xFF, 0xFA, 0x2C, 0x65}).data.empty());
  for (int i = 0; i < 1000; ++i) {
    const Received got = feed(client, Bytes(1024, 'x'));
    ASSERT_TRUE(got.data.empty());
    ASSERT_TRUE(got.replies.empty());
  }
  EXPECT_TRUE(client.subnegotiationOverrun());
  EXPECT_FALSE(client.lineAnswered());
}

}  // namespace
