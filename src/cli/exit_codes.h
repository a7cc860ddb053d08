// The exit status of vornctl: one number per way a command can end, the same
// for every command, and the table that --help and the man page show.
#pragma once

#include "device/command_outcome.h"

namespace cli {

enum ExitCode : int {
  EXIT_DONE = 0,          // done; a monitored run: the generator stopped its program
  EXIT_FAILED = 1,        // failed otherwise (a write, a file, an invalid reply)
  EXIT_USAGE = 2,         // the command line was wrong
  EXIT_NO_GENERATOR = 3,  // no generator, its node did not open, or another program has it
  EXIT_NO_ANSWER = 4,     // the generator stayed silent or gave no valid answer
  EXIT_REFUSED = 5,       // the generator refused the command
  EXIT_CANCELLED = 6,     // a confirmation was declined (or could not be asked)
  EXIT_SYNTAX_ERROR = 7,  // run: the generator found a syntax error in the program
  EXIT_AFTER_OUTAGE = 8,  // run: it stopped, but the generator was lost and came back meanwhile
  EXIT_STOPPED_BY_USER = 130,  // run: Ctrl-C (SIGTERM, SIGHUP, a lost reader) stopped the program
};

inline ExitCode exitCodeOf(CommandOutcome outcome) {
  switch (outcome) {
    case CommandOutcome::Done:
      return EXIT_DONE;
    case CommandOutcome::Cancelled:
      return EXIT_CANCELLED;
    case CommandOutcome::NoDevice:
      return EXIT_NO_GENERATOR;
    case CommandOutcome::NoAnswer:
      return EXIT_NO_ANSWER;
    case CommandOutcome::Refused:
      return EXIT_REFUSED;
    case CommandOutcome::Failed:
      break;
  }
  return EXIT_FAILED;
}

// What an exit status means, in a few words (the error of a failed command
// that told nothing itself).
inline const char* exitStatusMeaning(int status) {
  switch (status) {
    case EXIT_DONE:
      return "done";
    case EXIT_USAGE:
      return "wrong command line";
    case EXIT_NO_GENERATOR:
      return "no generator attached, or its device node did not open";
    case EXIT_NO_ANSWER:
      return "the generator did not answer, or gave no valid answer";
    case EXIT_REFUSED:
      return "the generator refused the command";
    case EXIT_CANCELLED:
      return "not confirmed";
    case EXIT_SYNTAX_ERROR:
      return "syntax error in the program";
    case EXIT_STOPPED_BY_USER:
      return "stopped by the user";
    default:
      return "failed";
  }
}

// The table of exit statuses, as --help prints it.
inline const char* exitCodeTable() {
  return "Exit status:\n"
         "  0    done (run: the generator reported that its program stopped)\n"
         "  1    failed (a write to the line, a file, an invalid reply)\n"
         "  2    wrong command line\n"
         "  3    no generator attached (exactly the one --serial names), its device node\n"
         "       did not open, or another program is using it (named on stderr); run:\n"
         "       for longer than --timeout, the run was given up\n"
         "  4    the generator did not answer, or gave no valid answer (run: for\n"
         "       longer than --timeout; the stop was sent and the run given up)\n"
         "  5    the generator refused the command\n"
         "  6    not confirmed (declined, or no terminal to ask and no --yes)\n"
         "  7    run: syntax error in the program (FILE:LINE: syntax error: TEXT on\n"
         "       stderr)\n"
         "  8    run: the program stopped, but the generator was lost during the run\n"
         "       and answered again: what it ran meanwhile is not known\n"
         "  130  run: stopped by the user (Ctrl-C, SIGTERM, SIGHUP, or the reader of\n"
         "       its output went away); the stop went out first\n"
         "Ctrl-C during upgrade or copy: a word on stderr that it did not complete,\n"
         "then the end by the signal (130 in a shell).\n";
}

}  // namespace cli
