// Parsing and writing the generator's address.
#include "device/link_address.h"

#include <cctype>

#include "device/net_link.h"

namespace {

// Turns the text that names a generator into a LinkAddress and back. Text without a scheme of
// letters and digits before "://" becomes a device path; the rest is taken apart into scheme, host
// and port, and the first check that fails sets reason and ends the parse. The kind may be set by
// then, so address counts only after true.
constexpr std::size_t MAX_HOST_NAME = 253;
constexpr std::size_t MAX_LABEL = 63;

bool isAsciiPrintable(const std::string& text) {
  for (const char c : text) {
    // Bytes from 0x80 up fail either way: a signed char makes them negative, an unsigned one puts
    // them above 0x7E.
    if (c < 0x21 || c > 0x7E) return false;
  }
  return true;
}

// A host name: dot-separated labels of letters, digits, '-' and '_' (as
// some lab networks use), none empty or starting or ending with '-'. An
// IPv4 address in dotted form is one of these too.
bool isHostName(std::string host) {
  // One trailing dot (a fully qualified name) is allowed.
  if (!host.empty() && host.back() == '.') host.pop_back();
  // Measured after the trailing dot is gone, so "." alone is empty here and fails.
  if (host.empty() || host.size() > MAX_HOST_NAME) return false;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = host.find('.', start);
    if (end == std::string::npos) end = host.size();
    const std::size_t length = end - start;
    // The length test comes first because host[end - 1] would lie outside an empty label. In
    // "a..b" the second label has start and end both at 2 and fails here.
    if (length == 0 || length > MAX_LABEL || host[start] == '-' || host[end - 1] == '-')
      return false;
    for (std::size_t i = start; i < end; ++i) {
      const unsigned char c = static_cast<unsigned char>(host[i]);
      if (!std::isalnum(c) && c != '-' && c != '_') return false;
    }
    if (end == host.size()) return true;
    start = end + 1;
  }
}

// An IPv6 address, with an optional zone ("%eth0") of plain characters.
bool isIpv6Address(const std::string& host) {
  const std::size_t zone = host.find('%');
  // Without a zone, zone is npos and substr takes the whole text.
  const std::string address = host.substr(0, zone);
  if (zone != std::string::npos) {
    const std::string name = host.substr(zone + 1);
    if (name.empty()) return false;
    for (const char c : name) {
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.')
        return false;
    }
  }
  return netlink::isIpv6Address(address);
}

bool isPort(const std::string& text, int& port) {
  // Five digits keep value at 99999 or less, so it cannot overflow. Leading zeros pass: "00080"
  // gives 80. port is written only on success.
  if (text.empty() || text.size() > 5) return false;
  long value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > 65535) return false;
  port = static_cast<int>(value);
  return true;
}

std::string lowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

bool looksLikeNetworkAddress(const std::string& text) {
  const std::size_t separator = text.find("://");
  if (separator == std::string::npos || separator == 0) return false;
  for (std::size_t i = 0; i < separator; ++i) {
    if (!std::isalnum(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

bool parseLinkAddress(const std::string& text, LinkAddress& address, std::string& reason) {
  address = LinkAddress{};
  if (text.empty()) {
    reason = "no address was given";
    return false;
  }
  if (!looksLikeNetworkAddress(text)) {
    // A device path; the opening judges what it names.
    if (text.find('\0') != std::string::npos) {
      reason = "a device path holds no zero byte";
      return false;
    }
    address.kind = LinkKind::Node;
    address.path = text;
    return true;
  }
  if (!isAsciiPrintable(text)) {
    reason = "an address has no blanks and no characters beyond ASCII";
    return false;
  }
  const std::size_t separator = text.find("://");
  const std::string scheme = lowerCase(text.substr(0, separator));
  if (scheme == "rfc2217") {
    address.kind = LinkKind::Rfc2217;
  } else if (scheme == "tcp") {
    address.kind = LinkKind::Tcp;
  } else {
    reason = "the address must begin with rfc2217:// or tcp://";
    return false;
  }
  const std::string rest = text.substr(separator + 3);
  std::string host;
  std::string port;
  if (!rest.empty() && rest[0] == '[') {
    const std::size_t close = rest.find(']');
    if (close == std::string::npos) {
      reason = "an IPv6 address in brackets has no closing bracket";
      return false;
    }
    // In "[::1]:4000" close is 4, so the host is the three characters from 1 and the port starts
    // at 6.
    host = rest.substr(1, close - 1);
    if (!isIpv6Address(host)) {
      reason = "[" + host + "] is not an IPv6 address";
      return false;
    }
    if (close + 1 >= rest.size() || rest[close + 1] != ':') {
      reason = "the port is missing (as in " + std::string(ADDRESS_EXAMPLE) + ")";
      return false;
    }
    // The test above ensures close + 2 is at most the size; "[::1]:" gives an empty port, which
    // isPort turns down.
    port = rest.substr(close + 2);
  } else {
    // Splitting at the last colon leaves "::1" as the host of "::1:4000", so the colon test below
    // can ask for brackets.
    const std::size_t colon = rest.rfind(':');
    if (colon == std::string::npos) {
      reason = "the port is missing (as in " + std::string(ADDRESS_EXAMPLE) + ")";
      return false;
    }
    host = rest.substr(0, colon);
    port = rest.substr(colon + 1);
    if (host.find(':') != std::string::npos) {
      reason = "an IPv6 address goes in brackets, as in tcp://[::1]:4000";
      return false;
    }
    if (!isHostName(host)) {
      reason = host.empty() ? "the host is missing" : host + " is not a host name or address";
      return false;
    }
  }
  if (!isPort(port, address.port)) {
    reason = port.empty() ? "the port is missing"
                          : "the port must be a number from 1 to 65535, not " + port;
    return false;
  }
  address.host = host;
  return true;
}

std::string formatLinkAddress(const LinkAddress& address) {
  if (address.kind == LinkKind::Node) return address.path;
  // A colon in the host means IPv6; without brackets the result would not parse again.
  const std::string host =
      address.host.find(':') != std::string::npos ? "[" + address.host + "]" : address.host;
  return std::string(address.kind == LinkKind::Rfc2217 ? "rfc2217://" : "tcp://") + host + ":" +
         std::to_string(address.port);
}
