// Delete AutoRun: after the user confirms, stops the generator and has it
// delete its autorun file; tells the outcome through the question seam. The
// caller has taken the device and checked that no program is polled.
// No toolkit code here.
#pragma once

#include "device/ser_device.h"

// Each of the 40 one-byte reads of the reply waits this long for its byte,
// so that a generator that never answers is given up after two seconds.
constexpr int AUTORUN_REPLY_READ_MS = 50;

// The device is closed when it returns.
void deleteAutorun(serDevice& device);
