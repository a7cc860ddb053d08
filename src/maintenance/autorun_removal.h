// Delete AutoRun: after the user confirms, stops the generator and has it
// delete its autorun file; tells the outcome through the question seam. The
// caller has taken the device and checked that no program is polled.
// No toolkit code here.
#pragma once

#include "device/ser_device.h"

// Each of the 40 one-byte reads of the reply waits this long for its byte:
// a generator that never answers is given up after 1.6 s, so that the whole
// command ends within two seconds (the line's own bound would make it 20 s).
constexpr int AUTORUN_REPLY_READ_MS = 40;

// The device is closed when it returns.
void deleteAutorun(serDevice& device);
