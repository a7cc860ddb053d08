// The notice of an interrupted command, written from the signal handler.
#include "cli/interrupt_notice.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "cli/exit_codes.h"
#include "cli/json_output.h"

namespace cli {
namespace {

constexpr int SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int SIGNAL_COUNT = sizeof SIGNALS / sizeof SIGNALS[0];

// Two buffers: the handler reads the one that current names while the other
// is written, so that it never sees half a text.
constexpr std::size_t TEXT_ROOM = 2048;
char texts[2][TEXT_ROOM];
std::size_t lengths[2];
volatile std::sig_atomic_t current = 0;
const Console* shownOn = nullptr;
struct sigaction previous[SIGNAL_COUNT];

extern "C" void tellInterrupted(int signalNumber) {
  const int index = current;
  std::atomic_signal_fence(std::memory_order_acquire);
  if (shownOn && shownOn->progressLineOpen()) {
    const ssize_t ignored = ::write(STDERR_FILENO, "\n", 1);
    (void)ignored;
  }
  const ssize_t ignored = ::write(STDERR_FILENO, texts[index], lengths[index]);
  (void)ignored;
  for (int i = 0; i < SIGNAL_COUNT; ++i) {
    if (SIGNALS[i] == signalNumber) ::sigaction(signalNumber, &previous[i], nullptr);
  }
  // Taken once this handler returns, by the earlier handling.
  ::raise(signalNumber);
}

}  // namespace

InterruptNotice::InterruptNotice(Console& console, const std::string& text) : console_(console) {
  setText(text);
  shownOn = &console_;
  struct sigaction action {};
  action.sa_handler = tellInterrupted;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < SIGNAL_COUNT; ++i) ::sigaction(SIGNALS[i], &action, &previous[i]);
}

InterruptNotice::~InterruptNotice() {
  for (int i = 0; i < SIGNAL_COUNT; ++i) ::sigaction(SIGNALS[i], &previous[i], nullptr);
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
