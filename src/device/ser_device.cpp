// The connection record and the operations on the generator's device node:
// opening and configuring it as a raw 230400 bit/s line, the wake-up
// sequence, closing it, and the chosen serial number.
#include "device/ser_device.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "device/exchange.h"
#include "device/net_link.h"
#include "device/node_calls.h"
#include "device/node_lock.h"
#include "device/port_scan.h"
#include "device/wire_protocol.h"

namespace {

// Room for a serial/by-id entry name and its folder.
constexpr std::size_t NODE_NAME_ROOM = 512;

// A copy of the descriptor shares its lock, and keeps it when the
// descriptor itself is closed.
void keepLock(serDevice& device, int fd) {
  if (device.lockFd >= 0) nodecalls::closeNode(device.lockFd);
  device.lockFd = nodecalls::duplicate(fd);
}

// How long closing a connection waits for the server to close its side.
constexpr int CONNECTION_CLOSE_MS = 500;

// Closes the open descriptor or the held one: a node at once, a connection
// once the server has what was sent on it (unless it has ended already).
void closeLink(serDevice& device, int fd) {
  if (device.linkKind == LinkKind::Node || device.linkEnded != 0 || device.lineGone != 0) {
    nodecalls::closeNode(fd);
  } else {
    netlink::closeConnection(fd, CONNECTION_CLOSE_MS, device.cancel);
  }
}

}  // namespace

void initDevice(serDevice& device) {
  releaseNodeLock(device);
  device = serDevice{};
}

void setErrorText(serDevice& device, const char* text) {
  std::snprintf(device.errorText, sizeof device.errorText, "%s", text);
}

void setAddress(serDevice& device, const char* address) {
  const bool fits = address && std::strlen(address) < sizeof device.address;
  std::snprintf(device.address, sizeof device.address, "%s", fits ? address : "");
}

bool isNetworkDevice(const serDevice& device) {
  return looksLikeNetworkAddress(device.address);
}

void setSerialNumber(serDevice& device, const char* serial) {
  const bool fits = serial && std::strlen(serial) < sizeof device.serialNumber;
  std::snprintf(device.serialNumber, sizeof device.serialNumber, "%s", fits ? serial : "");
}

void holdNodeLock(serDevice& device) {
  if (device.isOpen == 0) return;
  // A connection is held as it is: the server serves one client at a time.
  if (device.linkKind != LinkKind::Node) {
    device.holdsConnection = 1;
    device.lockFd = device.fd;
    return;
  }
  if (device.lockFd >= 0 && nodelock::sameNode(device.lockFd, device.fd)) return;
  keepLock(device, device.fd);
}

void releaseNodeLock(serDevice& device) {
  device.holdsConnection = 0;
  if (device.lockFd < 0) return;
  // A held connection that is also the open one ends here, so that the
  // server is free for other clients once the run is over.
  if (device.isOpen == 1 && device.fd == device.lockFd) {
    device.fd = -1;
    device.isOpen = 0;
  }
  closeLink(device, device.lockFd);
  device.lockFd = -1;
}

const char* openFailureText(const serDevice& device, const char* commandText) {
  return device.inUse != 0 || device.accessDenied != 0 ? device.errorText : commandText;
}

const char* nodeOpenFailureText(int error) {
  return nodecalls::deniedByPermission(error) ? PERMISSION_DENIED_TEXT : "Cannot open USB";
}

