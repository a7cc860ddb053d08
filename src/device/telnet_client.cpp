// The Telnet client codec: negotiation without loops (an option's state is
// answered only when it changes, never when the other side confirms what
// this side asked for), the COM port answers, and 0xFF doubling.
#include "device/telnet_client.h"

namespace telnet {

// Appends without clearing out, so a caller can build a message piece by piece. The bytes 41 FF 42
// become 41 FF FF 42, which receive() turns back into three data bytes.
void escape(const unsigned char* bytes, std::size_t count, std::vector<unsigned char>& out) {
  for (std::size_t i = 0; i < count; ++i) {
    out.push_back(bytes[i]);
    if (bytes[i] == IAC) out.push_back(IAC);
  }
}

// Each request is recorded in askedOurs_ or askedTheirs_ as it is written. negotiate() reads these
// marks to tell the server's confirmation, which needs no answer, from a request the server makes
// itself, which does.
std::vector<unsigned char> Client::opening() {
  std::vector<unsigned char> out;
  const auto ask = [&out](unsigned char verb, unsigned char option) {
    out.insert(out.end(), {IAC, verb, option});
  };
  ask(WILL, OPTION_COM_PORT);
  askedOurs_[OPTION_COM_PORT] = true;
  ask(WILL, OPTION_BINARY);
  askedOurs_[OPTION_BINARY] = true;
  ask(DO, OPTION_BINARY);
  askedTheirs_[OPTION_BINARY] = true;
  ask(DO, OPTION_SUPPRESS_GO_AHEAD);
  askedTheirs_[OPTION_SUPPRESS_GO_AHEAD] = true;
  return out;
}

// Each setting is framed as IAC SB option command value IAC SE. The rate goes out high byte first:
// 230400 is 0x00038400, so its value bytes are 00 03 84 00.
std::vector<unsigned char> Client::lineSettings() {
  std::vector<unsigned char> out;
  const auto setting = [&out](unsigned char command, std::vector<unsigned char> value) {
    out.insert(out.end(), {IAC, SB, OPTION_COM_PORT, command});
    // Only the value is escaped: a 0xFF inside it would otherwise be read as the start of a
    // command, while the IACs of the frame must stay single.
    escape(value.data(), value.size(), out);
    out.insert(out.end(), {IAC, SE});
  };
  setting(SET_BAUDRATE, {static_cast<unsigned char>(LINE_BAUDRATE >> 24),
                         static_cast<unsigned char>(LINE_BAUDRATE >> 16),
                         static_cast<unsigned char>(LINE_BAUDRATE >> 8),
                         static_cast<unsigned char>(LINE_BAUDRATE)});
  setting(SET_DATASIZE, {LINE_DATASIZE});
  setting(SET_PARITY, {PARITY_NONE});
  setting(SET_STOPSIZE, {STOPSIZE_ONE});
  setting(SET_CONTROL, {CONTROL_NO_FLOW});
  return out;
}

// Zero stands for "no answer yet", so a server that answers a setting with 0 still counts as not
// having answered it.
bool Client::lineAnswered() const {
  return baudrate_ != 0 && answered_[SET_DATASIZE] != 0 && answered_[SET_PARITY] != 0 &&
         answered_[SET_STOPSIZE] != 0 && answered_[SET_CONTROL] != 0;
}

bool Client::lineAsAsked() const {
  return baudrate_ == LINE_BAUDRATE && answered_[SET_DATASIZE] == LINE_DATASIZE &&
         answered_[SET_PARITY] == PARITY_NONE && answered_[SET_STOPSIZE] == STOPSIZE_ONE &&
         answered_[SET_CONTROL] == CONTROL_NO_FLOW;
}

// Options this side performs when asked (DO), and options the server may
// perform (WILL). Echo is refused: a line to an instrument never echoes.
bool Client::weSupport(unsigned char option) {
  return option == OPTION_COM_PORT || option == OPTION_BINARY || option == OPTION_SUPPRESS_GO_AHEAD;
}

bool Client::theyMay(unsigned char option) {
  return option == OPTION_BINARY || option == OPTION_SUPPRESS_GO_AHEAD;
}

// Example: opening() sent DO for binary, so the server's WILL only sets theirs_ and clears the
// mark. Without that request the same WILL would also be answered with DO. A repeated WILL finds
// theirs_ set and gets no reply, which keeps two sides from confirming each other forever.
void Client::negotiate(unsigned char verb, unsigned char option,
                       std::vector<unsigned char>& replies) {
  const auto reply = [&replies, option](unsigned char answer) {
    replies.insert(replies.end(), {IAC, answer, option});
  };
  switch (verb) {
    case WILL:
      if (!theyMay(option)) {
        reply(DONT);
      } else if (!theirs_[option]) {
        theirs_[option] = true;
        if (!askedTheirs_[option]) reply(DO);
      }
      askedTheirs_[option] = false;
      break;
    case WONT:
      // A WONT that turns down our own DO finds the option still off and gets no reply; only
      // switching off an enabled option is acknowledged. DONT below works the same way for our
      // side.
      if (theirs_[option]) reply(DONT);
      theirs_[option] = false;
      askedTheirs_[option] = false;
      break;
    case DO:
      if (!weSupport(option)) {
        reply(WONT);
      } else if (!ours_[option]) {
        ours_[option] = true;
        if (!askedOurs_[option]) reply(WILL);
      }
      askedOurs_[option] = false;
      if (option == OPTION_COM_PORT && ours_[option]) comPortAgreed_ = true;
      break;
    case DONT:
      if (ours_[option]) reply(WONT);
      ours_[option] = false;
      askedOurs_[option] = false;
      if (option == OPTION_COM_PORT) {
        comPortAgreed_ = false;
        comPortRefused_ = true;
      }
      break;
    default:
      break;
  }
}

// Runs once the closing SE has arrived, on the unescaped body in sub_: option, command, then the
// value. Fewer than three bytes hold no value and are ignored.
void Client::subnegotiation() {
  if (subLength_ < 3 || sub_[0] != OPTION_COM_PORT) return;
  const unsigned char command = sub_[1];
  // A rate answer needs all four value bytes. A shorter one matches neither branch, since the
  // second starts above this command, and leaves baudrate_ as it was.
  if (command == SERVER_REPLY + SET_BAUDRATE && subLength_ >= 6) {
    baudrate_ = static_cast<std::uint32_t>(sub_[2]) << 24 |
                static_cast<std::uint32_t>(sub_[3]) << 16 |
                static_cast<std::uint32_t>(sub_[4]) << 8 | sub_[5];
  } else if (command > SERVER_REPLY + SET_BAUDRATE && command <= SERVER_REPLY + SET_CONTROL) {
    // The range test keeps the index between 2 and 5, inside answered_: a reply with command 103
    // is stored at index 3, the parity.
    answered_[command - SERVER_REPLY] = sub_[2];
  }
  // Notifications of the line and modem state, and the rest, ask nothing.
}

// The parser's position lives in state_, verb_ and the sub_ fields, so a sequence cut between two
// reads continues with the next call. Each input byte yields at most one data byte, which is why
// room for count bytes is enough.
std::size_t Client::receive(const unsigned char* bytes, std::size_t count, unsigned char* data,
                            std::vector<unsigned char>& replies) {
  std::size_t out = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned char byte = bytes[i];
    switch (state_) {
      case State::Data:
        if (byte == IAC) {
          state_ = State::Command;
        } else {
          data[out++] = byte;
        }
        break;
      case State::Command:
        if (byte == IAC) {
          data[out++] = IAC;
          state_ = State::Data;
        } else if (byte == WILL || byte == WONT || byte == DO || byte == DONT) {
          verb_ = byte;
          state_ = State::Option;
        } else if (byte == SB) {
          // Both counters restart for each body, but subOverrun_ is left alone, so one overrun
          // marks the connection for good.
          subLength_ = 0;
          subTotal_ = 0;
          state_ = State::Sub;
        } else {
          state_ = State::Data;  // no operation, go ahead and the like
        }
        break;
      case State::Option:
        negotiate(verb_, byte, replies);
        state_ = State::Data;
        break;
      case State::Sub:
        // Only its length is looked at: a memory of fixed size, whatever comes.
        if (++subTotal_ > MAX_SUBNEGOTIATION) subOverrun_ = true;
        // This IAC is not stored yet: the next byte decides whether it ends the body or stands for
        // a 0xFF in it.
        if (byte == IAC) {
          state_ = State::SubCommand;
        } else if (subLength_ < sizeof sub_) {
          sub_[subLength_++] = byte;
        }
        break;
      case State::SubCommand:
        if (byte == SE) {
          subnegotiation();
          state_ = State::Data;
        } else {
          // IAC IAC is a 0xFF of the body; anything else is taken as such too.
          if (subLength_ < sizeof sub_) sub_[subLength_++] = byte;
          state_ = State::Sub;
        }
        break;
    }
  }
  return out;
}

}  // namespace telnet
