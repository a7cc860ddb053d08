// The simulated generator's framing of the bytes it receives. Bytes may arrive
// in any pieces: the same bytes cut anywhere (with the silence checks between
// the pieces, none of them long enough to end anything) give the same
// commands as the bytes in one piece. Every command is complete: a frame
// carries the body its length field announces, a store-name record all of its
// 62 bytes.
//
// Input: two bytes that choose the cuts, then the received bytes.
#include <chrono>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "sim/command_parser.h"

namespace {

using vornsim::CommandEvent;
using vornsim::CommandParser;

bool same(const CommandEvent& a, const CommandEvent& b) {
  return a.command == b.command && a.length == b.length && a.crcField == b.crcField &&
         a.body == b.body;
}

bool sameEvents(const std::vector<CommandEvent>& a, const std::vector<CommandEvent>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!same(a[i], b[i])) return false;
  return true;
}

void checkComplete(const CommandEvent& event) {
  switch (event.command) {
    case 0x0D:
    case 0x55:
      FUZZ_CHECK(event.body.size() == event.length);
      break;
    case 0x0E:
      FUZZ_CHECK(event.body.size() == 62 && event.body[0] == 0x0E);
      break;
    case 0x01:
    case 0x02:
    case 0x03:
    case 0x04:
    case 0x05:
    case 0x06:
    case 0x07:
    case 0x08:
    case 0x0B:
    case 0x0C:
    case 0x0F:
    case 0x10:
    case 0x11:
      FUZZ_CHECK(event.body.empty() && event.length == 0);
      break;
    default:
      FUZZ_CHECK(!"an event for a byte that is no command");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  std::uint32_t seed = data[0] | data[1] << 8 | 0x10000u;
  data += 2, size -= 2;
  const CommandParser::Clock::time_point start{};
  const auto later = [&](int ms) { return start + std::chrono::milliseconds(ms); };

  CommandParser whole;
  std::vector<CommandEvent> expected;
  whole.feed(data, size, start, expected);
  whole.tick(later(0), expected);

  CommandParser pieces;
  std::vector<CommandEvent> got;
  for (std::size_t at = 0; at < size;) {
    seed = seed * 1103515245u + 12345u;
    const std::size_t piece = 1 + (seed >> 16) % 24;
    const std::size_t take = piece < size - at ? piece : size - at;
    pieces.feed(data + at, take, later(0), got);
    pieces.tick(later(0), got);
    at += take;
  }
  FUZZ_CHECK(sameEvents(expected, got));
  FUZZ_CHECK(whole.inFrame() == pieces.inFrame());

  // After a long silence a frame cut short is forgotten and a run of repeated
  // bytes ends, the same way for both.
  whole.tick(later(5000), expected);
  pieces.tick(later(5000), got);
  FUZZ_CHECK(sameEvents(expected, got));
  FUZZ_CHECK(!whole.inFrame() && !pieces.inFrame());

  for (const CommandEvent& event : expected) checkComplete(event);
  FUZZ_CHECK(expected.size() <= size);
  return 0;
}