namespace {

void setLinkReason(serDevice& device, const std::string& text) {
  std::snprintf(device.linkReason, sizeof device.linkReason, "%s", text.c_str());
}

// Opens the node at path (found by the scan, or named by the address).
void openNodeAt(serDevice& device, const std::string& path) {
  const int fd = nodecalls::openNode(path.c_str());
  if (fd < 0) {
    const int error = errno;
    device.accessDenied = nodecalls::deniedByPermission(error) ? 1 : 0;
    setErrorText(device, nodeOpenFailureText(error));
    return;
  }
  // The record's own monitored run holds the lock already; any other holder
  // keeps the node, and nothing at all is written to it.
  const bool ownLock = device.lockFd >= 0 && nodelock::sameNode(device.lockFd, fd);
  if (!ownLock && !nodelock::lock(fd)) {
    const std::string holder = nodelock::holder(fd);
    nodecalls::closeNode(fd);
    device.inUse = 1;
    setErrorText(device, holder.empty() ? IN_USE_TEXT
                                        : (std::string(IN_USE_TEXT) + " (" + holder + ")").c_str());
    return;
  }
  device.openFailed = 0;
  device.fd = fd;
  device.linkKind = LinkKind::Node;
  // Found again under another device while a run holds its lock: the
  // lock moves with it (the old one belongs to an adapter that is gone).
  if (!ownLock && device.lockFd >= 0) keepLock(device, fd);
  nodecalls::setUpLine(fd);
  device.isOpen = 1;
  writeBytes(device, WAKE_UP_SEQUENCE, sizeof WAKE_UP_SEQUENCE);
}

// Connects to the server at address, or takes up the connection that a
// monitored run holds while it is still up.
void openConnection(serDevice& device, const LinkAddress& address) {
  const std::string name = formatLinkAddress(address);
  const LinkKind kind = address.kind;
  if (device.lockFd >= 0 && !(device.linkKind == kind && netlink::isUp(device.lockFd))) {
    nodecalls::closeNode(device.lockFd);  // ended: nothing more reaches the server
    device.lockFd = -1;
  }
  int fd = device.lockFd;
  if (fd < 0) {
    const netlink::Opened opened =
        netlink::open(address, device.telnet, device.connectTimeoutMs, device.cancel);
    if (opened.fd < 0) {
      setLinkReason(device, name + ": " + opened.reason);
      if (opened.failure == netlink::OpenFailure::InUse) {
        device.inUse = 1;
        setErrorText(device,
                     (std::string(IN_USE_TEXT) + " (another client of " + name + ")").c_str());
      } else {
        setErrorText(device, opened.failure == netlink::OpenFailure::LineNotSet
                                 ? "Cannot open USB"
                                 : "Cannot open device file");
      }
      return;
    }
    fd = opened.fd;
    if (device.holdsConnection != 0) device.lockFd = fd;
  }
  device.openFailed = 0;
  device.fd = fd;
  device.linkKind = kind;
  device.isOpen = 1;
  writeBytes(device, WAKE_UP_SEQUENCE, sizeof WAKE_UP_SEQUENCE);
}

}  // namespace

void openPort(serDevice& device) {
  if (device.isOpen == 1) closePort(device);
  device.isOpen = 0;
  device.errorText[0] = '\0';
  device.linkReason[0] = '\0';
  device.lineGone = 0;
  device.linkEnded = 0;
  device.inUse = 0;
  device.accessDenied = 0;
  device.openFailed = 1;

  if (device.address[0] != '\0') {
    LinkAddress address;
    std::string reason;
    if (!parseLinkAddress(device.address, address, reason)) {
      setLinkReason(device, std::string(device.address) + ": " + reason);
      setErrorText(device, "Cannot open device file");
      return;
    }
    if (address.kind == LinkKind::Node) {
      if (!nodecalls::exists(address.path.c_str())) {
        setErrorText(device, "Cannot open device file");
        return;
      }
      openNodeAt(device, address.path);
    } else {
      openConnection(device, address);
    }
    return;
  }

  char name[NODE_NAME_ROOM] = {};
  if (findPort(device, name, sizeof name) != 0) {
    setErrorText(device, "Cannot open device file");
    return;
  }
  openNodeAt(device, deviceFolder() + "/" + name);
}

LinkResult closePort(serDevice& device) {
  if (device.isOpen == 1) {
    // A connection that a monitored run holds stays up for its next open;
    // one that has ended is let go.
    const bool held = device.linkKind != LinkKind::Node && device.fd == device.lockFd &&
                      device.linkEnded == 0 && device.lineGone == 0;
    if (!held) {
      // An ended connection is let go; the run's next open holds a new one.
      if (device.fd == device.lockFd) device.lockFd = -1;
      closeLink(device, device.fd);
    }
    device.fd = -1;
    device.isOpen = 0;
  }
  return LinkResult::Ok;
}
