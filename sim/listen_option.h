// The address vorn-sim serves the generator on, as its command line takes it:
//   tcp://127.0.0.1:PORT       raw bytes
//   rfc2217://127.0.0.1:PORT   Telnet with the COM port option
// Only the loopback interface is served (127.0.0.1, or localhost): the line
// has no authentication, and whoever reaches it drives the generator.
// PORT 0 lets the system pick a free port.
#pragma once

#include <string>

#include "sim/generator.h"

namespace vornsim {

struct ListenAddress {
  NetMode mode = NetMode::Tcp;
  int port = 0;
};

// Fills address from text. False with error set when text is not such an
// address, or names another host.
bool parseListenOption(const std::string& text, ListenAddress& address, std::string& error);

}  // namespace vornsim
