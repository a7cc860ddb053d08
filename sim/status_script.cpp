// The scripted answers, in the order the test gave them.
#include "sim/status_script.h"

namespace vornsim {

// Queues scripted replies: next() only reads the front one, and taken() removes it or, if it is
// the last, marks it as repeating until an append drops it.
void StatusScript::dropRepeating() {
  if (repeating_) entries_.clear();
  repeating_ = false;
}

void StatusScript::append(const std::vector<RunStatus>& replies) {
  // Dropping the repeating reply with nothing to follow would leave next() without an entry.
  if (replies.empty()) return;
  dropRepeating();
  for (const RunStatus& status : replies) entries_.push_back(Entry{false, status, {}});
}

void StatusScript::appendRaw(const std::vector<std::vector<uint8_t>>& replies) {
  if (replies.empty()) return;
  dropRepeating();
  for (const std::vector<uint8_t>& bytes : replies)
    entries_.push_back(Entry{true, RunStatus{}, bytes});
}

void StatusScript::clear() {
  entries_.clear();
  repeating_ = false;
  syntaxErrorText_.reset();
}

std::vector<uint8_t> StatusScript::next(StatusForm form) const {
  const Entry& entry = entries_.front();
  return entry.raw ? entry.bytes : statusReply(entry.status, form);
}

void StatusScript::taken() {
  if (entries_.size() > 1) {
    entries_.pop_front();
  } else {
    // Replies A and B are thus sent as A, B, B and so on.
    repeating_ = true;
  }
}

}  // namespace vornsim
