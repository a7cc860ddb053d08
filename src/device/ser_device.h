// The connection record of the generator's serial line and the operations on
// its device node: finding it, opening and configuring it, closing it.
// No toolkit code here.
#pragma once

#include <cstddef>

#include "device/line_cancel.h"
#include "device/link_address.h"
#include "device/link_result.h"
#include "device/telnet_client.h"

struct serDevice {
  int fd = -1;               // descriptor of the open node; meaningful only while isOpen is 1
  int isOpen = 0;            // 1 from a successful openPort until closePort
  char errorText[100] = {};  // text of the last failure of the device link
  unsigned char statusByte = 0;
  char serialNumber[32] = {};  // USB serial number of the chosen generator
  // How long one readBytes waits for the next byte before it gives up with a
  // short read, in milliseconds (monotonic clock, no CPU spent while waiting).
  int readTimeoutMs = 500;
  // How long writeBytes waits for the line to take more bytes of a write.
  int writeTimeoutMs = 2000;
  // 1 when the last failed read or write found the adapter gone (hang-up,
  // EIO), 0 when the generator was merely silent. The user sees the same
  // text either way; openPort clears it.
  int lineGone = 0;
  // 1 when the last openPort found no node or could not open it: the
  // generator is missing, which a caller tells apart from a silent one.
  int openFailed = 0;
  // Once requested, ends every wait of a read or write at once as a
  // failure (the application is closing); null for none. Not owned.
  const LineCancel* cancel = nullptr;
  // 1 when only the generator serialNumber names may be opened (a serial
  // number given for one command); 0 lets the first generator found stand
  // in for a chosen one that is not attached.
  int serialRequired = 0;
  // 1 when the last openPort found the node locked by another program.
  int inUse = 0;
  // 1 when the last openPort found the node but this user may not open it.
  int accessDenied = 0;
  // A second descriptor of the node that keeps it locked between the opens
  // of a monitored run (holdNodeLock); -1 while no run holds it. For a
  // generator on the network: the connection itself, kept between the opens.
  int lockFd = -1;
  // The generator's address when it is not found in the device folder: the
  // path of its node, or a serial port server on the network
  // ("rfc2217://HOST:PORT", "tcp://HOST:PORT"). Empty: the folder is scanned.
  char address[320] = {};
  // What the open descriptor is: a device node, or a connection (raw or telnet).
  LinkKind linkKind = LinkKind::Node;
  telnet::Client telnet;  // the telnet connection's negotiation
  // Why the last openPort reached no generator on the network, with the
  // address ("rfc2217://lab-pc:2000: the connection was refused ..."), for
  // the "Error messages" page; empty otherwise. openPort clears it.
  char linkReason[300] = {};
  // How long openPort may take to reach a network address (name lookup,
  // connection and line settings), in milliseconds.
  int connectTimeoutMs = 3000;
  // 1 once a read found the connection ended: writes fail at once from then on.
  int linkEnded = 0;
  // 1 while a monitored run holds a generator on the network: its
  // connection (lockFd) is kept between the opens, and made again when lost.
  int holdsConnection = 0;
};

// The text openPort leaves in errorText when another program holds the node.
constexpr char IN_USE_TEXT[] = "The generator is in use by another program";

// The text openPort leaves in errorText when the node is there but this user
// may not open it (the udev rule gives the logged-in user access; the
// adapter's group, dialout on Debian, gives it to its members).
constexpr char PERMISSION_DENIED_TEXT[] =
    "permission denied: install the udev rule or join the group that owns it";

// What openPort says of a node that was found and did not open, from the
// errno of the open: the text above for a lack of permission, else
// "Cannot open USB".
const char* nodeOpenFailureText(int error);

// Leaves the record closed with empty texts (the state of a new record).
void initDevice(serDevice& device);

// Scans the device folder ("/dev", or $VORN_DEVICE_DIR) for the generator's node
// and copies its entry name into dest (room for at least 25 bytes; a longer name
// needs room for its full length plus the terminating zero, see findPort's notes).
// The node of the generator serialNumber names when it is attached; else the
// first found, unless serialRequired is set. Returns 0 when found, 1 when not.
int findPort(serDevice& device, char* dest, std::size_t destSize = 25);

// Opens and configures the node (230400 bit/s raw) and sends the wake-up sequence.
// Outcome in device.isOpen and device.errorText. The node is locked while it
// is open; a node that another program holds is not used (nothing is sent),
// device.inUse is 1 and errorText names that program where it can be known.
// A network address is connected to within connectTimeoutMs instead (the
// line set through the server for rfc2217://); no connection leaves
// "Cannot open device file" and the reason in linkReason, a line the server
// does not set "Cannot open USB", and a server busy with another client the
// text of a generator in use.
void openPort(serDevice& device);

// Closes the node when open. Returns Ok in every case. A lock held by
// holdNodeLock stays held.
LinkResult closePort(serDevice& device);

// Keeps the open node locked after closePort, until releaseNodeLock, so that
// no other program can take the generator between the polls of a monitored
// run. The same record opens it again meanwhile; a node that is found again
// under another device (the adapter was plugged in again) moves the lock
// there. Does nothing on a closed record.
void holdNodeLock(serDevice& device);
void releaseNodeLock(serDevice& device);

// The text a command shows when openPort left the record closed: its own,
// unless another program holds the node or this user may not open it, which
// errorText then says.
const char* openFailureText(const serDevice& device, const char* commandText);

// Copies the serial number into device.serialNumber. One that does not fit
// whole (32 characters or more) is not cut, since a cut one would name
// another generator or none: it is left out, as if none had been chosen.
void setSerialNumber(serDevice& device, const char* serial);

// Copies the generator's address (a device path or a network address) into
// device.address; one that does not fit whole is left out, as if none was
// given. Empty: the device folder is scanned again.
void setAddress(serDevice& device, const char* address);

// Whether the record names a generator on the network.
bool isNetworkDevice(const serDevice& device);

// Puts text into device.errorText, bounded to the buffer.
void setErrorText(serDevice& device, const char* text);
