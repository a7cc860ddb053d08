// Ctrl-C during a command that must not be interrupted (a firmware upgrade,
// a copy into the generator's flash memory): while a notice lives, SIGINT,
// SIGTERM and SIGHUP first tell on standard error that the command did not
// complete, then end the program as they would have without the notice (the
// signal's earlier handling, the default one included).
#pragma once

#include <string>

#include "cli/console.h"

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
};

}  // namespace cli
