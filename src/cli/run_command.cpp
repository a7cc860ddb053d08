// vornctl run: the window's Run on a program file, then, for a monitored
// run, the poll cycle every 250 ms with one line per changed status, until
// the generator stops the program or the user does (Ctrl-C, SIGTERM,
// SIGHUP, or the reader of the status lines goes away), in which case the
// stop sequence goes out before vornctl ends. A generator that gives no
// valid answer for the bound (--timeout) is stopped and the run given up;
// one that comes back after an outage is watched on, and the exit status
// says that what it ran meanwhile is not known. A stop signal also ends at
// once whatever wait on the line is going on (the opening of a connection
// included), so that the stop is never held up by it.
//
// The bound counts from the generator's last valid answer (the start of the
// monitoring before the first): no poll waits past it, so the run is given
// up at the bound, the last poll's wait included, and not a poll later. The
// replies are judged by the poll cycle, as in the window.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

#include "cli/commands.h"
#include "cli/console.h"
#include "cli/exit_codes.h"
#include "cli/json_output.h"
#include "cli/run_monitor.h"
#include "cli/terminal_prompter.h"
#include "common/file_system.h"
#include "common/stop_signals.h"
#include "common/text_file.h"
#include "program/program_text.h"
#include "run/poll_cycle.h"
#include "run/run_program.h"

namespace cli {
namespace {

constexpr long POLL_PERIOD_MS = 250;

// Requested while a stop request is pending: the device's cancel for the
// run, so that a stop ends every wait on the line at once. The request
// itself stays pending until the watch takes it.
LineCancel stopSignalWatch() {
  return LineCancel::whileSignalPending(endRequestSignals());
}

// The program file in place of the window's editor. While the program goes
// out (the window locks its editor meanwhile), a stop signal lets the block
// through whole and its answer come, and acts when the run is about to
// start; before and after, it ends every wait on the line at once.
struct FileEditor : RunEditor {
  FileEditor(std::string program, serDevice& device, const LineCancel& stopSignal)
      : program_(std::move(program)), device_(device), stopSignal_(stopSignal) {}
  void focus() override {}
  std::string text() override { return program_; }
  void setEditable(bool editable) override { device_.cancel = editable ? &stopSignal_ : nullptr; }

