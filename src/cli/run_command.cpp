// vornctl run: the window's Run on a program file, then, for a monitored
// run, the poll cycle every 250 ms with one line per changed status, until
// the generator stops the program or the user does (Ctrl-C, SIGTERM,
// SIGHUP, or the reader of the status lines goes away), in which case the
// stop sequence goes out before vornctl ends.
#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/run_monitor.h"
#include "cli/terminal_prompter.h"
#include "common/text_file.h"
#include "run/poll_cycle.h"
#include "run/run_program.h"

namespace cli {
namespace {

constexpr long POLL_PERIOD_MS = 250;

sigset_t stopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

// Waits up to ms for a stop signal; true when one came (it is taken).
bool waitForStopSignal(long ms) {
  const sigset_t set = stopSignals();
  timespec timeout{ms / 1000, (ms % 1000) * 1000000L};
  for (;;) {
    const int got = sigtimedwait(&set, nullptr, &timeout);
    if (got > 0) return true;
    if (got < 0 && errno == EINTR) continue;
    return false;
  }
}

// The program file in place of the window's editor.
struct FileEditor : RunEditor {
  explicit FileEditor(std::string program) : program_(std::move(program)) {}
  void focus() override {}
  std::string text() override { return program_; }
  void setEditable(bool) override {}

 private:
  std::string program_;
};

// Loads the program as the window's Open does: UTF-8 or Latin-1, refused
// when the editor could not hold it whole (a zero byte).
bool loadProgram(const std::string& path, std::string& utf8) {
  LoadedText text;
  std::string error;
  if (!readTextFile(path, text, error)) {
    std::fprintf(stderr, "Could not open the file %s (%s).\n", path.c_str(), error.c_str());
    return false;
  }
  if (text.utf8.find('\0') != std::string::npos) {
    std::fprintf(stderr,
                 "Could not open the file %s: it holds a zero byte (is it a binary file?).\n",
                 path.c_str());
    return false;
  }
  utf8 = std::move(text.utf8);
  return true;
}

// The user's stop: the poll cycle's stop request, carried out at once.
// Returns the exit status: stopped by the user once the stop went out.
int stopByUser(serDevice& device, PollCycle& poller) {
  setErrorText(device, "");
  poller.stopRequest = 1;
  poller.runCycle();
  if (device.errorText[0] != '\0') {
    std::fprintf(stderr, "%s\n", device.errorText);
    const std::string text = device.errorText;
    return text.compare(0, 11, "Cannot open") == 0 || device.inUse != 0 ? EXIT_NO_GENERATOR
                                                                        : EXIT_FAILED;
  }
  std::fprintf(stderr, "Stopped by the user.\n");
  return EXIT_STOPPED_BY_USER;
}

}  // namespace

void blockStopSignals() {
  const sigset_t set = stopSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  // A reader of the status lines that goes away shows as a failed write.
  ::signal(SIGPIPE, SIG_IGN);
}

int runCommand(const Context& context) {
  std::string program;
  if (!loadProgram(context.options.file, program)) return EXIT_FAILED;
  serDevice device;
  if (const int code = prepareDevice(context, device)) return code;
  TerminalPrompter prompter(context.options.yes, {}, context.interactive);
  PrompterScope scope(prompter);

  TerminalStatusSink sink(context.options.json);
  PollCycle poller(&device, &sink);
  poller.beginPolling();
  FileEditor editor(program);
  const CommandOutcome started = runProgram(device, poller, editor, context.options.standAlone);
  // A stop signal that came while the program was being sent.
  const bool stopAsked = waitForStopSignal(0);
  if (started != CommandOutcome::Done) return withLinkReason(device, exitCodeOf(started));
  if (stopAsked) return stopByUser(device, poller);
  if (context.options.standAlone) return EXIT_DONE;

  while (poller.isRunning.load() == 1) {
    // Nobody reads the status any more (a pipe's reader ended): nobody
    // watches the run either, so it is stopped as by Ctrl-C.
    if (waitForStopSignal(POLL_PERIOD_MS) || sink.outputLost()) return stopByUser(device, poller);
    poller.runCycle();
  }
  closePort(device);
  if (const auto& error = sink.syntaxError()) {
    if (context.options.json) {
      const SyntaxError parsed = parseSyntaxError(*error);
      const nlohmann::json j{
          {"syntaxError", {{"line", parsed.line}, {"message", parsed.description}}}};
      std::printf("%s\n", j.dump().c_str());
    }
    std::fprintf(stderr, "%s\n", terminalText(*error).c_str());
    return EXIT_SYNTAX_ERROR;
  }
  return EXIT_DONE;
}

}  // namespace cli
