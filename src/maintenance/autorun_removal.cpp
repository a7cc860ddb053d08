// Delete AutoRun: confirmation, the ten-byte delete command and its reply.
#include "maintenance/autorun_removal.h"

#include <chrono>
#include <thread>

#include "common/prompts.h"
#include "device/exchange.h"

namespace {

void pauseMs(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace

CommandOutcome deleteAutorun(serDevice& device) {
  using prompts::Icon;
  // Asked before the port is opened, so a cancelled command sends nothing to the generator.
  if (!prompts::confirm(
          "This will delete the autorun file on your generator       \n\n\nAre you sure you want "
          "to do this?",
          "Caution", Icon::Warning)) {
    return CommandOutcome::Cancelled;
  }
  openPort(device);
  if (device.isOpen == 0) {
    prompts::inform(openFailureText(device, "Cannot open device     "), "Error", Icon::Error);
    return CommandOutcome::NoDevice;
  }
  // The result is not looked at here; getAttention next decides whether the command goes on.
  sendStopSequence(device);
  if (!succeeded(getAttention(device))) {
    closePort(device);
    prompts::inform("Device does not respond     ", "Error", Icon::Error);
    return CommandOutcome::NoAnswer;
  }
  if (!succeeded(writeRepeated(device, DELETE_AUTORUN_COMMAND))) {
    pauseMs(100);
    closePort(device);
    prompts::inform("Error writing to device           ", " Error ", Icon::Error);
    return CommandOutcome::Failed;
  }
  // Zero is neither ACK_BYTE nor REFUSE_BYTE, so a reply that waitAck leaves unset cannot pass for
  // an answer.
  unsigned char reply = 0;
  const LinkResult got = waitAck(device, reply);
  pauseMs(100);
  // Closed before the reply is judged, so the three outcomes below need no close of their own.
  closePort(device);
  if (reply == ACK_BYTE) {
    prompts::inform("Autorun deleted ok           ", " Deleted ");
    return CommandOutcome::Done;
  }
  prompts::inform("Error deleting autorun           ", " Error ", Icon::Error);
  // The link result comes first: if it did not succeed, the outcome is NoAnswer whatever reply
  // holds. Otherwise 0x6B gives Refused and another byte Failed.
  if (!succeeded(got)) return CommandOutcome::NoAnswer;
  return reply == REFUSE_BYTE ? CommandOutcome::Refused : CommandOutcome::Failed;
}
