// Stop requests on Windows: the console's Ctrl-C and Ctrl-Break, the closing
// of its window, the user's log-off and the system's shut-down. The system
// runs a console handler for each on a thread it starts for it; held, a
// request sets an event that a watch waits for; otherwise the living actions
// run and the request goes on to the handler before (the system's own at
// last, which ends the process). There are no signal numbers here: the
// window hears of the end of the session through the toolkit's events.
#include "common/stop_signals.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "common/windows/windows_files.h"

namespace {

// Set while a stop request waits to be taken. It stays set until a watch
// takes it, so that anything else may look at it meanwhile without taking
// it; two requests before a take are one, as two pending signals are.
HANDLE stopEvent() {
  static const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return event;
}

// Whether the requests wait for a watch (holdStopSignals).
std::atomic<bool> held{false};

// The living actions, the newest last; installed is false for one that
// found the requests handled already and asked only for unhandled ones.
struct Action {
  void (*run)() = nullptr;
  bool installed = false;
};
constexpr int MAX_ACTIONS = 4;
Action actions[MAX_ACTIONS];
// One past the newest living action.
int actionCount = 0;
// The handler runs on a thread of its own: it and the actions' changes take
// turns.
std::mutex actionsLock;

bool isStopRequest(DWORD type) {
  switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      return true;
    default:
      return false;
  }
}

BOOL WINAPI onConsoleEvent(DWORD type) {
  if (!isStopRequest(type)) return FALSE;
  if (held) {
    SetEvent(stopEvent());
    // When the handler returns from the closing of the console, a log-off or
    // a shut-down, the system ends the process at once. Waiting here instead
    // gives the command the time the system allows to stop what it runs and
    // end on its own (which ends this thread too).
    if (type == CTRL_CLOSE_EVENT || type == CTRL_LOGOFF_EVENT || type == CTRL_SHUTDOWN_EVENT)
      Sleep(INFINITE);
    return TRUE;
  }
  {
    std::lock_guard<std::mutex> lock(actionsLock);
    for (int a = actionCount - 1; a >= 0; --a) {
      if (actions[a].run && actions[a].installed) actions[a].run();
    }
  }
  // The course the request had before: the handler before this one.
  return FALSE;
}

void installHandler() {
  static std::once_flag installed;
  std::call_once(installed, [] { SetConsoleCtrlHandler(onConsoleEvent, TRUE); });
}

bool isConsole(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         GetFileType(handle) == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode);
}

}  // namespace

// A reader of the output that goes away already shows as a failed write on
// Windows: there is nothing to turn off for that.
void holdStopSignals() {
  stopEvent();
  held = true;
  installHandler();
}

// The watch waits on the event; it has no descriptor, so cancelFd() gives -1
// and no helper thread is needed.
StopSignalWatch::StopSignalWatch() {
  stopEvent();
}

StopSignalWatch::~StopSignalWatch() = default;

bool StopSignalWatch::wait(long ms) {
  const HANDLE event = stopEvent();
  if (event == nullptr) return false;
  if (WaitForSingleObject(event, static_cast<DWORD>(std::max(ms, 0L))) != WAIT_OBJECT_0)
    return false;
  ResetEvent(event);
  return true;
}

StopSignalAction::StopSignalAction(void (*action)(), bool unhandledOnly) {
  if (action == nullptr) return;
  installHandler();
  std::lock_guard<std::mutex> lock(actionsLock);
  if (actionCount >= MAX_ACTIONS) return;
  // Handled already: held for a watch, or with a living action of its own.
  bool handled = held;
  for (int a = 0; a < actionCount; ++a) handled = handled || actions[a].installed;
  slot_ = actionCount;
  actions[slot_].run = action;
  actions[slot_].installed = !(unhandledOnly && handled);
  actionCount = actionCount + 1;
}

StopSignalAction::~StopSignalAction() {
  if (slot_ < 0) return;
  std::lock_guard<std::mutex> lock(actionsLock);
  actions[slot_].run = nullptr;
  actions[slot_].installed = false;
  while (actionCount > 0 && actions[actionCount - 1].run == nullptr) --actionCount;
}

void writeStandardError(const char* bytes, std::size_t length) {
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  if (error == nullptr || error == INVALID_HANDLE_VALUE) return;
  while (length > 0) {
    DWORD put = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(length, 1u << 20));
    if (!WriteFile(error, bytes, chunk, &put, nullptr) || put == 0) return;
    bytes += put;
    length -= put;
  }
}

bool standardInputIsTerminal() {
  return isConsole(STD_INPUT_HANDLE);
}

bool standardErrorIsTerminal() {
  return isConsole(STD_ERROR_HANDLE);
}

// None: the window hears of the end of the session through the toolkit's
// events, and a console program's requests come through the handler above.
std::vector<int> endRequestSignals() {
  return {};
}

// Windows has no such signal: a write past a limit fails and is reported.
void ignoreFileSizeLimitSignal() {}
