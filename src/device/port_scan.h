// Where the generator's adapters are looked for: the device folder, the
// names its nodes carry ("tty.usbserial-QZ..." or a serial/by-id link whose
// USB serial number begins with "QZ"; on a system with call-out nodes and
// no serial/by-id folder, "cu.usbserial-QZ..." before all), and the list of
// attached generators.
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

// A generator adapter found in the device folder. Only an entry that the
// opener would open counts: a character device that is a terminal, a link
// followed to one (never a regular file, a folder, a named pipe or a
// dangling link). It is opened to find that out, and closed at once: nothing
// is written to it, and it is not locked.
struct AttachedGenerator {
  std::string serial;
  std::string node;     // relative to the device folder
  bool denied = false;  // there, but this user may not open it
};

// Every generator adapter in the device folder, in the order found
// (tty.usbserial- entries first, then serial/by-id), one entry per serial
// number (one that opens before one that is denied).
std::vector<AttachedGenerator> scanGenerators();

// The serial numbers of the adapters scanGenerators finds that this user can
// open, in the same order.
std::vector<std::string> listGeneratorSerials();
