// Run and its program send: the commands that put a program on the
// generator and start it, monitored or stand-alone. They reach the window
// through the question seam and the small RunEditor interface only.
// No toolkit code here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "device/command_outcome.h"
#include "device/ser_device.h"

class PollCycle;
struct LineTable;

// The editor operations Run uses.
struct RunEditor {
  virtual ~RunEditor() = default;
  virtual void focus() = 0;
  virtual std::string text() = 0;  // the whole text, UTF-8
  // The text's length in bytes of UTF-8, known without copying the text.
  virtual std::uint64_t textBytes() { return text().size(); }
  virtual void setEditable(bool editable) = 0;
};

// Prepares a NUL-terminated text of length bytes and sends it as one program
// block over the device the caller has opened; lines, when given, indexes
// the text (the program being run). Shows its own messages.
// Non-zero on success (also when there was nothing to send). linkResult, when
// given, receives the program block's result (Ok when none was sent).
// waiting, when given, is called while the block goes out and its reply is
// awaited (it keeps a window painted).
int sendProgramText(serDevice& device, const char* text, std::size_t length, LineTable* lines,
                    LinkResult* linkResult = nullptr, const std::function<void()>& waiting = {});

// The Run command: stops the generator, reads its device information, sends
// the editor's program and starts it (0x0B monitored, 0x10 stand-alone).
// Done when the program was started. mayStart, when given, is asked once the
// program block was accepted: false (the user stopped meanwhile) leaves the
// program unstarted and ends with Cancelled. The editor is read-only while
// the program is sent and, for a monitored run, while it is polled; after a
// stand-alone start it is editable. waiting, when given, is called between
// the tries of the device information query and while the program goes out,
// so that a window stays painted while the generator keeps silent. The
// messages about the device information are titled with the command's name.
// lines, when given, receives the index of the program sent (its executing
// line and its syntax error's line are found there); the poller's GRS hits
// are cleared for the new run.
CommandOutcome runProgram(serDevice& device, PollCycle& poller, RunEditor& editor, LineTable* lines,
                          bool standAlone, const std::function<bool()>& mayStart = {},
                          const std::function<void()>& waiting = {});
