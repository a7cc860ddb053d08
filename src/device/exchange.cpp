// The byte exchange with the generator: the primitives every exchange is
// built from, the two fixed queries and the framed program block.
#include "device/exchange.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "device/crc16.h"
#include "device/net_link.h"
#include "device/node_calls.h"

namespace {

constexpr long MAX_READ_CALLS = 100000;
constexpr int MAX_ACK_READS = 40;
constexpr unsigned char INFO_COMMAND = 0x05;
constexpr unsigned char KEYPAD_COMMAND = 0x0F;
constexpr unsigned char STOP_BYTE = 0x02;
constexpr unsigned char PROGRAM_BLOCK_COMMAND = 0x0D;
constexpr std::size_t BLOCK_HEADER_SIZE = 9;
// A piece of a program block written at a time when progress is shown: some
// 45 ms on the line, so that the window is kept painted between them.
constexpr std::size_t BLOCK_PIECE = 1024;

void pauseMs(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

telnet::Client* telnetOf(serDevice& device) {
  return device.linkKind == LinkKind::Rfc2217 ? &device.telnet : nullptr;
}

int readBounded(serDevice& device, void* buffer, std::size_t count, int silenceMs) {
  if (device.isOpen == 0) return 0;
  nodecalls::Transfer read;
  if (device.linkKind == LinkKind::Node) {
    read =
        nodecalls::readNode(device.fd, buffer, count, silenceMs, MAX_READ_CALLS, device.cancelFd);
  } else if (device.linkEnded == 0) {
    read = netlink::read(device.fd, telnetOf(device), buffer, count, silenceMs, MAX_READ_CALLS,
                         device.cancelFd);
    if (read.lineGone) device.linkEnded = 1;
  } else {
    read.failed = read.lineGone = true;
  }
  if (read.count < count) {
    device.lineGone = read.lineGone ? 1 : 0;
    setErrorText(device, "USB: Could not read all bytes");
    return 2;
  }
  return 0;
}

// Step 1 of both queries: open, and once more after half a second (not
// when the waits are being cancelled: that open would end at once too).
bool ensureOpen(serDevice& device) {
  if (device.isOpen == 0) openPort(device);
  if (device.isOpen == 0 && !nodecalls::cancelRequested(device.cancelFd)) {
    pauseMs(500);
    openPort(device);
  }
  return device.isOpen != 0;
}

void giveUp(serDevice& device, int pause) {
  pauseMs(pause);
  closePort(device);
}

void putLittleEndian32(unsigned char* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

}  // namespace

int writeBytes(serDevice& device, const void* bytes, std::size_t count) {
  if (device.isOpen == 0) return 0;
  nodecalls::Transfer written;
  if (device.linkKind == LinkKind::Node) {
    written = nodecalls::writeNode(device.fd, bytes, count, device.writeTimeoutMs, device.cancelFd);
  } else if (device.linkEnded == 0) {
    written = netlink::write(device.fd, device.linkKind == LinkKind::Rfc2217, bytes, count,
                             device.writeTimeoutMs, device.cancelFd);
    if (written.lineGone) device.linkEnded = 1;
  } else {
    written.failed = written.lineGone = true;  // the server has closed the connection
  }
  if (written.failed) {
    device.lineGone = written.lineGone ? 1 : 0;
    setErrorText(device, "Error writing USB");
    return 1;
  }
  return 0;
}

int readBytes(serDevice& device, void* buffer, std::size_t count) {
  return readBounded(device, buffer, count, device.readTimeoutMs);
}

void discardInput(serDevice& device) {
  if (device.isOpen == 0) return;
  if (device.linkKind == LinkKind::Node) {
    nodecalls::discardInput(device.fd);
  } else if (device.linkEnded == 0 && netlink::discardInput(device.fd, telnetOf(device))) {
    device.linkEnded = 1;
  }
}

std::string linkFailureMessage(const serDevice& device) {
  char text[sizeof device.errorText + 32];
  std::snprintf(text, sizeof text, "%s.   Status:%u     ", device.errorText,
                static_cast<unsigned>(device.statusByte));
  return text;
}

int getAttention(serDevice& device) {
  if (device.isOpen == 0) openPort(device);
  if (device.isOpen == 0) return 0;
  // Nothing waiting now answers this attention byte: it is the rest of a
  // reply that came after its exchange gave up on it. Read as the answer,
  // its bytes would fail this exchange and every one after it.
  discardInput(device);
  if (writeBytes(device, &ATTENTION_BYTE, 1) != 0) return 0;
  unsigned char reply = 0;
  readBytes(device, &reply, 1);
  return reply == ATTENTION_REPLY ? 1 : 0;
}

int waitAck(serDevice& device, unsigned char& byte, int readTimeoutMs) {
  const int silenceMs = readTimeoutMs > 0 ? readTimeoutMs : device.readTimeoutMs;
  int result = 2;
  for (int reads = 0; reads < MAX_ACK_READS; ++reads) {
    result = readBounded(device, &byte, 1, silenceMs);
    if (result != 2) break;
  }
  return result;
}

int queryInfo(serDevice& device, DeviceInfo& info) {
  if (!ensureOpen(device)) return 0;
  if (getAttention(device) == 0) {
    setErrorText(device, "Cannot get attention");
    giveUp(device, 100);
    return 0;
  }
  if (writeBytes(device, &INFO_COMMAND, 1) != 0) {
    giveUp(device, 100);
    return 0;
  }
  unsigned char reply[INFO_REPLY_SIZE];
  if (readBytes(device, reply, sizeof reply) != 0) {
    giveUp(device, 200);
    return 0;
  }
  std::memcpy(info.bytes, reply, DEVICE_INFO_SIZE);
  return 1;
}

int queryKeypad(serDevice& device, KeypadStatus& status) {
  if (!ensureOpen(device)) return 0;
  writeBytes(device, &STOP_BYTE, 1);
  if (getAttention(device) == 0) {
    setErrorText(device, "Cannot get attention");
    giveUp(device, 100);
    return 0;
  }
  if (writeBytes(device, &KEYPAD_COMMAND, 1) != 0) {
    giveUp(device, 100);
    return 0;
  }
  std::memset(status.bytes, 0, sizeof status.bytes);
  unsigned char reply[KEYPAD_STATUS_SIZE];
  if (readBytes(device, reply, sizeof reply) != 0) {
    giveUp(device, 200);
    return 0;
  }
  std::memcpy(status.bytes, reply, sizeof reply);
  closePort(device);
  return 1;
}

int sendProgramBlock(serDevice& device, unsigned char* buffer, std::uint32_t n,
                     const TransferProgress& progress) {
  if (device.isOpen == 0 || buffer == nullptr) return LINK_OK;
  buffer[0] = PROGRAM_BLOCK_COMMAND;
  putLittleEndian32(buffer + 1, n);
  putLittleEndian32(buffer + 5, crc16(buffer + BLOCK_HEADER_SIZE, n));
  if (getAttention(device) == 0) return LINK_NO_ATTENTION;
  const std::size_t total = BLOCK_HEADER_SIZE + std::size_t{n};
  if (!progress) {
    if (writeBytes(device, buffer, total) != 0) return LINK_WRITE_FAILED;
    buffer[0] = 0;
    waitAck(device, buffer[0]);
  } else {
    progress(0, total);
    for (std::size_t sent = 0; sent < total;) {
      const std::size_t count = std::min(BLOCK_PIECE, total - sent);
      if (writeBytes(device, buffer + sent, count) != 0) return LINK_WRITE_FAILED;
      sent += count;
      progress(sent, total);
    }
    // The reply as waitAck waits for it, with progress between the reads.
    buffer[0] = 0;
    for (int reads = 0; reads < MAX_ACK_READS; ++reads) {
      if (readBytes(device, buffer, 1) != 2) break;
      progress(total, total);
    }
  }
  if (buffer[0] == ACK_BYTE) return LINK_OK;
  if (buffer[0] == REFUSE_BYTE) return LINK_REFUSED;
  return LINK_BAD_REPLY;
}
