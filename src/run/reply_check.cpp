// The plausibility rule of status replies.
#include "run/reply_check.h"

#include <cstdio>
#include <vector>

namespace {

bool isControlByte(unsigned char byte) {
  return (byte >= 0x01 && byte <= 0x1F) || byte == 0x7F;
}

// Only the first bad byte found is reported, so the message stays short: 0x07 in row B's duty
// gives "Invalid reply: byte 0x07 in row B duty".
ReplyCheck implausible(const char* field, unsigned char byte) {
  ReplyCheck check;
  check.plausible = false;
  char text[64];
  std::snprintf(text, sizeof text, "Invalid reply: byte 0x%02X in %s", static_cast<unsigned>(byte),
                field);
  check.reason = text;
  return check;
}

}  // namespace

ReplyCheck checkStatusReply(const StatusReply& reply) {
  struct Field {
    const char* name;
    std::string text;
  };
  std::vector<Field> fields = {{"row A frequency", reply.freqA()},
                               {"row B frequency", reply.freqB()},
                               {"row C frequency", reply.freqC()},
                               {"row A duty", reply.dutyA()},
                               {"row B duty", reply.dutyB()}};
  if (reply.hasExtendedFields()) {
    fields.push_back({"row D frequency", reply.freqD()});
    fields.push_back({"row E frequency", reply.freqE()});
  }
  for (const Field& field : fields) {
    for (const char c : field.text) {
      // Plain char may be signed, so the byte is taken as unsigned: 0xB5 stays 181, above 0x7F,
      // and passes the check.
      const auto byte = static_cast<unsigned char>(c);
      if (isControlByte(byte)) return implausible(field.name, byte);
    }
  }
  // A default ReplyCheck is plausible with an empty reason, so empty fields pass too.
  return {};
}
