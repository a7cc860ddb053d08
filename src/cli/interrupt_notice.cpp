// The notice of an interrupted command, written from the signal handler.
#include "cli/interrupt_notice.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>

#include "cli/exit_codes.h"
#include "cli/json_output.h"
#include "common/stop_signals.h"

namespace cli {
namespace {

// Two buffers: the handler reads the one that current names while the other
// is written, so that it never sees half a text.
constexpr std::size_t TEXT_ROOM = 2048;
char texts[2][TEXT_ROOM];
std::size_t lengths[2];
volatile std::sig_atomic_t current = 0;
const Console* shownOn = nullptr;

// Runs where the stop request's signal handler runs.
void tellInterrupted() {
  const int index = current;
  std::atomic_signal_fence(std::memory_order_acquire);
  if (shownOn && shownOn->progressLineOpen()) writeStandardError("\n", 1);
  writeStandardError(texts[index], lengths[index]);
}

}  // namespace

InterruptNotice::InterruptNotice(Console& console, const std::string& text) : console_(console) {
  setText(text);
  shownOn = &console_;
  action_ = std::make_unique<StopSignalAction>(tellInterrupted);
}

InterruptNotice::~InterruptNotice() {
  action_.reset();
  shownOn = nullptr;
}

void InterruptNotice::setText(const std::string& text) {
  const std::string line =
      (console_.json() ? jsonText({{"error", text}, {"exitStatus", EXIT_STOPPED_BY_USER}}) : text) +
      "\n";
  const int next = 1 - current;
  lengths[next] = std::min(line.size(), TEXT_ROOM);
  std::memcpy(texts[next], line.data(), lengths[next]);
  // The text is whole before the handler may take it.
  std::atomic_signal_fence(std::memory_order_release);
  current = next;
}

}  // namespace cli
