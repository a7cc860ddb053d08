// Framing of the received byte stream into commands. The generator's
// protocol has no general framing: the first byte of a command decides how
// many bytes follow (a program block or firmware frame carries its own
// length, a store-name record is 62 bytes, most commands are one byte).
#include "sim/command_parser.h"

#include <algorithm>

namespace vornsim {

namespace {
constexpr int kRepeatCount = 10;
// A repeated-byte command cut short is taken as given after this much silence.
constexpr int kRunLullMs = 200;
// Bodies beyond this are counted but not kept (their CRC then fails).
constexpr size_t kMaxStoredBody = 64u << 20;
constexpr size_t kStoreNameSize = 62;
constexpr size_t kReservedBody = 64u << 10;

uint32_t littleEndian32(const uint8_t* b) {
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}
}  // namespace

void CommandParser::reset() {
  state_ = State::Idle;
  pending_ = CommandEvent{};
  headerCount_ = 0;
  bodyCount_ = 0;
  runByte_ = 0;
  runCount_ = 0;
}

void CommandParser::endRun(std::vector<CommandEvent>& events) {
  // Delete-autorun answers once its run ends; the run controls acted on
  // their first byte already.
  if (runByte_ == 0x0C) {
    CommandEvent e;
    e.command = 0x0C;
    events.push_back(std::move(e));
  }
  runByte_ = 0;
  runCount_ = 0;
}

void CommandParser::feedIdle(uint8_t byte, std::vector<CommandEvent>& events) {
  if (runByte_ != 0) {
    if (byte == runByte_ && runCount_ < kRepeatCount) {
      ++runCount_;
      if (runCount_ == kRepeatCount) endRun(events);
      return;
    }
    endRun(events);
  }
  switch (byte) {
    case 0x04:
    case 0x06:
    case 0x07: {
      // Ten copies make one control; it acts at once.
      CommandEvent e;
      e.command = byte;
      events.push_back(std::move(e));
      runByte_ = byte;
      runCount_ = 1;
      break;
    }
    case 0x0C:
      runByte_ = byte;
      runCount_ = 1;
      break;
    case 0x0D:
    case 0x55:
      pending_ = CommandEvent{};
      pending_.command = byte;
      headerCount_ = 0;
      state_ = State::FrameHeader;
      break;
    case 0x0E:
      pending_ = CommandEvent{};
      pending_.command = byte;
      pending_.body.push_back(byte);
      state_ = State::StoreName;
      break;
    case 0x01:
    case 0x02:
    case 0x03:
    case 0x05:
    case 0x08:
    case 0x0B:
    case 0x0F:
    case 0x10:
    case 0x11: {
      CommandEvent e;
      e.command = byte;
      events.push_back(std::move(e));
      break;
    }
    default:
      // The wake-up sequence (00 15 16 17 18) and unknown bytes: nothing to do.
      break;
  }
}

void CommandParser::feed(const uint8_t* data, size_t count, Clock::time_point now,
                         std::vector<CommandEvent>& events) {
  if (count > 0) lastByte_ = now;
  size_t i = 0;
  while (i < count) {
    switch (state_) {
      case State::Idle:
        feedIdle(data[i++], events);
        break;
      case State::FrameHeader:
        header_[headerCount_++] = data[i++];
        if (headerCount_ == sizeof header_) {
          pending_.length = littleEndian32(header_);
          pending_.crcField = littleEndian32(header_ + 4);
          headerCount_ = 0;
          if (pending_.length == 0) {
            events.push_back(std::move(pending_));
            pending_ = CommandEvent{};
            state_ = State::Idle;
          } else {
            // Room for a usual body at once; a length field that promises
            // more does not cost its room before the bytes come.
            pending_.body.reserve(std::min<size_t>(pending_.length, kReservedBody));
            bodyCount_ = 0;
            state_ = State::FrameBody;
          }
        }
        break;
      case State::FrameBody: {
        size_t want = pending_.length - bodyCount_;
        size_t take = std::min(want, count - i);
        size_t keep = std::min(take, kMaxStoredBody > pending_.body.size()
                                         ? kMaxStoredBody - pending_.body.size()
                                         : 0);
        pending_.body.insert(pending_.body.end(), data + i, data + i + keep);
        bodyCount_ += take;
        i += take;
        if (bodyCount_ == pending_.length) {
          bodyCount_ = 0;
          events.push_back(std::move(pending_));
          pending_ = CommandEvent{};
          state_ = State::Idle;
        }
        break;
      }
      case State::StoreName:
        pending_.body.push_back(data[i++]);
        if (pending_.body.size() == kStoreNameSize) {
          events.push_back(std::move(pending_));
          pending_ = CommandEvent{};
          state_ = State::Idle;
        }
        break;
    }
  }
}

void CommandParser::tick(Clock::time_point now, std::vector<CommandEvent>& events) {
  auto silent = std::chrono::duration_cast<std::chrono::milliseconds>(now - lastByte_).count();
  if (state_ != State::Idle && silent >= frameTimeoutMs_) {
    // A frame that stopped half-way gets no reply: the generator forgets it.
    pending_ = CommandEvent{};
    headerCount_ = 0;
    bodyCount_ = 0;
    state_ = State::Idle;
  }
  if (runByte_ != 0 && silent >= kRunLullMs) endRun(events);
}

}  // namespace vornsim
