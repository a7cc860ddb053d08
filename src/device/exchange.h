// The byte exchange with the generator: raw write, exact read, attention
// handshake, acknowledgement wait, the two fixed queries and the framed
// program block. Results are integers; failures leave a text in errorText.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "device/records.h"
#include "device/ser_device.h"

// Result codes of the acknowledged exchanges.
enum LinkResult : int {
  LINK_OK = 0,             // accepted (0x4B), or nothing to do on a closed record
  LINK_REFUSED = 107,      // refused (0x6B)
  LINK_NO_ATTENTION = 300, // the attention handshake failed
  LINK_BAD_REPLY = 301,    // any other reply byte, or none after 40 reads
  LINK_WRITE_FAILED = 302, // writing the command failed
};

constexpr unsigned char ACK_BYTE = 0x4B;
constexpr unsigned char REFUSE_BYTE = 0x6B;
constexpr unsigned char ATTENTION_BYTE = 0x08;
constexpr unsigned char ATTENTION_REPLY = 0x4C;

int writeBytes(serDevice& device, const void* bytes, std::size_t count);  // 0 or 1
int readBytes(serDevice& device, void* buffer, std::size_t count);        // 0 or 2
// Throws away input that has arrived and not been read (a late reply).
void discardInput(serDevice& device);
// The text shown when a caller gives up on a query after its retries.
std::string linkFailureMessage(const serDevice& device);
int getAttention(serDevice& device);                                      // 1 or 0
// One-byte reads into byte while they fail, at most 40. readTimeoutMs overrides
// the record's per-read bound when positive (the firmware reply waits longer).
int waitAck(serDevice& device, unsigned char& byte, int readTimeoutMs = 0);
int queryInfo(serDevice& device, DeviceInfo& info);        // 1 or 0
int queryKeypad(serDevice& device, KeypadStatus& status);  // 1 or 0
// Called while a long exchange goes on: bytes of the block on the line so
// far, out of total (total again while the reply is awaited).
using TransferProgress = std::function<void(std::size_t sent, std::size_t total)>;

// buffer: 9 free bytes for the header, then n payload bytes. With progress,
// the block is written in pieces with progress called after each, and
// between the reads of the reply; the bytes on the wire are the same.
int sendProgramBlock(serDevice& device, unsigned char* buffer, std::uint32_t n,
                     const TransferProgress& progress = {});
