// Parsing of the address given to vorn-sim's --listen.
#include "sim/listen_option.h"

#include <cctype>

namespace vornsim {

// Splits the text into scheme, host and port, checking them in that order and stopping at the
// first failure with error set. The result is built in a local copy, so address keeps its old
// value on failure. Limiting the port to five digits before conversion bounds the value at 99999,
// which a long holds, and the later range test rejects 65536 and above. Leading zeros pass: 00080
// gives port 80.
bool parseListenOption(const std::string& text, ListenAddress& address, std::string& error) {
  ListenAddress parsed;
  std::string rest;
  if (text.rfind("tcp://", 0) == 0) {
    parsed.mode = NetMode::Tcp;
    rest = text.substr(6);
  } else if (text.rfind("rfc2217://", 0) == 0) {
    parsed.mode = NetMode::Rfc2217;
    rest = text.substr(10);
  } else {
    error = "not tcp://127.0.0.1:PORT or rfc2217://127.0.0.1:PORT";
    return false;
  }
  const std::size_t colon = rest.rfind(':');
  if (colon == std::string::npos) {
    error = "the port is missing (0 for a free one)";
    return false;
  }
  const std::string host = rest.substr(0, colon);
  const std::string port = rest.substr(colon + 1);
  if (host != "127.0.0.1" && host != "localhost") {
    error = "only 127.0.0.1 is served: the line has no authentication";
    return false;
  }
  if (port.empty() || port.size() > 5) {
    error = "bad port '" + port + "'";
    return false;
  }
  long value = 0;
  for (const char c : port) {
    if (!std::isdigit(static_cast<unsigned char>(c))) {
      error = "bad port '" + port + "'";
      return false;
    }
    value = value * 10 + (c - '0');
  }
  if (value > 65535) {
    error = "bad port '" + port + "'";
    return false;
  }
  parsed.port = static_cast<int>(value);
  address = parsed;
  return true;
}

}  // namespace vornsim
