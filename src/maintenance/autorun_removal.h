// Delete AutoRun: after the user confirms, stops the generator and has it
// delete its autorun file; tells the outcome through the question seam. The
// caller has taken the device and checked that no program is polled.
// No toolkit code here.
#pragma once

#include "device/command_outcome.h"
#include "device/ser_device.h"

// The reply is waited for in 40 one-byte reads of the line's own bound
// (readTimeoutMs): deleting a flash file may take the generator a while.
// The device is closed when it returns.
CommandOutcome deleteAutorun(serDevice& device);
