// Answers a test scripts in place of the running program's: status replies
// (each poll takes the next, the last one repeats) and the syntax error text.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "sim/run_status.h"
#include "sim/wire_records.h"

namespace vornsim {

class StatusScript {
 public:
  // Both append behind what is still to come; a reply that is repeating
  // because it was the last is dropped first.
  void append(const std::vector<RunStatus>& replies);
  void appendRaw(const std::vector<std::vector<uint8_t>>& replies);
  void setSyntaxErrorText(std::string text) { syntaxErrorText_ = std::move(text); }
  void clear();

  bool hasReplies() const { return !entries_.empty(); }
  // The reply to the next poll; hasReplies() must be true.
  std::vector<uint8_t> next(StatusForm form) const;
  // The next poll's reply was taken (a fault may keep a poll from taking it).
  void taken();
  const std::optional<std::string>& syntaxErrorText() const { return syntaxErrorText_; }

 private:
  struct Entry {
    bool raw = false;
    RunStatus status;
    std::vector<uint8_t> bytes;
  };
  void dropRepeating();

  std::deque<Entry> entries_;
  bool repeating_ = false;  // the one entry left has been sent at least once
  std::optional<std::string> syntaxErrorText_;
};

}  // namespace vornsim
