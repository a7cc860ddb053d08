// How a command that talks to the generator ended, for callers that must tell
// the outcomes apart (the command line's exit status). The window shows the
// command's messages and needs nothing more. No toolkit code here.
#pragma once

enum class CommandOutcome {
  Done,       // the command did what it was asked
  Cancelled,  // the user declined a confirmation or chose nothing
  NoDevice,   // the generator's node was not found or did not open
  NoAnswer,   // the generator stayed silent or gave no valid answer
  Refused,    // the generator answered with its refusal byte
  Failed,     // anything else: a write that failed, a file that could not be read
};

// The outcome of a failed acknowledged exchange (its LinkResult code).
inline CommandOutcome outcomeOfLinkResult(int result) {
  switch (result) {
    case 0:
      return CommandOutcome::Done;
    case 107:
      return CommandOutcome::Refused;
    case 300:
    case 301:
      return CommandOutcome::NoAnswer;
    default:
      return CommandOutcome::Failed;
  }
}
