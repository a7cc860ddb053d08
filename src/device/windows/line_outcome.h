// What a failed call on the serial line means, from the system's error
// number: the adapter is gone, the call merely timed out, or it failed for
// another reason. Plain numbers and no system header, so that the table can
// be checked on any platform.
#pragma once

namespace winline {

enum class LineError {
  TimedOut,  // the line's time-outs ended the call: what moved is the answer
  Gone,      // the adapter is unplugged, or the other end of the line has gone
  Failed,    // any other failure
};

// The numbers as the system defines them (winerror.h).
constexpr unsigned long ERROR_CODE_ACCESS_DENIED = 5;
constexpr unsigned long ERROR_CODE_NOT_READY = 21;
constexpr unsigned long ERROR_CODE_BAD_COMMAND = 22;
constexpr unsigned long ERROR_CODE_GEN_FAILURE = 31;
constexpr unsigned long ERROR_CODE_BROKEN_PIPE = 109;
constexpr unsigned long ERROR_CODE_OPERATION_ABORTED = 995;
constexpr unsigned long ERROR_CODE_TIMEOUT = 1460;

// A USB adapter that is pulled out fails the calls on its open handle with
// access denied, aborted, bad command or general failure; a line whose other
// end has closed (a pseudo-terminal behind the port, as under a compatibility
// layer) fails reads with a broken pipe and writes with not ready. A read may
// end with a time-out error where the system documents success with fewer
// bytes. An abort this program asked for itself (the cancel, its own bound)
// is told apart by the caller before it asks here.
constexpr LineError lineError(unsigned long code) {
  switch (code) {
    case ERROR_CODE_TIMEOUT:
      return LineError::TimedOut;
    case ERROR_CODE_ACCESS_DENIED:
    case ERROR_CODE_NOT_READY:
    case ERROR_CODE_BAD_COMMAND:
    case ERROR_CODE_GEN_FAILURE:
    case ERROR_CODE_BROKEN_PIPE:
    case ERROR_CODE_OPERATION_ABORTED:
      return LineError::Gone;
    default:
      return LineError::Failed;
  }
}

}  // namespace winline
