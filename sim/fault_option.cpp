// Parsing of a fault given on vorn-sim's command line.
#include "sim/fault_option.h"

#include <cerrno>
#include <cstdlib>
#include <utility>
#include <vector>

namespace vornsim {

namespace {

// Turns one --fault argument into a Fault and supplies the help text for it. The text is cut at
// its commas; the first piece is looked up in KINDS, case included, and the others are read as
// key=value settings with range-checked numbers. Values gather in a local Fault, so a failed parse
// sets error and leaves the caller's fault as it was.
const std::pair<const char*, FaultKind> KINDS[] = {
    {"silence", FaultKind::Silence},      {"wrong-attention", FaultKind::WrongAttention},
    {"refuse", FaultKind::Refuse},        {"short", FaultKind::ShortReply},
    {"garbled", FaultKind::GarbledReply}, {"slow", FaultKind::SlowReply},
    {"unplug", FaultKind::Unplug},        {"write-fail", FaultKind::WriteFailure},
};

// A whole number in decimal or 0x hexadecimal within [min, max].
bool number(const std::string& text, long min, long max, long& value) {
  // strtol would read empty text as 0 with end on the terminator, so "delay=" or a bare "delay"
  // would pass as 0.
  if (text.empty()) return false;
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success; an old error would make a good
  // number fail.
  errno = 0;
  value = std::strtol(text.c_str(), &end, 0);
  // end must have reached the terminator: "12x" stops at the x and is refused.
  return *end == '\0' && errno == 0 && value >= min && value <= max;
}

}  // namespace

bool parseFaultOption(const std::string& text, Fault& fault, std::string& error) {
  std::vector<std::string> parts;
  for (std::size_t start = 0;;) {
    const std::size_t comma = text.find(',', start);
    // At the last piece comma is npos, and substr clips the huge length to the rest of the text.
    // "refuse,times=2" gives "refuse" from 0 and "times=2" from 7. Empty text still gives one
    // empty piece, so front() below has an element.
    parts.push_back(text.substr(start, comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  const std::string& kind = parts.front();
  Fault parsed{};
  bool known = false;
  for (const auto& [name, value] : KINDS) {
    if (kind == name) {
      parsed.kind = value;
      known = true;
    }
  }
  if (!known) {
    error = "unknown fault kind '" + kind + "'";
    return false;
  }
  for (std::size_t i = 1; i < parts.size(); ++i) {
    const std::string& item = parts[i];
    const std::size_t equals = item.find('=');
    const std::string key = item.substr(0, equals);
    const std::string value = equals == std::string::npos ? "" : item.substr(equals + 1);
    long n = 0;
    // Stays false for an unknown key, and so for the empty piece that a trailing comma leaves.
    bool good = false;
    if (key == "command") {
      good = number(value, 0, 255, n);
      parsed.command = static_cast<int>(n);
    } else if (key == "times") {
      // 0 is refused because FaultQueue::add would silently drop such a fault; -1 is never counted
      // down.
      good = number(value, -1, 1000000, n) && n != 0;
      parsed.times = static_cast<int>(n);
    } else if (key == "keep") {
      good = number(value, 0, 1 << 20, n);
      parsed.keepBytes = static_cast<size_t>(n);
    } else if (key == "delay") {
      good = number(value, 0, 600000, n);
      parsed.delayMs = static_cast<int>(n);
    } else if (key == "byte") {
      good = number(value, 0, 255, n);
      parsed.byte = static_cast<uint8_t>(n);
    }
    if (!good) {
      error = "bad fault setting '" + item + "'";
      return false;
    }
  }
  fault = parsed;
  return true;
}

// The literals join into one string of static lifetime, so the caller frees nothing. A kind or key
// added above must be added to this text by hand.
const char* faultOptionHelp() {
  return "  --fault KIND[,command=C][,times=N][,keep=N][,delay=MS][,byte=B]\n"
         "                           misbehave on an exchange that has an answer (the\n"
         "                           attention byte 0x08 counts); may be given several times,\n"
         "                           each exchange takes the first fault that matches it.\n"
         "                           KIND: silence (no answer, no effect), wrong-attention\n"
         "                           (08 answered by B, default 0x00), refuse (6B instead of\n"
         "                           the answer), short (only the first N=keep bytes), garbled\n"
         "                           (one-byte answers: B; records: every byte inverted),\n"
         "                           slow (MS=delay before the answer and between its halves),\n"
         "                           unplug (keep bytes, then the line drops and the link goes),\n"
         "                           write-fail (from the answer on the line takes no byte from\n"
         "                           the computer for MS=delay, default 3000: its writes stall\n"
         "                           and, past their own bound, fail).\n"
         "                           command=C: only that command's exchange (default: the next\n"
         "                           exchange of any command); times=N: hits (default 1, -1 for\n"
         "                           ever). C and B in decimal or 0x hexadecimal.\n"
         "  --replug-after MS        after an unplug, the generator comes back (a new line under\n"
         "                           the same name) MS milliseconds later; default: it stays "
         "away\n";
}

}  // namespace vornsim
