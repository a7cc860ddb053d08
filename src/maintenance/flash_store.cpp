// The store-name record and the file-system update.
#include "maintenance/flash_store.h"

#include <cstring>

#include "device/exchange.h"

namespace {

constexpr int MAX_ACK_READS = 40;

// The acknowledgement wait of every exchange (one-byte reads while they fail,
// at most 40), with the hook between reads, and its verdict. A byte still 0
// after 40 failed reads counts as any other reply.
LinkResult judgedReply(serDevice& device, const WaitingHook& waiting) {
  unsigned char reply = 0;
  for (int reads = 0; reads < MAX_ACK_READS; ++reads) {
    if (succeeded(readBytes(device, &reply, 1))) break;
    if (waiting && reads + 1 < MAX_ACK_READS) waiting();
  }
  if (reply == ACK_BYTE) return LinkResult::Ok;
  if (reply == REFUSE_BYTE) return LinkResult::Refused;
  return LinkResult::BadReply;
}

}  // namespace

void buildStoreNameRecord(unsigned char* record, const char* name) {
  std::memset(record, 0, STORE_NAME_RECORD_SIZE);
  record[0] = STORE_NAME_COMMAND;
  const std::size_t length = name ? ::strnlen(name, STORE_NAME_FIELD_SIZE - 1) : 0;
  if (length > 0) std::memcpy(record + 1, name, length);
}

LinkResult storeFlashName(serDevice& device, const char* name, const WaitingHook& waiting) {
  if (device.isOpen == 0 || name == nullptr || name[0] == '\0') return LinkResult::Ok;
  unsigned char record[STORE_NAME_RECORD_SIZE];
  buildStoreNameRecord(record, name);
  if (!succeeded(getAttention(device))) return LinkResult::NoAttention;
  if (!succeeded(writeBytes(device, record, sizeof record))) return LinkResult::WriteFailed;
  return judgedReply(device, waiting);
}

LinkResult updateFileSystem(serDevice& device, const WaitingHook& waiting) {
  if (device.isOpen == 0) return LinkResult::Ok;
  // Sent without attention, so nothing else throws away a late answer to an
  // earlier exchange that would otherwise be read as this reply.
  discardInput(device);
  if (!succeeded(writeBytes(device, &UPDATE_FILE_SYSTEM_COMMAND, 1))) {
    return LinkResult::WriteFailed;
  }
  return judgedReply(device, waiting);
}