 private:
  std::string program_;
  serDevice& device_;
  const LineCancel& stopSignal_;
};

// Loads the program as the window's Open does: UTF-8 or Latin-1, refused
// when the editor could not hold it whole (a zero byte).
bool loadProgram(const std::string& path, std::string& utf8) {
  // Too large a file is refused before it is read.
  const FileFacts facts = fileFacts(path);
  if (facts.kind == FileKind::Regular) {
    const std::string tooLarge = programSizeProblem(facts.size);
    if (!tooLarge.empty()) {
      console().message(path + ": " + tooLarge);
      return false;
    }
  }
  LoadedText text;
  std::string error;
  if (!readTextFile(path, text, error)) {
    console().message("Could not open the file " + path + " (" + error + ").");
    return false;
  }
  if (text.utf8.find('\0') != std::string::npos) {
    console().message("Could not open the file " + path +
                      ": it holds a zero byte (is it a binary file?).");
    return false;
  }
  utf8 = std::move(text.utf8);
  return true;
}

// The user's stop: the poll cycle's stop request, carried out at once.
// Returns the exit status: stopped by the user once the stop went out.
int stopByUser(serDevice& device, PollCycle& poller) {
  // The stop goes out within its own bounds; a second signal does not cut
  // it short (as the window's close sends its stop).
  device.cancel = nullptr;
  setErrorText(device, "");
  poller.stopRequest = 1;
  poller.runCycle();
  if (device.errorText[0] != '\0') {
    console().message(device.errorText);
    const std::string text = device.errorText;
    return text.compare(0, 11, "Cannot open") == 0 || device.inUse != 0 ? EXIT_NO_GENERATOR
                                                                        : EXIT_FAILED;
  }
  console().message("Stopped by the user.");
  return EXIT_STOPPED_BY_USER;
}

// No valid answer for the bound: the stop is sent, if the generator can
// take it, and the run is given up.
int giveUp(serDevice& device, PollCycle& poller, const TerminalStatusSink& sink, double bound) {
  const bool gone = sink.generatorGone();
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%g", bound);
  console().message(
      std::string(gone ? "No generator found" : "No valid answer from the generator") + " for " +
      seconds + " s: the run is given up.");
  device.cancel = nullptr;
  setErrorText(device, "");
  poller.stopRequest = 1;
  poller.runCycle();
  closePort(device);
  if (device.errorText[0] != '\0') {
    console().message(std::string("The stop could not be sent (") + device.errorText + ").");
  } else {
    console().message("The stop was sent.");
  }
  return gone ? EXIT_NO_GENERATOR : EXIT_NO_ANSWER;
}

}  // namespace

int runCommand(const Context& context) {
  std::string program;
  if (!loadProgram(context.options.file, program)) return EXIT_FAILED;
  serDevice device;
  if (const int code = prepareDevice(context, device)) return code;
  TerminalPrompter prompter(context.options.yes, {}, context.interactive);
  PrompterScope scope(prompter);

  StopSignalWatch stopWatch;
  const LineCancel stopSignal = stopSignalWatch();
  TerminalStatusSink sink(context.options.json, context.options.file);
  PollCycle poller(&device, &sink);
  // In place of the poll cycle's own: nothing here asks it to cancel.
  device.cancel = &stopSignal;
  poller.beginPolling();
  FileEditor editor(program, device, stopSignal);
  // A stop signal that came while the program was being sent keeps it from
  // starting at all.
  bool stopAsked = false;
  const auto mayStart = [&stopAsked, &stopWatch] {
    stopAsked = stopWatch.wait(0);
    return !stopAsked;
  };
  const CommandOutcome started =
      runProgram(device, poller, editor, nullptr, context.options.standAlone, mayStart);
  device.cancel = &stopSignal;
  if (stopAsked) {
    console().message("Stopped by the user: the program was sent, not started.");
    return EXIT_STOPPED_BY_USER;
  }
  // A stop signal that cut a wait short before the program went out (the
  // opening, the first queries) ended the command: nothing was started.
  if (started != CommandOutcome::Done && stopWatch.wait(0)) {
    console().message("Stopped by the user: the program was not started.");
    return EXIT_STOPPED_BY_USER;
  }
  if (started != CommandOutcome::Done) return withLinkReason(device, exitCodeOf(started));
  if (context.options.standAlone) {
    console().result("Program " + context.options.file +
                     " sent: the generator runs it on its own (vornctl stop ends it)");
    return EXIT_DONE;
  }

  using Clock = std::chrono::steady_clock;
  const auto bound = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(context.options.runTimeout));
  const int readBound = device.readTimeoutMs;
  const auto msLeft = [](Clock::time_point deadline) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  };
  // The last valid answer, and whether a poll went unanswered since: a run
  // is given up only once a poll found no answer, also under a bound
  // shorter than the poll period.
  Clock::time_point answered = Clock::now();
  bool unanswered = false;
  while (poller.runGoing()) {
    const Clock::time_point deadline = answered + bound;
    if (unanswered && msLeft(deadline) <= 0)
      return giveUp(device, poller, sink, context.options.runTimeout);
    // While polls go unanswered, no pause reaches past the bound.
    const long long pause =
        unanswered ? std::min<long long>(POLL_PERIOD_MS, msLeft(deadline)) : POLL_PERIOD_MS;
    // Nobody reads the status any more (a pipe's reader ended): nobody
    // watches the run either, so it is stopped as by Ctrl-C.
    if (stopWatch.wait(pause) || sink.outputLost()) return stopByUser(device, poller);
    const long long left = msLeft(deadline);
    if (unanswered && left <= 0) return giveUp(device, poller, sink, context.options.runTimeout);
    // The last poll before the bound waits no longer than the bound.
    device.readTimeoutMs =
        left > 0 ? static_cast<int>(std::min<long long>(readBound, left)) : readBound;
    poller.runCycle();
    device.readTimeoutMs = readBound;
    unanswered = !(poller.lastAnswerAt() > answered);
    if (!unanswered) answered = poller.lastAnswerAt();
  }
  closePort(device);
  if (sink.sawSyntaxError()) return EXIT_SYNTAX_ERROR;
  return sink.hadOutage() ? EXIT_AFTER_OUTAGE : EXIT_DONE;
}

}  // namespace cli
