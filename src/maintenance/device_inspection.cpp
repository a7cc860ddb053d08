// Device Info and Key pad status: the exchanges with the generator and what
// they leave in the window.
#include "maintenance/device_inspection.h"

#include "common/prompts.h"
#include "device/exchange.h"
#include "maintenance/device_records.h"

namespace {

// Calls query until it answers, at most INSPECTION_TRIES times. Between tries
// the window is kept painted: all of them can take seconds on a silent line.
template <typename Query>
bool tryQuery(MaintenanceWindow& window, Query query) {
  for (int attempt = 0; attempt < INSPECTION_TRIES; ++attempt) {
    if (attempt > 0) window.keepAlive();
    if (succeeded(query())) return true;
  }
  return false;
}

// Queries that failed on a node that no longer opens (the adapter was
// unplugged during the tries): the generator is missing, not silent.
CommandOutcome failedQueryOutcome(const serDevice& device) {
  return device.openFailed != 0 ? CommandOutcome::NoDevice : CommandOutcome::NoAnswer;
}

}  // namespace

CommandOutcome showDeviceInfo(serDevice& device, MaintenanceWindow& window, DeviceInfo* shown) {
  window.setMessageFont(10);
  openPort(device);
  if (device.isOpen == 0) {
    prompts::inform(device.errorText, "Error");
    return CommandOutcome::NoDevice;
  }
  sendStopSequence(device);
  DeviceInfo record;
  const bool answered = tryQuery(window, [&] { return queryInfo(device, record); });
  closePort(device);
  if (!answered) {
    prompts::inform(linkFailureMessage(device), "Device Info");
    return failedQueryOutcome(device);
  }
  window.setMessageText(deviceInfoText(decodeDeviceInfo(record)));
  window.showPage(MESSAGE_PAGE);
  if (shown) *shown = record;
  // Shown as it came, with the line that says it is not valid; but it is no
  // valid answer, and the caller must not take it for one.
  return record.valid() ? CommandOutcome::Done : CommandOutcome::NoAnswer;
}

CommandOutcome showKeypadStatus(serDevice& device, MaintenanceWindow& window, KeypadStatus* shown) {
  window.setMessageFont(8);
  openPort(device);
  if (device.isOpen == 0) {
    prompts::inform(openFailureText(device, "Cannot open device     "), "Error");
    return CommandOutcome::NoDevice;
  }
  sendStopSequence(device);
  KeypadStatus record;
  const bool answered = tryQuery(window, [&] { return queryKeypad(device, record); });
  // A successful query closes the device itself; a failed one too. Closed
  // here all the same, so that no path can leave it open.
  closePort(device);
  if (!answered) {
    prompts::inform(linkFailureMessage(device), "Key pad status");
    return failedQueryOutcome(device);
  }
  window.setMessageText(keypadStatusText(decodeKeypadStatus(record)));
  window.showPage(MESSAGE_PAGE);
  window.repaintNow();
  if (shown) *shown = record;
  return CommandOutcome::Done;
}
