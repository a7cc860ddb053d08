// Copy To RIre: program files from disk stored in the generator's flash
// memory, each under its flash name, then one file-system update. Reaches the
// user through the question seam and the window through MaintenanceWindow.
// No toolkit code here.
#pragma once

#include <string>

#include "device/command_outcome.h"
#include "device/ser_device.h"
#include "maintenance/maintenance_window.h"

// The command from its confirmation on (the caller has made sure no run is
// polled): opens the device, stops the generator, lets the user choose the
// files (starting in programDir, UTF-8), copies them one by one with progress
// on the "Status messages" page, and closes the device on every path.
// A file with nothing to store (empty, or only comments and blanks) is
// skipped with a line on the "Error messages" page. The closing message names
// the files stored and those not stored, with the reason. Done when every
// other chosen file was stored and the file system brought up to date;
// otherwise the first failure.
CommandOutcome copyToRire(serDevice& device, MaintenanceWindow& window,
                          const std::string& programDir);
