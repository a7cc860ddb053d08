// Ctrl-C during a command that must not be interrupted (a firmware upgrade,
// a copy into the generator's flash memory): while a notice lives, a stop
// request (SIGINT, SIGTERM, SIGHUP) first tells on standard error that the
// command did not complete, then ends the program as it would have without
// the notice (the earlier handling, the default one included).
#pragma once

#include <memory>
#include <string>

#include "cli/console.h"

class StopSignalAction;

namespace cli {

class InterruptNotice {
 public:
  // text: what the interruption leaves behind, true at the command's start.
  InterruptNotice(Console& console, const std::string& text);
  ~InterruptNotice();
  InterruptNotice(const InterruptNotice&) = delete;
  InterruptNotice& operator=(const InterruptNotice&) = delete;

  // The text from now on, as the command moves to another step.
  void setText(const std::string& text);

 private:
  Console& console_;
  std::unique_ptr<StopSignalAction> action_;
};

}  // namespace cli
