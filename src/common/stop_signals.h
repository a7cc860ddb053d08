// How the programs hear that they are asked to stop from outside: the user's
// Ctrl-C, the end of the terminal, the system's request to end (SIGINT, SIGHUP
// and SIGTERM here) are one "stop requested". vornctl waits for it, or runs
// a short action as it comes; the window hands the requests to the toolkit.
// The platform's files (src/common/posix/ here) decide what the requests are.
// No toolkit code here.
#pragma once

#include <cstddef>
#include <vector>

// For a command that waits for a stop itself (run), before any thread starts:
// the stop requests wait for a StopSignalWatch from now on, in every thread,
// and a reader of the output that goes away shows as a failed write instead
// of ending the program.
void holdStopSignals();

// A stop request held by holdStopSignals, waited for.
class StopSignalWatch {
 public:
  StopSignalWatch();
  ~StopSignalWatch();
  StopSignalWatch(const StopSignalWatch&) = delete;
  StopSignalWatch& operator=(const StopSignalWatch&) = delete;

  // Waits up to ms for a stop request; true when one came (it is taken).
  bool wait(long ms);
  // A descriptor that is readable while a stop request waits to be taken:
  // the device link's cancel takes it, so that a request ends every wait on
  // the line at once. -1 when there is none.
  int cancelFd() const { return fd_; }

 private:
  int fd_ = -1;
  struct Helper;
  Helper* helper_ = nullptr;  // where the platform waits for requests on a thread
};

// While it lives, a stop request first runs action, then takes the course it
// had before (by default: the end of the process). action runs where a signal
// handler runs: it may only do what such a handler may (writeStandardError).
// With unhandledOnly, only the requests whose handling is still the default
// one run it.
class StopSignalAction {
 public:
  explicit StopSignalAction(void (*action)(), bool unhandledOnly = false);
  ~StopSignalAction();
  StopSignalAction(const StopSignalAction&) = delete;
  StopSignalAction& operator=(const StopSignalAction&) = delete;

 private:
  int slot_ = -1;  // its place among the living actions; -1 when none was free
};

// Writes bytes to standard error at once, as a stop action may.
void writeStandardError(const char* bytes, std::size_t length);

// Whether standard input and standard error are terminals.
bool standardInputIsTerminal();
bool standardErrorIsTerminal();

// The numbers of the signals by which a program is asked to end: the window
// hands them to the toolkit (which calls back on its own thread), vornctl's
// run watches them on the line; none where the toolkit's end-session events
// are the only way.
std::vector<int> endRequestSignals();
// A write past the file-size limit fails (and is reported) instead of ending
// the process.
void ignoreFileSizeLimitSignal();
