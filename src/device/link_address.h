// How a generator is named: by the path of its device node, or by the
// network address of a serial port server in front of it
// ("rfc2217://HOST:PORT": Telnet with the COM port option, the line set by
// this program; "tcp://HOST:PORT": raw bytes, the line set up by the server).
// No toolkit code here.
#pragma once

#include <string>

enum class LinkKind { Node, Tcp, Rfc2217 };

struct LinkAddress {
  LinkKind kind = LinkKind::Node;
  std::string path;  // Node: the device path as given
  std::string host;  // Tcp, Rfc2217: a name, an IPv4 address or an IPv6 address (no brackets)
  int port = 0;      // Tcp, Rfc2217: 1 to 65535
};

// An example of each network form, for prompts and messages.
constexpr char ADDRESS_EXAMPLE[] = "rfc2217://lab-pc:2000";

// True when text names a network address (it has a "scheme://" in front),
// valid or not; anything else is taken for a device path.
bool looksLikeNetworkAddress(const std::string& text);

// Parses text into address. False, with the reason in reason (a sentence
// without its full stop), for an empty text, an unknown scheme, a host that
// is no name or address, a missing or invalid port, or anything behind the
// port. Bytes outside printable ASCII are never accepted.
bool parseLinkAddress(const std::string& text, LinkAddress& address, std::string& reason);

// The address written out again in its canonical form ("rfc2217://host:2000",
// "tcp://[::1]:4000"), or the path of a node.
std::string formatLinkAddress(const LinkAddress& address);
