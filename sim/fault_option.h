// The text form of a fault, as vorn-sim takes it on its command line:
//   KIND[,command=C][,times=N][,keep=N][,delay=MS][,byte=B]
// KIND is silence, wrong-attention, refuse, short, garbled, slow, unplug or
// write-fail;
// C and B are bytes in decimal or 0x hexadecimal.
#pragma once

#include <string>

#include "sim/generator.h"

namespace vornsim {

// Fills fault from text. False with error set when text is not a fault.
bool parseFaultOption(const std::string& text, Fault& fault, std::string& error);

// The help lines that describe the form above, for --help.
const char* faultOptionHelp();

}  // namespace vornsim
