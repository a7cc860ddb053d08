// Copy To RIre, step by step: confirmation, stop sequence, file choice, per
// file its checks, program block and store-name record, and the file-system
// update at the end of every copy that got past the first file's name.
#include "maintenance/copy_to_rire.h"

#include <cctype>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "common/file_system.h"
#include "common/prompts.h"
#include "device/exchange.h"
#include "maintenance/flash_name.h"
#include "maintenance/flash_store.h"
#include "program/program_text.h"

namespace {

const char* const CONFIRMATION =
    "This will copy program file(s) to your generator.     \n\n"
    "CAUTION: DO NOT INTERRUPT THIS PROCESS UNTIL IT IS DONE.         \n\n"
    "An interruption could corrupt the program files on your generator.     \n"
    "Make sure you have tested the files first and they are error free.     \n"
    "First turn off RF generating equipment.    \n\n"
    "Are you sure you want to do this?";
const char* const CAUTION =
    "\nCAUTION!\n\n-DO NOT DISCONNECT USB CABLE, DO NOT TURN OFF POWER\n"
    "-DO NOT INTERRUPT THIS PROCESS UNTIL YOU GET A MESSAGE IT IS DONE.\n\n";
const char* const SKIPPING = "Skipping empty file:";
const char* const SKIPPING_COMMENTS = "Skipping file with only comments:";
const char* const SKIPPING_BLANK = "Skipping blank file:";
const char* const WILDCARD =
    "Program Files(*.frq)|*.frq|Text Files(*.txt)|*.txt|All files(*.*)|*.*";
constexpr int MESSAGE_FONT_POINTS = 10;
// Room the file buffer has beyond the file's bytes (the zero byte after them).
constexpr std::size_t BUFFER_SLACK = 10;

void pauseMs(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void error(const std::string& text) {
  prompts::inform(text, "Error");
}

// The file's length in bytes; 0 when it cannot be told.
std::size_t fileLength(const RegularFile& file) {
  std::uint64_t bytes = 0;
  std::string ignored;
  return file.size(bytes, ignored) ? static_cast<std::size_t>(bytes) : 0;
}

void refuseName(const FlashName& name) {
  if (name.verdict == FlashName::Verdict::TooLong) {
    prompts::inform("File name too long. Maximum is 32 characters:     \n\n  " + name.text,
                    "Name too long", prompts::Icon::Warning);
  } else if (name.verdict == FlashName::Verdict::NotSingleByte) {
    prompts::inform(
        "File name holds a character that the generator cannot take (only single-byte "
        "characters can be stored):     \n\n  " +
            name.text,
        "Name not allowed", prompts::Icon::Warning);
  } else {
    prompts::inform(
        "File name cannot be shown by the generator: it holds a control character, or begins "
        "or ends with a blank:     \n\n  " +
            visibleName(name.text),
        "Name not allowed", prompts::Icon::Warning);
  }
}

std::string nameRefusal(const FlashName& name) {
  return name.verdict == FlashName::Verdict::TooLong ? "its name is too long"
                                                     : "its name is not allowed";
}

// What went wrong in an acknowledged exchange, as the user reads it.
std::string programFailure(LinkResult result) {
  switch (result) {
    case LinkResult::Refused:
      return "the generator refused the program";
    case LinkResult::NoAttention:
      return "the generator does not respond";
    case LinkResult::WriteFailed:
      return "writing to the generator failed";
    default:
      return "no valid answer from the generator to the program";
  }
}

std::string storeFailure(LinkResult result) {
  switch (result) {
    case LinkResult::Refused:
      return "the generator refused to store it";
    case LinkResult::NoAttention:
      return "the generator does not respond";
    case LinkResult::WriteFailed:
      return "writing to the generator failed";
    default:
      return "no valid answer from the generator";
  }
}

// True when the prepared payload holds something besides blanks and line
// ends: a program the generator can be given.
bool holdsProgram(const PreparedProgram& prepared) {
  if (prepared.outcome != PreparedProgram::Outcome::Send) return false;
  const unsigned char* text = prepared.buffer.get() + PROGRAM_HEADER_ROOM;
  for (std::uint32_t i = 0; i + 1 < prepared.payloadLength; ++i) {
    if (!std::isspace(text[i])) return true;
  }
  return false;
}

// What became of one chosen file.
struct FileOutcome {
  enum class State { NotTried, Stored, Skipped, NotStored };
  std::string path;
  State state = State::NotTried;
  std::string detail;  // Stored: the flash name; otherwise why
};

class Copy {
 public:
  Copy(serDevice& device, MaintenanceWindow& window)
      : device_(device), window_(window), waiting_([&window] { window.keepAlive(); }) {}

  // From the stop sequence to the update, on the open device; the caller
  // closes it afterwards.
  CommandOutcome run(const std::string& programDir) {
    if (!succeeded(sendStopSequence(device_))) {
      error("Cannot write to device     ");
      return CommandOutcome::Failed;
    }
    prompts::FileRequest request;
    request.message = "Open program file";
    request.folder = programDir;
    request.wildcard = WILDCARD;
    request.mode = prompts::FileMode::Open;
    request.multiple = true;
    const prompts::FileChoice choice = prompts::current().chooseFiles(request);
    if (!choice.ok) {
      pauseMs(100);
      return CommandOutcome::Cancelled;
    }
    if (choice.paths.empty()) return CommandOutcome::Cancelled;

    std::string tooLarge;
    for (const std::string& path : choice.paths) {
      const std::string problem = copySizeProblem(path);
      if (!problem.empty()) tooLarge += problem + ".\n";
    }
    if (!tooLarge.empty()) {
      prompts::inform(tooLarge + "Nothing was copied.", "Error", prompts::Icon::Warning);
      return CommandOutcome::Failed;
    }

    window_.setMessageFont(MESSAGE_FONT_POINTS);
    window_.showPage(MESSAGE_PAGE);
    for (const std::string& path : choice.paths) {
      FileOutcome file;
      file.path = path;
      files_.push_back(file);
    }
    if (!copyFiles()) return CommandOutcome::Failed;
    updateAtTheEnd();
    return outcome_;
  }

 private:
  // The file loop. False when the first file's name ends the command without the
  // file-system update; true when the loop went through or stopped early.
  bool copyFiles() {
    for (std::size_t i = 0; i < files_.size(); ++i) {
      if (!copyFile(i)) return !firstNameRefused_;
    }
    return true;
  }

  // One file; false when the loop ends with it.
  bool copyFile(std::size_t i) {
    FileOutcome& file = files_[i];
    const std::string& path = file.path;
    const std::string bareName = bareFileName(path);
    const FlashName name = flashNameOf(bareName);
    if (name.verdict != FlashName::Verdict::Ok) {
      refuseName(name);
      firstNameRefused_ = i == 0;
      return notStored(file, nameRefusal(name), CommandOutcome::Failed);
    }
    // A regular file only: a folder, a device or a pipe is not opened at all
    // (opening a pipe or a device could block or act on it).
    RegularFile handle;
    std::string ignored;
    if (!handle.open(path, ignored)) {
      prompts::inform("Cannot open " + bareName, "Error", prompts::Icon::Error);
      return notStored(file, "it cannot be opened", CommandOutcome::Failed);
    }
    const std::size_t length = fileLength(handle);
    if (length == 0) {
      handle.close();
      skip(file, SKIPPING, "empty");
      return true;
    }
    // Grown since the check before the loop: still never read whole.
    if (length > MAX_PROGRAM_BYTES) {
      return notStored(file,
                       "it is too large (" + std::to_string(length) + " bytes; at most " +
                           std::to_string(MAX_PROGRAM_BYTES) + ")",
                       CommandOutcome::Failed);
    }
    const std::string copying = CAUTION + ("Copying file " + std::to_string(i) + "/" +
                                           std::to_string(files_.size()) + " :" + path);
    window_.setMessageText(copying);
    window_.showPage(MESSAGE_PAGE);
    window_.repaintNow();

    std::unique_ptr<char[]> buffer(new (std::nothrow) char[length + BUFFER_SLACK]);
    if (!buffer) {
      return notStored(file, "not enough memory for its " + std::to_string(length) + " bytes",
                       CommandOutcome::Failed);
    }
    std::size_t got = 0;
    // False when a read fails: part of a file must not be stored as if it
    // were the whole.
    const bool read = handle.read(buffer.get(), length, got, ignored);
    handle.close();
    if (!read) {
      prompts::inform("Cannot open " + bareName, "Error", prompts::Icon::Error);
      return notStored(file, "it cannot be read", CommandOutcome::Failed);
    }
    buffer[got] = '\0';
    PreparedProgram prepared = prepareProgramText(buffer.get(), got);
    if (prepared.outcome == PreparedProgram::Outcome::Failed) {
      // prepareProgramText has told why.
      pauseMs(100);
      return notStored(file, "it could not be prepared", CommandOutcome::Failed);
    }
    if (!holdsProgram(prepared)) {
      // Nothing to send: a store-name record now would file the program
      // the generator received last under this file's name.
      const bool comments = std::memchr(buffer.get(), '#', got) != nullptr;
      skip(file, comments ? SKIPPING_COMMENTS : SKIPPING_BLANK,
           comments ? "only comments" : "only blanks");
      return true;
    }
    buffer.reset();
    // The block goes out in pieces: the bar moves and the window stays
    // painted (a close request is held until the copy ends).
    window_.setMessageText(copying + "\n" + std::to_string(prepared.payloadLength - 1) +
                           " bytes of program");
    const LinkResult sent = sendProgramBlock(device_, prepared.buffer.get(), prepared.payloadLength,
                                             [this](std::size_t done, std::size_t total) {
                                               window_.showProgress(done, total);
                                               window_.keepAlive();
                                             });
    window_.showProgress(0, 0);
    prepared.buffer.reset();
    if (sent != LinkResult::Ok) {
      error(sent == LinkResult::WriteFailed
                ? std::string("Error writing USB      ")
                : "Could not copy " + bareName + ":\n" + programFailure(sent) + "     ");
      pauseMs(100);
      return notStored(file, programFailure(sent), outcomeOfLinkResult(sent));
    }
    const LinkResult stored = storeFlashName(device_, name.bytes.c_str(), waiting_);
    if (stored != LinkResult::Ok) {
      error("Could not write to flash     \n" + bareName + ": " + storeFailure(stored));
      pauseMs(100);
      return notStored(file, storeFailure(stored), outcomeOfLinkResult(stored));
    }
    file.state = FileOutcome::State::Stored;
    file.detail = name.text;
    return true;
  }

  // A skipped file: its line in the skip list on the "Error messages" page.
  void skip(FileOutcome& file, const char* line, const char* why) {
    file.state = FileOutcome::State::Skipped;
    file.detail = why;
    skipList_ += line + file.path + "\n";
    window_.setErrorText(skipList_);
    window_.setMessageText(CAUTION + (line + file.path));
    window_.repaintNow();
  }

  // Always false: the loop ends with this file.
  bool notStored(FileOutcome& file, const std::string& why, CommandOutcome outcome) {
    file.state = FileOutcome::State::NotStored;
    file.detail = why;
    if (outcome_ == CommandOutcome::Done) outcome_ = outcome;
    return false;
  }

  // The files in state, one indented line each, under heading; empty when none.
  std::string listOf(FileOutcome::State state, const std::string& heading) const {
    std::string list;
    for (const FileOutcome& file : files_) {
      if (file.state != state) continue;
      list += "\n  " + file.path;
      if (state == FileOutcome::State::Stored) {
        list += " as " + visibleName(file.detail);
      } else if (state != FileOutcome::State::NotTried) {
        list += ": " + file.detail;
      }
    }
    return list.empty() ? list : "\n\n" + heading + list;
  }

  bool allStored() const {
    for (const FileOutcome& file : files_) {
      if (file.state != FileOutcome::State::Stored && file.state != FileOutcome::State::Skipped)
        return false;
    }
    return true;
  }

  // One update whether all files went through or the loop stopped;
  // the closing message tells which files were stored and which were not.
  void updateAtTheEnd() {
    window_.setMessageText(CAUTION + std::string("Updating file system..."));
    window_.repaintNow();
    const LinkResult updated = updateFileSystem(device_, waiting_);
    const std::string notStored = listOf(FileOutcome::State::NotStored, "Not stored:") +
                                  listOf(FileOutcome::State::NotTried, "Not tried:") +
                                  listOf(FileOutcome::State::Skipped, "Skipped:");
    if (updated != LinkResult::Ok) {
      if (outcome_ == CommandOutcome::Done) outcome_ = outcomeOfLinkResult(updated);
      error("Could not update file system     " +
            listOf(FileOutcome::State::Stored,
                   "Sent, but the generator may not keep them without the update:") +
            notStored);
    } else if (allStored()) {
      window_.setMessageText("\nDone copying files");
      window_.showPage(MESSAGE_PAGE);
      window_.repaintNow();
      prompts::inform("Done copying file(s)          " + notStored, " Done ");
    } else {
      window_.setMessageText("\nNot every file was copied");
      window_.showPage(MESSAGE_PAGE);
      window_.repaintNow();
      error("Not every file was copied.     " + listOf(FileOutcome::State::Stored, "Stored:") +
            notStored + "\n\nThe file system was brought up to date.");
    }
    pauseMs(100);
  }

  serDevice& device_;
  MaintenanceWindow& window_;
  const WaitingHook waiting_;
  std::vector<FileOutcome> files_;
  std::string skipList_;
  bool firstNameRefused_ = false;
  CommandOutcome outcome_ = CommandOutcome::Done;
};

}  // namespace

CommandOutcome copyToRire(serDevice& device, MaintenanceWindow& window,
                          const std::string& programDir) {
  if (!prompts::confirm(CONFIRMATION, "Attention", prompts::Icon::Warning))
    return CommandOutcome::Cancelled;
  openPort(device);
  if (device.isOpen == 0) {
    error(openFailureText(device, "Cannot open device     "));
    return CommandOutcome::NoDevice;
  }
  const CommandOutcome outcome = Copy(device, window).run(programDir);
  closePort(device);
  return outcome;
}

std::string copySizeProblem(const std::string& path) {
  const FileFacts facts = fileFacts(path);
  if (facts.kind != FileKind::Regular) return {};
  const std::uint64_t bytes = facts.size;
  if (bytes <= MAX_PROGRAM_BYTES) return {};
  return bareFileName(path) + " is too large to copy: " + std::to_string(bytes) +
         " bytes, and at most " + std::to_string(MAX_PROGRAM_BYTES) + " (" +
         std::to_string(MAX_PROGRAM_BYTES >> 20) + " MB) can be copied";
}
