// What a wait of the POSIX back end watches of a LineCancel: a descriptor
// that is readable while the cancel is requested. Only the back end's own
// files include this.
#pragma once

#include "device/line_cancel.h"

namespace posixline {

// The readable descriptor of cancel; -1 for none (no cancel, or one that
// could not be made).
int cancelDescriptor(const LineCancel* cancel);

}  // namespace posixline
