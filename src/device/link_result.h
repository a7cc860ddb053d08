// The one result of every call of the device link: what the exchange came
// to, and so whether a caller may go on. The text for the user stays in
// serDevice::errorText, as before; this tells the cases apart in code.
// No toolkit code here.
#pragma once

enum class LinkResult {
  Ok,           // done; also nothing to do, on a record that is closed
  NoDevice,     // the node (or the server) did not open
  WriteFailed,  // writing the command failed
  NoReply,      // fewer bytes arrived than were asked for
  NoAttention,  // the attention byte was not answered with its reply
  BadReply,     // an acknowledgement was awaited: another byte came, or none
  Refused,      // the generator answered with its refusal byte
};

inline bool succeeded(LinkResult result) {
  return result == LinkResult::Ok;
}

// The result's name, for reports of tools and tests ("NoReply").
inline const char* linkResultName(LinkResult result) {
  switch (result) {
    case LinkResult::Ok:
      return "Ok";
    case LinkResult::NoDevice:
      return "NoDevice";
    case LinkResult::WriteFailed:
      return "WriteFailed";
    case LinkResult::NoReply:
      return "NoReply";
    case LinkResult::NoAttention:
      return "NoAttention";
    case LinkResult::BadReply:
      return "BadReply";
    case LinkResult::Refused:
      return "Refused";
  }
  return "?";
}
