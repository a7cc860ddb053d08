// Where the generator's adapters are looked for: the device folder, the
// names its nodes carry ("tty.usbserial-QZ..." or a serial/by-id link whose
// USB serial number begins with "QZ"), and the list of attached generators.
#pragma once

#include <string>
#include <vector>

// "/dev", or the folder named by $VORN_DEVICE_DIR.
std::string deviceFolder();

// True for a non-empty text of ASCII letters and digits only: the only kind
// of serial number that may pick a node (it never builds a path of its own).
bool isPlainSerial(const char* serial);

// The USB serial number carried by a serial/by-id entry name such as
// "usb-FTDI_FT232R_USB_UART_QZ12AB34-if00-port0", or "" when the name has
// none of that form.
std::string serialFromByIdName(const std::string& name);

// The serial numbers of every generator adapter in the device folder, in the
// order found (tty.usbserial- entries first, then serial/by-id), without
// duplicates.
std::vector<std::string> listGeneratorSerials();
