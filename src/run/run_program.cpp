// Run: the exchange that sends the editor's program and starts it.
#include "run/run_program.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "common/prompts.h"
#include "device/exchange.h"
#include "program/program_text.h"
#include "run/poll_cycle.h"

namespace {

constexpr int INFO_ATTEMPTS = 10;
// Firmware up to this version sends the short status record.
constexpr unsigned char LAST_SHORT_REPLY_VERSION = 17;

void pauseMs(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void inform(const std::string& text) {
  prompts::inform(text, "Error");
}

}  // namespace

int sendProgramText(serDevice& device, const char* text, std::size_t length, LineTable* lines,
                    LinkResult* linkResult, const std::function<void()>& waiting) {
  if (linkResult) *linkResult = LinkResult::Ok;
  PreparedProgram prepared = prepareProgramText(text, length, lines);
  if (prepared.outcome == PreparedProgram::Outcome::Failed) return 0;
  if (prepared.outcome == PreparedProgram::Outcome::NothingToSend) return 1;
  TransferProgress progress;
  if (waiting) progress = [&waiting](std::size_t, std::size_t) { waiting(); };
  const LinkResult result =
      sendProgramBlock(device, prepared.buffer.get(), prepared.payloadLength, progress);
  prepared.buffer.reset();
  if (linkResult) *linkResult = result;
  if (succeeded(result)) return 1;
  inform("Error writing USB      ");
  return 0;
}

CommandOutcome runProgram(serDevice& device, PollCycle& poller, RunEditor& editor, LineTable* lines,
                          bool standAlone, const std::function<bool()>& mayStart,
                          const std::function<void()>& waiting) {
  const char* const title = standAlone ? "Run Stand Alone" : "Run";
  if (poller.runGoing()) {
    inform("Allready Running, use stop");
    return CommandOutcome::Failed;
  }
  openPort(device);
  if (device.isOpen == 0) {
    inform(openFailureText(device, "Cannot open device    "));
    return CommandOutcome::NoDevice;
  }
  if (!succeeded(sendStopSequence(device, RUN_STOP_LENGTH))) {
    inform("Cannot write to device    ");
    closePort(device);
    return CommandOutcome::Failed;
  }
  bool answered = false;
  for (int attempt = 0; attempt < INFO_ATTEMPTS && !answered; ++attempt) {
    // A silent generator takes seconds over all the tries.
    if (attempt > 0 && waiting) waiting();
    answered = succeeded(queryInfo(device, poller.deviceInfo));
  }
  if (!answered) {
    // The failed query has closed the device.
    prompts::inform(linkFailureMessage(device), title);
    return CommandOutcome::NoAnswer;
  }
  if (!poller.deviceInfo.valid()) {
    // Its firmware version byte is noise: no reply length can be chosen from it.
    closePort(device);
    char text[160];
    std::snprintf(text, sizeof text,
                  "No valid answer: the device information record is not valid (magic number "
                  "%08x).     ",
                  unsigned{poller.deviceInfo.magicNumber()});
    prompts::inform(text, title);
    return CommandOutcome::NoAnswer;
  }
  poller.replyLength = static_cast<unsigned char>(
      poller.deviceInfo.firmwareVersion() <= LAST_SHORT_REPLY_VERSION ? STATUS_REPLY_SHORT
                                                                      : STATUS_REPLY_LONG);

  editor.focus();
  // Checked before the text is copied: a text too large to send is never
  // taken whole again.
  const std::string tooLarge = programSizeProblem(editor.textBytes());
  if (!tooLarge.empty()) {
    inform(tooLarge);
    closePort(device);
    return CommandOutcome::Failed;
  }
  const std::string utf8 = editor.text();
  if (utf8.empty()) {
    inform("Type or open program first");
    closePort(device);
    return CommandOutcome::Failed;
  }
  // The generator takes single-byte characters; nothing is sent altered.
  const SingleByteText program = toSingleByteText(utf8);
  if (program.badLine != 0) {
    inform("Line " + std::to_string(program.badLine) +
           " holds a character that the generator cannot take (only single-byte characters "
           "can be sent). Nothing was sent.");
    closePort(device);
    return CommandOutcome::Failed;
  }
  editor.setEditable(false);
  LinkResult linkResult = LinkResult::Ok;
  if (sendProgramText(device, program.bytes.c_str(), program.bytes.size(), lines, &linkResult,
                      waiting) == 0) {
    pauseMs(100);
    closePort(device);
    editor.setEditable(true);
    // A program that could not be prepared was never sent.
    return succeeded(linkResult) ? CommandOutcome::Failed : outcomeOfLinkResult(linkResult);
  }
  if (mayStart && !mayStart()) {
    // Sent, not started: the generator was stopped before the block and
    // runs nothing.
    pauseMs(100);
    closePort(device);
    editor.setEditable(true);
    return CommandOutcome::Cancelled;
  }
  const unsigned char start = standAlone ? START_STAND_ALONE_COMMAND : START_MONITORED_COMMAND;
  writeBytes(device, &start, 1);  // not examined: the run counts as started
  pauseMs(100);
  // A monitored run keeps the generator to itself until it ends, also
  // between its polls (the poll cycle lets it go).
  if (!standAlone) holdNodeLock(device);
  closePort(device);

  poller.clearGrsHits();
  poller.control4Request = 0;
  poller.control6Request = 0;
  poller.control7Request = 0;
  if (standAlone) {
    poller.isRunning = 0;
    poller.standAloneRun = 1;
    // Nothing polls a stand-alone run: the text may be edited while it runs.
    editor.setEditable(true);
  } else {
    poller.startMonitoredRun();
    editor.setEditable(false);
  }
  return CommandOutcome::Done;
}
