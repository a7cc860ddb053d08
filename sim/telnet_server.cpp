// The Telnet server codec: negotiation that never loops (a request is
// answered only when it changes an option, or refuses one this side does
// not do), the COM port option's answers, and 0xFF doubling.
#include "sim/telnet_server.h"

#include <cstring>

namespace vornsim {

namespace {

// The COM port option's commands from the client; the server answers with
// the same number plus SERVER_OFFSET.
constexpr uint8_t SIGNATURE_COMMAND = 0;
constexpr uint8_t SET_BAUDRATE = 1;
constexpr uint8_t SET_DATASIZE = 2;
constexpr uint8_t SET_PARITY = 3;
constexpr uint8_t SET_STOPSIZE = 4;
constexpr uint8_t SET_CONTROL = 5;
constexpr uint8_t SET_LINESTATE_MASK = 10;
constexpr uint8_t SET_MODEMSTATE_MASK = 11;
constexpr uint8_t PURGE_DATA = 12;
constexpr uint8_t SERVER_OFFSET = 100;

// The longest subnegotiation body kept (option, command, a signature of
// some length); a longer one is read to its end and cut.
constexpr size_t MAX_SUB_KEPT = 128;

}  // namespace

std::vector<uint8_t> TelnetServer::opening() {
  std::vector<uint8_t> out;
  const auto offer = [&out](uint8_t verb, uint8_t option) {
    out.insert(out.end(), {IAC, verb, option});
  };
  offer(WILL, BINARY);
  offeredOurs_[BINARY] = true;
  offer(WILL, SUPPRESS_GO_AHEAD);
  offeredOurs_[SUPPRESS_GO_AHEAD] = true;
  offer(DO, BINARY);
  askedTheirs_[BINARY] = true;
  offer(DO, COM_PORT);
  askedTheirs_[COM_PORT] = true;
  return out;
}

void TelnetServer::escape(const uint8_t* bytes, size_t count, std::vector<uint8_t>& out) {
  for (size_t i = 0; i < count; ++i) {
    out.push_back(bytes[i]);
    if (bytes[i] == IAC) out.push_back(IAC);
  }
}

// This side performs binary transmission and suppresses go-ahead; it never
// echoes (a generator's line does not) and knows nothing else.
bool TelnetServer::wePerform(uint8_t option) {
  return option == BINARY || option == SUPPRESS_GO_AHEAD;
}

bool TelnetServer::theyMayPerform(uint8_t option) {
  return option == BINARY || option == SUPPRESS_GO_AHEAD || option == COM_PORT;
}

void TelnetServer::negotiate(uint8_t verb, uint8_t option, std::vector<uint8_t>& replies) {
  const auto reply = [&replies, option](uint8_t answer) {
    replies.insert(replies.end(), {IAC, answer, option});
  };
  switch (verb) {
    case WILL:
      if (!theyMayPerform(option)) {
        reply(DONT);
      } else if (!theirs_[option]) {
        theirs_[option] = true;
        if (!askedTheirs_[option]) reply(DO);
      }
      askedTheirs_[option] = false;
      break;
    case WONT:
      // The answer to a request of ours needs none; a change does.
      if (theirs_[option]) reply(DONT);
      theirs_[option] = false;
      askedTheirs_[option] = false;
      break;
    case DO:
      if (!wePerform(option)) {
        reply(WONT);
      } else if (!ours_[option]) {
        ours_[option] = true;
        if (!offeredOurs_[option]) reply(WILL);
      }
      offeredOurs_[option] = false;
      break;
    case DONT:
      if (ours_[option]) reply(WONT);
      ours_[option] = false;
      offeredOurs_[option] = false;
      break;
    default:
      break;
  }
}

void TelnetServer::comPortCommand(std::vector<uint8_t>& replies) {
  if (sub_.size() < 2 || sub_[0] != COM_PORT || !comPortAgreed()) return;
  const uint8_t command = sub_[1];
  const uint8_t* value = sub_.data() + 2;
  const size_t length = sub_.size() - 2;
  const auto answer = [&replies, command](const std::vector<uint8_t>& body) {
    replies.insert(replies.end(),
                   {IAC, SB, COM_PORT, static_cast<uint8_t>(command + SERVER_OFFSET)});
    escape(body.data(), body.size(), replies);
    replies.insert(replies.end(), {IAC, SE});
  };
  // A one-byte setting: 0 asks for the value in force, one in [low, high]
  // sets it; the answer is the value in force either way.
  const auto setting = [&](uint8_t& field, uint8_t low, uint8_t high) {
    if (length < 1) return;
    if (value[0] >= low && value[0] <= high) field = value[0];
    answer({field});
  };
  switch (command) {
    case SIGNATURE_COMMAND:
      // An empty one asks for ours; a client's own is only taken note of.
      if (length == 0) {
        const char* text = SIGNATURE;
        answer(std::vector<uint8_t>(text, text + std::strlen(text)));
      }
      break;
    case SET_BAUDRATE: {
      if (length < 4) break;
      const uint32_t asked = static_cast<uint32_t>(value[0]) << 24 |
                             static_cast<uint32_t>(value[1]) << 16 |
                             static_cast<uint32_t>(value[2]) << 8 | value[3];
      if (asked != 0) line_.baudrate = asked;
      const uint32_t now = line_.baudrate;
      answer({static_cast<uint8_t>(now >> 24), static_cast<uint8_t>(now >> 16),
              static_cast<uint8_t>(now >> 8), static_cast<uint8_t>(now)});
      break;
    }
    case SET_DATASIZE:
      setting(line_.datasize, 5, 8);
      break;
    case SET_PARITY:
      setting(line_.parity, 1, 5);
      break;
    case SET_STOPSIZE:
      setting(line_.stopsize, 1, 3);
      break;
    case SET_CONTROL: {
      if (length < 1) break;
      // Each group of values: a request for the state in force, then the
      // values that set it.
      const uint8_t v = value[0];
      if (v <= 3) {
        if (v != 0) line_.outboundFlow = v;
        answer({line_.outboundFlow});
      } else if (v <= 6) {
        if (v != 4) line_.breakState = v;
        answer({line_.breakState});
      } else if (v <= 9) {
        if (v != 7) line_.dtr = v;
        answer({line_.dtr});
      } else if (v <= 12) {
        if (v != 10) line_.rts = v;
        answer({line_.rts});
      } else if (v <= 19) {
        if (v != 13) line_.inboundFlow = v;
        answer({line_.inboundFlow});
      }
      break;
    }
    case SET_LINESTATE_MASK:
      setting(line_.linestateMask, 0, 255);
      break;
    case SET_MODEMSTATE_MASK:
      setting(line_.modemstateMask, 0, 255);
      break;
    case PURGE_DATA:
      // Nothing waits between the connection and the generator to be purged.
      if (length >= 1 && value[0] >= 1 && value[0] <= 3) {
        line_.lastPurge = value[0];
        answer({value[0]});
      }
      break;
    default:
      // Notifications are the server's to send; flow control suspension and
      // anything unknown are ignored.
      break;
  }
}

void TelnetServer::receive(const uint8_t* bytes, size_t count, std::vector<uint8_t>& data,
                           std::vector<uint8_t>& replies) {
  for (size_t i = 0; i < count; ++i) {
    const uint8_t byte = bytes[i];
    switch (state_) {
      case State::Data:
        if (byte == IAC) {
          state_ = State::Command;
        } else {
          data.push_back(byte);
        }
        break;
      case State::Command:
        if (byte == IAC) {
          data.push_back(IAC);
          state_ = State::Data;
        } else if (byte == WILL || byte == WONT || byte == DO || byte == DONT) {
          verb_ = byte;
          state_ = State::Option;
        } else if (byte == SB) {
          sub_.clear();
          state_ = State::Sub;
        } else {
          state_ = State::Data;  // no operation, go ahead, break and the like
        }
        break;
      case State::Option:
        negotiate(verb_, byte, replies);
        state_ = State::Data;
        break;
      case State::Sub:
        if (byte == IAC) {
          state_ = State::SubCommand;
        } else if (sub_.size() < MAX_SUB_KEPT) {
          sub_.push_back(byte);
        }
        break;
      case State::SubCommand:
        if (byte == SE) {
          comPortCommand(replies);
          state_ = State::Data;
        } else {
          // IAC IAC is a 0xFF of the body; anything else is taken as such too.
          if (sub_.size() < MAX_SUB_KEPT) sub_.push_back(byte);
          state_ = State::Sub;
        }
        break;
    }
  }
}

}  // namespace vornsim
