// Faults in the order they were added; each exchange with a reply takes the
// first one that matches its command.
#include "sim/fault_queue.h"

#include <algorithm>

#include "sim/wire_records.h"

namespace vornsim {

// Keeps the pending faults and turns each reply into an Outgoing, changed by at most one of them.
// reply() asks take() for the oldest fault that fits the command, which uses up one of its hits,
// then shapes bytes, delays or line state by its kind. A fault with zero times is never queued; a
// negative count stays until clear().
void FaultQueue::add(const Fault& fault) {
  if (fault.times != 0) faults_.push_back(fault);
}

bool FaultQueue::take(uint8_t command, Fault& fault) {
  for (auto it = faults_.begin(); it != faults_.end(); ++it) {
    bool commandMatches = it->command < 0 || it->command == command;
    bool kindApplies = it->kind != FaultKind::WrongAttention || command == cmd::kAttention;
    if (!commandMatches || !kindApplies) continue;
    // Copied before the count drops, since erase ends the life of *it. With times 2, the second
    // take removes the entry.
    fault = *it;
    if (it->times > 0 && --it->times == 0) faults_.erase(it);
    return true;
  }
  return false;
}

bool FaultQueue::reply(uint8_t command, std::vector<uint8_t> bytes, int delayMs,
                       std::vector<Outgoing>& out) {
  Fault fault{};
  Outgoing o;
  o.delayBeforeMs = delayMs;
  if (!take(command, fault)) {
    o.bytes = std::move(bytes);
    out.push_back(std::move(o));
    return true;
  }
  switch (fault.kind) {
    case FaultKind::Silence:
      return false;
    case FaultKind::WrongAttention:
      o.bytes = {fault.byte};
      out.push_back(std::move(o));
      return false;
    case FaultKind::Refuse:
      o.bytes = {kRefused};
      out.push_back(std::move(o));
      return false;
    case FaultKind::ShortReply:
      // min keeps resize from padding a reply shorter than keepBytes with zeros.
      bytes.resize(std::min(bytes.size(), fault.keepBytes));
      break;
    case FaultKind::GarbledReply:
      if (bytes.size() == 1) {
        bytes[0] = fault.byte;
      } else {
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(b ^ 0xFF);
      }
      break;
    case FaultKind::SlowReply:
      o.delayBeforeMs += fault.delayMs;
      // A single byte has no halves, so it only gets the delay before it.
      if (bytes.size() > 1) o.delayMiddleMs = fault.delayMs;
      break;
    case FaultKind::Unplug:
      bytes.resize(std::min(bytes.size(), fault.keepBytes));
      o.unplugAfter = true;
      break;
    case FaultKind::WriteFailure:
      o.stallAfterMs = fault.delayMs > 0 ? fault.delayMs : kDefaultStallMs;
      break;
  }
  o.bytes = std::move(bytes);
  out.push_back(std::move(o));
  return true;
}

}  // namespace vornsim
