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
// A piece of a program block written at a time when progress is shown: some
// 45 ms on the line, so that the window is kept painted between them.
constexpr std::size_t BLOCK_PIECE = 1024;

void pauseMs(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

telnet::Client* telnetOf(serDevice& device) {
  return device.linkKind == LinkKind::Rfc2217 ? &device.telnet : nullptr;
}

LinkResult readBounded(serDevice& device, void* buffer, std::size_t count, int silenceMs) {
  if (device.isOpen == 0) return LinkResult::Ok;
  nodecalls::Transfer read;
  if (device.linkKind == LinkKind::Node) {
    read = nodecalls::readNode(device.fd, buffer, count, silenceMs, MAX_READ_CALLS, device.cancel);
  } else if (device.linkEnded == 0) {
    read = netlink::read(device.fd, telnetOf(device), buffer, count, silenceMs, MAX_READ_CALLS,
                         device.cancel);
    if (read.lineGone) device.linkEnded = 1;
  } else {
    read.failed = read.lineGone = true;
  }
  if (read.count < count) {
    device.lineGone = read.lineGone ? 1 : 0;
    setErrorText(device, "USB: Could not read all bytes");
    return LinkResult::NoReply;
  }
  return LinkResult::Ok;
}

// Step 1 of both queries: open, and once more after half a second (not
// when the waits are being cancelled: that open would end at once too).
bool ensureOpen(serDevice& device) {
  if (device.isOpen == 0) openPort(device);
  if (device.isOpen == 0 && !(device.cancel && device.cancel->requested())) {
    pauseMs(500);
    openPort(device);
  }
  return device.isOpen != 0;
}

void giveUp(serDevice& device, int pause) {
  pauseMs(pause);
  closePort(device);
}

}  // namespace

LinkResult writeBytes(serDevice& device, const void* bytes, std::size_t count) {
  if (device.isOpen == 0) return LinkResult::Ok;
  nodecalls::Transfer written;
  if (device.linkKind == LinkKind::Node) {
    written = nodecalls::writeNode(device.fd, bytes, count, device.writeTimeoutMs, device.cancel);
  } else if (device.linkEnded == 0) {
    written = netlink::write(device.fd, device.linkKind == LinkKind::Rfc2217, bytes, count,
                             device.writeTimeoutMs, device.cancel);
    if (written.lineGone) device.linkEnded = 1;
  } else {
    written.failed = written.lineGone = true;  // the server has closed the connection
  }
  if (written.failed) {
    device.lineGone = written.lineGone ? 1 : 0;
    setErrorText(device, "Error writing USB");
    return LinkResult::WriteFailed;
  }
  return LinkResult::Ok;
}

LinkResult readBytes(serDevice& device, void* buffer, std::size_t count) {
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

LinkResult getAttention(serDevice& device) {
  if (device.isOpen == 0) openPort(device);
  if (device.isOpen == 0) return LinkResult::NoAttention;
  // Nothing waiting now answers this attention byte: it is the rest of a
  // reply that came after its exchange gave up on it. Read as the answer,
  // its bytes would fail this exchange and every one after it.
  discardInput(device);
  if (!succeeded(writeBytes(device, &ATTENTION_BYTE, 1))) return LinkResult::NoAttention;
  unsigned char reply = 0;
  readBytes(device, &reply, 1);
  return reply == ATTENTION_REPLY ? LinkResult::Ok : LinkResult::NoAttention;
}

LinkResult waitAck(serDevice& device, unsigned char& byte, int readTimeoutMs) {
  const int silenceMs = readTimeoutMs > 0 ? readTimeoutMs : device.readTimeoutMs;
  LinkResult result = LinkResult::NoReply;
  for (int reads = 0; reads < MAX_ACK_READS; ++reads) {
    result = readBounded(device, &byte, 1, silenceMs);
    if (succeeded(result)) break;
  }
  return result;
}

LinkResult queryInfo(serDevice& device, DeviceInfo& info) {
  if (!ensureOpen(device)) return LinkResult::NoDevice;
  if (!succeeded(getAttention(device))) {
    setErrorText(device, "Cannot get attention");
    giveUp(device, 100);
    return LinkResult::NoAttention;
  }
  if (!succeeded(writeBytes(device, &INFO_COMMAND, 1))) {
    giveUp(device, 100);
    return LinkResult::WriteFailed;
  }
  unsigned char reply[INFO_REPLY_SIZE];
  if (!succeeded(readBytes(device, reply, sizeof reply))) {
    giveUp(device, 200);
    return LinkResult::NoReply;
  }
  std::memcpy(info.bytes, reply, DEVICE_INFO_SIZE);
  return LinkResult::Ok;
}

LinkResult queryKeypad(serDevice& device, KeypadStatus& status) {
  if (!ensureOpen(device)) return LinkResult::NoDevice;
  sendStopSequence(device, 1);  // a single stop byte before the attention
  if (!succeeded(getAttention(device))) {
    setErrorText(device, "Cannot get attention");
    giveUp(device, 100);
    return LinkResult::NoAttention;
  }
  if (!succeeded(writeBytes(device, &KEYPAD_COMMAND, 1))) {
    giveUp(device, 100);
    return LinkResult::WriteFailed;
  }
  std::memset(status.bytes, 0, sizeof status.bytes);
  unsigned char reply[KEYPAD_STATUS_SIZE];
  if (!succeeded(readBytes(device, reply, sizeof reply))) {
    giveUp(device, 200);
    return LinkResult::NoReply;
  }
  std::memcpy(status.bytes, reply, sizeof reply);
  closePort(device);
  return LinkResult::Ok;
}

LinkResult sendProgramBlock(serDevice& device, unsigned char* buffer, std::uint32_t n,
                            const TransferProgress& progress) {
  if (device.isOpen == 0 || buffer == nullptr) return LinkResult::Ok;
  buffer[0] = PROGRAM_BLOCK_COMMAND;
  putLittleEndian32(buffer + 1, n);
  putLittleEndian32(buffer + 5, crc16(buffer + FRAME_HEADER_SIZE, n));
  if (!succeeded(getAttention(device))) return LinkResult::NoAttention;
  const std::size_t total = FRAME_HEADER_SIZE + std::size_t{n};
  if (!progress) {
    if (!succeeded(writeBytes(device, buffer, total))) return LinkResult::WriteFailed;
    buffer[0] = 0;
    waitAck(device, buffer[0]);
  } else {
    progress(0, total);
    for (std::size_t sent = 0; sent < total;) {
      const std::size_t count = std::min(BLOCK_PIECE, total - sent);
      if (!succeeded(writeBytes(device, buffer + sent, count))) return LinkResult::WriteFailed;
      sent += count;
      progress(sent, total);
    }
    // The reply as waitAck waits for it, with progress between the reads.
    buffer[0] = 0;
    for (int reads = 0; reads < MAX_ACK_READS; ++reads) {
      if (succeeded(readBytes(device, buffer, 1))) break;
      progress(total, total);
    }
  }
  if (buffer[0] == ACK_BYTE) return LinkResult::Ok;
  if (buffer[0] == REFUSE_BYTE) return LinkResult::Refused;
  return LinkResult::BadReply;
}
