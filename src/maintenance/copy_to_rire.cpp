// Copy To RIre, step by step: confirmation, stop sequence, file choice, per
// file its checks, program block and store-name record, and the file-system
// update at the end of every copy that got past the first file's name.
#include "maintenance/copy_to_rire.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "common/prompts.h"
#include "device/exchange.h"
#include "maintenance/flash_name.h"
#include "maintenance/flash_store.h"
#include "run/run_program.h"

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
const char* const WILDCARD =
    "Program Files(*.frq)|*.frq|Text Files(*.txt)|*.txt|All files(*.*)|*.*";
constexpr unsigned char STOP_BYTE = 0x02;
constexpr std::size_t STOP_LENGTH = 10;
constexpr int MESSAGE_FONT_POINTS = 10;
// Room the file buffer has beyond the file's bytes (the zero byte after them).
constexpr std::size_t BUFFER_SLACK = 10;

void pauseMs(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void error(const std::string& text) {
  prompts::inform(text, "Error");
}

// A chosen file's descriptor, closed when it goes.
class FileHandle {
 public:
  explicit FileHandle(int fd) : fd_(fd) {}
  ~FileHandle() { close(); }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  int fd() const { return fd_; }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// Opens a chosen file for reading: a regular file only. A folder, a device or
// a pipe is not opened at all (opening a pipe or a device could block or act
// on it); -1 then, as for a file that cannot be opened.
int openRegularFile(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  // Not blocking, in case the name has been given to a pipe since.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return -1;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The file's length in bytes; 0 when it cannot be told.
std::size_t fileLength(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || info.st_size <= 0) return 0;
  return static_cast<std::size_t>(info.st_size);
}

// Reads up to length bytes (fewer when the file ends sooner) into buffer and
// sets got. False when a read fails: part of a file must not be stored as if
// it were the whole.
bool readFile(int fd, char* buffer, std::size_t length, std::size_t& got) {
  got = 0;
  while (got < length) {
    const ssize_t count = ::read(fd, buffer + got, length - got);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return false;
    if (count == 0) break;
    got += static_cast<std::size_t>(count);
  }
  return true;
}

void refuseName(const FlashName& name) {
  if (name.verdict == FlashName::Verdict::TooLong) {
    prompts::inform("File name too long. Maximum is 32 characters:     \n\n  " + name.text,
                    "Name too long", prompts::Icon::Warning);
  } else {
    prompts::inform(
        "File name holds a character that the generator cannot take (only single-byte "
        "characters can be stored):     \n\n  " +
            name.text,
        "Name not allowed", prompts::Icon::Warning);
  }
}

class Copy {
 public:
  Copy(serDevice& device, MaintenanceWindow& window)
      : device_(device), window_(window), waiting_([&window] { window.keepAlive(); }) {}

  // Steps 4 to 9 on the open device; the caller closes it afterwards.
  CommandOutcome run(const std::string& programDir) {
    const std::vector<unsigned char> stop(STOP_LENGTH, STOP_BYTE);
    if (writeBytes(device_, stop.data(), stop.size()) != 0) {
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

    window_.setMessageFont(MESSAGE_FONT_POINTS);
    window_.showPage(MESSAGE_PAGE);
    if (!copyFiles(choice.paths)) return CommandOutcome::Failed;
    updateAtTheEnd();
    return outcome_;
  }

 private:
  // Step 8. False when the first file's name ends the command without the
  // file-system update; true when the loop went through or stopped early.
  bool copyFiles(const std::vector<std::string>& paths) {
    std::string skipList;
    for (std::size_t i = 0; i < paths.size(); ++i) {
      const std::string& path = paths[i];
      const std::string bareName = bareFileName(path);
      const FlashName name = flashNameOf(bareName);
      if (name.verdict != FlashName::Verdict::Ok) {
        refuseName(name);
        failed(CommandOutcome::Failed);
        return i != 0;
      }
      FileHandle file(openRegularFile(path));
      if (file.fd() < 0) {
        prompts::inform("Cannot open " + bareName, "Error", prompts::Icon::Error);
        failed(CommandOutcome::Failed);
        return true;
      }
      const std::size_t length = fileLength(file.fd());
      if (length == 0) {
        file.close();
        skipList += SKIPPING + path + "\n";
        window_.setErrorText(skipList);
        window_.setMessageText(CAUTION + (SKIPPING + path));
        window_.repaintNow();
        continue;
      }
      window_.setMessageText(CAUTION + ("Copying file " + std::to_string(i) + "/" +
                                        std::to_string(paths.size()) + " :" + path));
      window_.showPage(MESSAGE_PAGE);
      window_.repaintNow();

      std::unique_ptr<char[]> buffer;
      if (length <= SIZE_MAX - BUFFER_SLACK)
        buffer.reset(new (std::nothrow) char[length + BUFFER_SLACK]);
      if (!buffer) {
        failed(CommandOutcome::Failed);
        return true;
      }
      std::size_t got = 0;
      const bool read = readFile(file.fd(), buffer.get(), length, got);
      file.close();
      if (!read) {
        prompts::inform("Cannot open " + bareName, "Error", prompts::Icon::Error);
        failed(CommandOutcome::Failed);
        return true;
      }
      buffer[got] = '\0';
      int sent = LINK_OK;
      if (sendProgramText(device_, buffer.get(), got, &sent) == 0) {
        failed(sent == LINK_OK ? CommandOutcome::Failed : outcomeOfLinkResult(sent));
        pauseMs(100);
        return true;
      }
      buffer.reset();
      const int stored = storeFlashName(device_, name.bytes.c_str(), waiting_);
      if (stored != LINK_OK) {
        failed(outcomeOfLinkResult(stored));
        error("Could not write to flash     ");
        pauseMs(100);
        return true;
      }
    }
    return true;
  }

  // Step 9: one update whether all files went through or the loop stopped.
  void updateAtTheEnd() {
    window_.setMessageText(CAUTION + std::string("Updating file system..."));
    window_.repaintNow();
    const int updated = updateFileSystem(device_, waiting_);
    if (updated == LINK_OK) {
      window_.setMessageText("\nDone copying files");
      window_.showPage(MESSAGE_PAGE);
      window_.repaintNow();
      prompts::inform("Done copying file(s)          ", " Done ");
    } else {
      failed(outcomeOfLinkResult(updated));
      error("Could not update file system     ");
    }
    pauseMs(100);
  }

  // Keeps the first failure: it says best what went wrong.
  void failed(CommandOutcome outcome) {
    if (outcome_ == CommandOutcome::Done) outcome_ = outcome;
  }

  serDevice& device_;
  MaintenanceWindow& window_;
  const WaitingHook waiting_;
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
