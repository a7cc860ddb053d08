// The Windows line cancel: a manual-reset event, set while the cancel is
// requested. The waits of the back end watch it beside their own I/O event
// in WaitForMultipleObjects.
// winsock2.h comes before windows.h.
// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

#include "device/windows/native_line.h"

struct LineCancel::Native {
  HANDLE event = nullptr;

  Native() : event(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~Native() {
    if (event) ::CloseHandle(event);
  }
  Native(const Native&) = delete;
  Native& operator=(const Native&) = delete;
};

namespace winline {

HANDLE cancelEvent(const LineCancel* cancel) {
  const LineCancel::Native* native = cancel ? cancel->native() : nullptr;
  return native ? native->event : nullptr;
}

}  // namespace winline

LineCancel::LineCancel() : native_(std::make_unique<Native>()) {}

LineCancel::LineCancel(std::unique_ptr<Native> native) : native_(std::move(native)) {}

// Windows has no signals to keep pending: Ctrl-C and the end of the console
// reach a program through its console control handler, on a thread of the
// system's. What is returned is a cancel of its own, as LineCancel() makes:
// request() still ends the waits, but no stop from the console does, and
// the waits on the line then end at their bounds. Tying it to the console's
// stop needs the stop watch of common to hand over an event instead of a
// descriptor.
LineCancel LineCancel::whileSignalPending(const std::vector<int>& signals) {
  (void)signals;
  return LineCancel(std::make_unique<Native>());
}

LineCancel::~LineCancel() = default;
LineCancel::LineCancel(LineCancel&& other) noexcept = default;
LineCancel& LineCancel::operator=(LineCancel&& other) noexcept = default;

bool LineCancel::usable() const {
  return native_ && native_->event;
}

void LineCancel::request() {
  if (usable()) ::SetEvent(native_->event);
}

bool LineCancel::requested() const {
  return usable() && ::WaitForSingleObject(native_->event, 0) == WAIT_OBJECT_0;
}

void LineCancel::clear() {
  if (usable()) ::ResetEvent(native_->event);
}
