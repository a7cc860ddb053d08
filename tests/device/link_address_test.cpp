// The generator's address: the network forms with their hosts and ports,
// device paths, and the texts that say why an address is not one.
#include "device/link_address.h"

#include <gtest/gtest.h>

namespace {

// Each row goes through the parser and back through the formatter, so a change to either one that
// breaks the round trip shows here.
TEST(LinkAddressTest, ReadsEachForm) {
  struct Case {
    const char* text;
    LinkKind kind;
    const char* host;
    int port;
    const char* canonical;
  };
  // Ports 1 and 65535 are the two ends of the accepted range. The brackets of an IPv6 address are
  // not part of host, so [::1] is stored as ::1 and formatting puts them back.
  const Case cases[] = {
      {"rfc2217://lab-pc:2000", LinkKind::Rfc2217, "lab-pc", 2000, "rfc2217://lab-pc:2000"},
      {"tcp://192.168.1.20:4001", LinkKind::Tcp, "192.168.1.20", 4001, "tcp://192.168.1.20:4001"},
      {"RFC2217://Rack_3.lab.example.org.:65535", LinkKind::Rfc2217, "Rack_3.lab.example.org.",
       65535, "rfc2217://Rack_3.lab.example.org.:65535"},
      {"tcp://[::1]:4000", LinkKind::Tcp, "::1", 4000, "tcp://[::1]:4000"},
      {"rfc2217://[fe80::1%eth0]:1", LinkKind::Rfc2217, "fe80::1%eth0", 1,
       "rfc2217://[fe80::1%eth0]:1"},
      {"/dev/ttyUSB0", LinkKind::Node, "", 0, "/dev/ttyUSB0"},
      {"serial/by-id/usb-FTDI_QZ12-if00", LinkKind::Node, "", 0, "serial/by-id/usb-FTDI_QZ12-if00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    LinkAddress address;
    std::string reason;
    // A refused row ends the whole test here, since the fields checked below mean nothing after a
    // failed parse.
    ASSERT_TRUE(parseLinkAddress(c.text, address, reason)) << reason;
    EXPECT_EQ(address.kind, c.kind);
    EXPECT_EQ(address.host, c.host);
    EXPECT_EQ(address.port, c.port);
    EXPECT_EQ(formatLinkAddress(address), c.canonical);
    // This check sees only the raw text, yet must agree with the parsed kind, also for a scheme in
    // capitals.
    EXPECT_EQ(looksLikeNetworkAddress(c.text), c.kind != LinkKind::Node);
  }
}

TEST(LinkAddressTest, SaysWhyAnAddressIsNone) {
  struct Case {
    const char* text;
    const char* reason;
  };
  // Reasons are compared whole, so a reworded message must be changed here too.
  const Case cases[] = {
      {"", "no address was given"},
      {"rfc2217://lab-pc", "the port is missing (as in rfc2217://lab-pc:2000)"},
      {"rfc2217://lab-pc:", "the port is missing"},
      {"rfc2217://lab-pc:0", "the port must be a number from 1 to 65535, not 0"},
      {"tcp://lab-pc:65536", "the port must be a number from 1 to 65535, not 65536"},
      {"tcp://lab-pc:+200", "the port must be a number from 1 to 65535, not +200"},
      {"tcp://lab-pc:2000/x", "the port must be a number from 1 to 65535, not 2000/x"},
      {"rfc2217://:2000", "the host is missing"},
      {"ssh://lab-pc:22", "the address must begin with rfc2217:// or tcp://"},
      {"tcp://lab pc:2000", "an address has no blanks and no characters beyond ASCII"},
      {"tcp://h\xc3\xa9:2000", "an address has no blanks and no characters beyond ASCII"},
      {"tcp://-lab:2000", "-lab is not a host name or address"},
      {"tcp://lab..pc:2000", "lab..pc is not a host name or address"},
      {"tcp://lab;rm:2000", "lab;rm is not a host name or address"},
      {"tcp://::1:4000", "an IPv6 address goes in brackets, as in tcp://[::1]:4000"},
      {"tcp://[::1:4000", "an IPv6 address in brackets has no closing bracket"},
      {"tcp://[zz::1]:4000", "[zz::1] is not an IPv6 address"},
      {"tcp://[::1]4000", "the port is missing (as in rfc2217://lab-pc:2000)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Fresh for each row, so that a reason left by the row before cannot pass for this one.
    LinkAddress address;
    std::string reason;
    EXPECT_FALSE(parseLinkAddress(c.text, address, reason));
    EXPECT_EQ(reason, c.reason);
  }
  // A host name of more than 253 characters, or a label of more than 63.
  LinkAddress address;
  std::string reason;
  EXPECT_FALSE(parseLinkAddress("tcp://" + std::string(64, 'a') + ":1", address, reason));
  std::string longName;
  // 51 times 5 characters and the final x make 256, above 253, while no label exceeds 4: only the
  // total length can be the cause.
  for (int i = 0; i < 51; ++i) longName += "abcd.";
  EXPECT_FALSE(parseLinkAddress("tcp://" + longName + "x:1", address, reason));
}

}  // namespace
