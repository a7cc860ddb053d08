// How a command that talks to the generator ended, for callers that must tell
// the outcomes apart (the command line's exit status). The window shows the
// command's messages and needs nothing more. No toolkit code here.
#pragma once

#include "device/link_result.h"

enum class CommandOutcome {
  Done,       // the command did what it was asked
  Cancelled,  // the user declined a confirmation or chose nothing
  NoDevice,   // the generator's node was not found or did not open
  NoAnswer,   // the generator stayed silent or gave no valid answer
  Refused,    // the generator answered with its refusal byte
  Failed,     // anything else: a write that failed, a file that could not be read
};

// The outcome of an exchange with the generator, from its LinkResult.
inline CommandOutcome outcomeOfLinkResult(LinkResult result) {
  switch (result) {
    case LinkResult::Ok:
      return CommandOutcome::Done;
    case LinkResult::Refused:
      return CommandOutcome::Refused;
    case LinkResult::NoAttention:
    case LinkResult::BadReply:
    case LinkResult::NoReply:
      return CommandOutcome::NoAnswer;
    case LinkResult::NoDevice:
      return CommandOutcome::NoDevice;
    case LinkResult::WriteFailed:
      break;
  }
  return CommandOutcome::Failed;
}
