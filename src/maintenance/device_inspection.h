// Device Info and Key pad status: stop the generator, read its device
// information or key pad record (up to ten tries) and show the decoded text
// on the "Status messages" page. The caller has taken the device and checked
// that no program is polled. No toolkit code here.
#pragma once

#include "device/command_outcome.h"
#include "device/records.h"
#include "device/ser_device.h"
#include "maintenance/maintenance_window.h"

constexpr int INSPECTION_TRIES = 10;

// Label font 10 points, then the exchange; messages through the question seam.
// The device is closed when it returns. record, when given, receives the
// record that was shown. Done, NoDevice or NoAnswer; NoAnswer also for a
// record whose magic number is wrong, which is still shown with a line that
// says it is not valid.
CommandOutcome showDeviceInfo(serDevice& device, MaintenanceWindow& window,
                              DeviceInfo* record = nullptr);

// Label font 8 points, then the exchange; the label is repainted at once.
// The device is closed when it returns. record as for showDeviceInfo.
CommandOutcome showKeypadStatus(serDevice& device, MaintenanceWindow& window,
                                KeypadStatus* record = nullptr);
