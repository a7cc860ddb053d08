// The generator's answer to each command and the state it changes. A command
// that a fault keeps from being taken (silence, refusal) changes nothing.
#include "sim/generator_state.h"

#include <algorithm>
#include <string>

#include "sim/wire_records.h"

namespace vornsim {

namespace {
// Turns one received command into state changes and a reply that passes through the fault queue,
// whose result tells whether the command was taken. An attention command arms the next command
// only, and commands that need it get no answer without it. A program travels from an accepted
// block into program, from there under a name into pendingFlash, and into flash at the file system
// update. Starting a run uses program, not a stored file.
constexpr size_t kFlashPageSize = 256;

// Keeps names unique: a file with a known name replaces the old one in place, so the list size
// counts distinct names.
void storeFile(std::vector<Generator::FlashFile>& files, Generator::FlashFile file) {
  auto same = std::find_if(files.begin(), files.end(),
                           [&](const Generator::FlashFile& f) { return f.name == file.name; });
  if (same != files.end()) {
    *same = std::move(file);
  } else {
    files.push_back(std::move(file));
  }
}

uint8_t ackByte(bool ok) {
  return ok ? kAccepted : kRefused;
}
}  // namespace

// Rounds each file up to whole pages, so a 257-byte program takes 2 and 2000 configured pages
// leave 1998. Pending files are not counted, and the result stops at 0 instead of wrapping.
uint16_t GeneratorState::freePages(const Config& config) const {
  size_t used = 0;
  for (const Generator::FlashFile& f : flash)
    used += (f.program.size() + kFlashPageSize - 1) / kFlashPageSize;
  return static_cast<uint16_t>(used >= config.freePages ? 0 : config.freePages - used);
}

void GeneratorState::handle(const CommandEvent& e, const Config& config, Clock::time_point now,
                            FaultQueue& faults, std::vector<Outgoing>& out) {
  // Copied before the reset below, since the gated cases must still see the attention this command
  // uses up.
  bool armed = attention;
  if (e.command != cmd::kAttention) attention = false;
  switch (e.command) {
    case cmd::kAttention:
      attention = faults.reply(e.command, {kAttentionReply}, 0, out);
      break;
    case cmd::kStop:
      run.stop(now);
      break;
    case cmd::kPoll:
      // A scripted reply is used up only by a poll the generator takes.
      if (script.hasReplies()) {
        if (faults.reply(e.command, script.next(statusForm(config)), 0, out)) script.taken();
      } else {
        faults.reply(e.command, statusReply(run.status(now), statusForm(config)), 0, out);
      }
      break;
    case cmd::kSyntaxError:
      faults.reply(e.command,
                   syntaxErrorRecord(script.syntaxErrorText().value_or(run.syntaxErrorText())), 0,
                   out);
      break;
    case cmd::kPause:
      run.togglePause(now);
      break;
    case cmd::kHold:
      run.toggleHold(now);
      break;
    case cmd::kSkip:
      run.skip(now);
      break;
    case cmd::kStartMonitored:
    case cmd::kStartStandAlone:
      if (haveProgram) {
        // Parsed anew at each start, so a block accepted since the last start takes effect here.
        run.start(parseProgram(program), config.timeScale, now);
        monitored = e.command == cmd::kStartMonitored;
      }
      break;
    case cmd::kDeviceInfo:
      if (armed) {
        faults.reply(
            e.command,
            deviceInfoReply(config, static_cast<uint16_t>(flash.size()), freePages(config)), 0,
            out);
      }
      break;
    case cmd::kKeypad:
      if (armed) faults.reply(e.command, keypadRecord(config), 0, out);
      break;
    case cmd::kProgramBlock:
      if (armed) {
        lastBlock = e.body;
        // The size test catches a body that differs from its announced length; a refused block
        // leaves the previous program in place.
        bool ok = e.body.size() == e.length && e.crcField == crc16Xmodem(e.body);
        if (faults.reply(e.command, {ackByte(ok)}, 0, out) && ok) {
          program = e.body;
          haveProgram = true;
        }
      }
      break;
    case cmd::kStoreName:
      if (armed) {
        // The name starts at body byte 1 and ends at the first zero or after 33 bytes, so the body
        // must hold at least 34.
        auto first = e.body.begin() + 1;
        std::string name(first, std::find(first, first + 33, uint8_t{0}));
        bool ok = haveProgram && !name.empty();
        if (faults.reply(e.command, {ackByte(ok)}, 0, out) && ok) {
          storeFile(pendingFlash, Generator::FlashFile{name, program});
        }
      }
      break;
    case cmd::kUpdateFileSystem:
      if (faults.reply(e.command, {kAccepted}, 0, out)) {
        for (Generator::FlashFile& f : pendingFlash) storeFile(flash, std::move(f));
        pendingFlash.clear();
      }
      break;
    case cmd::kDeleteAutorun:
      if (armed) {
        // Succeeds only while an autorun file exists, so a second delete is refused.
        bool ok = autorun;
        if (faults.reply(e.command, {ackByte(ok)}, 0, out) && ok) autorun = false;
      }
      break;
    case cmd::kFirmwareFrame:
      if (armed) {
        lastFirmware = e.body;
        bool ok = e.body.size() == e.length && e.crcField == crc16Xmodem(e.body);
        faults.reply(e.command, {ackByte(ok)}, config.firmwareReplyDelayMs, out);
      }
      break;
    default:
      break;
  }
}

}  // namespace vornsim
