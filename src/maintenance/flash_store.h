// The two exchanges that store programs in the generator's flash memory: the
// store-name record, which files the program block sent last under a flash
// name, and the file-system update that makes the stored names lasting.
// Results as for every acknowledged exchange: Ok, Refused, NoAttention,
// WriteFailed or BadReply. No toolkit code.
#pragma once

#include <cstddef>
#include <functional>

#include "device/link_result.h"
#include "device/ser_device.h"
#include "device/wire_protocol.h"

// The name field of the record: the name and at least one zero byte.
constexpr std::size_t STORE_NAME_FIELD_SIZE = 33;

// Called between the reads of an acknowledgement that has not come yet, so
// that a window can keep itself painted; may be empty.
using WaitingHook = std::function<void()>;

// Fills record (STORE_NAME_RECORD_SIZE bytes): 0x0E, the name zero-padded to
// 33 bytes, zero filler. The name has at most 32 bytes; a longer one is cut.
void buildStoreNameRecord(unsigned char* record, const char* name);

// Attention, the store-name record, and its acknowledgement. Ok without
// sending anything when the record is closed or the name absent or empty.
LinkResult storeFlashName(serDevice& device, const char* name, const WaitingHook& waiting = {});

// The single byte 0x11, without attention, and its acknowledgement. Ok
// without sending anything when the record is closed.
LinkResult updateFileSystem(serDevice& device, const WaitingHook& waiting = {});
