// The byte exchange with the generator: raw write, exact read, attention
// handshake, acknowledgement wait, the two fixed queries and the framed
// program block. Every call returns a LinkResult; failures leave a text in
// errorText.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "device/link_result.h"
#include "device/records.h"
#include "device/ser_device.h"
#include "device/wire_protocol.h"

// Ok, also on a closed record (nothing is written); WriteFailed.
LinkResult writeBytes(serDevice& device, const void* bytes, std::size_t count);
// Ok when all count bytes arrived, also on a closed record (the buffer is
// left untouched); NoReply when fewer did.
LinkResult readBytes(serDevice& device, void* buffer, std::size_t count);
// Throws away input that has arrived and not been read (a late reply).
void discardInput(serDevice& device);
// The text shown when a caller gives up on a query after its retries.
std::string linkFailureMessage(const serDevice& device);
// Ok when the attention byte was answered with its reply; NoAttention
// otherwise (also when the record does not open). Opens a closed record.
LinkResult getAttention(serDevice& device);
// One-byte reads into byte while they fail, at most 40; the result of the
// last read (Ok or NoReply). readTimeoutMs overrides the record's per-read
// bound when positive (the firmware reply waits longer).
LinkResult waitAck(serDevice& device, unsigned char& byte, int readTimeoutMs = 0);
// The two queries: Ok with the record filled; NoDevice, NoAttention,
// WriteFailed or NoReply, and the record closed, when they fail.
LinkResult queryInfo(serDevice& device, DeviceInfo& info);
LinkResult queryKeypad(serDevice& device, KeypadStatus& status);
// Called while a long exchange goes on: bytes of the block on the line so
// far, out of total (total again while the reply is awaited).
using TransferProgress = std::function<void(std::size_t sent, std::size_t total)>;

// buffer: 9 free bytes for the header, then n payload bytes. With progress,
// the block is written in pieces with progress called after each, and
// between the reads of the reply; the bytes on the wire are the same.
// Ok (accepted, or nothing sent on a closed record), Refused, NoAttention,
// WriteFailed, or BadReply (another byte, or none after 40 reads).
LinkResult sendProgramBlock(serDevice& device, unsigned char* buffer, std::uint32_t n,
                            const TransferProgress& progress = {});
