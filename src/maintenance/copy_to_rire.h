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
// Before any file is read or anything of the copy is sent, every chosen file
// larger than a program Run takes (MAX_PROGRAM_BYTES) is named with the bound
// and the copy ends: nothing was copied.
CommandOutcome copyToRire(serDevice& device, MaintenanceWindow& window,
                          const std::string& programDir);

// Why the file at path is too large to copy, naming it and the bound; empty
// when it is not (or when its size cannot be told: opening it tells why).
std::string copySizeProblem(const std::string& path);
