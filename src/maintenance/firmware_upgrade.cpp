// Upgrade Firmware: confirmations, the image check, the firmware frame and the
// judgement of the generator's reply.
#include "maintenance/firmware_upgrade.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <new>
#include <thread>

#include "common/prompts.h"
#include "device/crc16.h"
#include "device/exchange.h"
#include "maintenance/firmware_image.h"
#include "maintenance/flash_name.h"

namespace {

constexpr int REPLY_READS = 40;
// One byte on the line: ten bits (start, eight data, stop) at 230400 bit/s.
constexpr auto LINE_BYTE_TIME = std::chrono::nanoseconds(1000000000LL * 10 / 230400);

const char* const FIRST_CAUTION =
    "Caution, this will upgrade the firmware on your generator     \n"
    "Do this only after you have downloaded and installed a new Vorn firware version from our "
    "web site.      \n\n\n"
    "!!!! FIRST TURN OFF RF GENERATING DEVICES AND DISCONNECT ALL EQUIPMENT FROM THE GENERATOR "
    "!!!!      \n"
    "ONLY THE PC SHOULD BE CONNECTED TO THE GENERATOR WHILE DOING THIS.\n\n\n"
    "Are you sure you want to upgrade the firmware?";

const char* const SECOND_CAUTION =
    "Caution! \n\n"
    "If you are upgrading from a firmware version prior to 1.0.10,       \n"
    "this firmware upgrade will delete all program files you have     \n"
    "previously copied to the generator.     \n\n"
    "There are two parts to this upgrade:\n\n"
    "1) Copying the firmware file to the generator\n"
    "2) The next time the generator is turned on, it will upgrade the file system\n"
    "   to support long file names. This step takes 10-20 seconds      \n\n"
    "!!! DO NOT INTERRUPT ANY OF THOSE STEPS !!!    \n\n\n"
    "Are you sure you want to upgrade the firmware?    \n";

const char* const PART_TWO =
    "Firmware upgrade, part#2:     \n\n"
    "!!!!!! CAUTION: TO COMPLETE THE UPGRADE YOU NEED TO REBOOT THE GENERATOR     \n"
    "AND WAIT UNTIL ALL MESSAGES ON THE LCD DISPLAY ARE DONE AND A READY MESSAGE IS DISPLAYED "
    "ON THE LCD. IT CAN TAKE UP TO 20 SECONDS FOR THIS PART OF THE UPGRADE TO COMPLETE    \n\n"
    "FOR Drin USERS, WAIT AT LEAST 30 SECONDS FOR THIS PART TO COMPLETE BEFORE USING THE "
    "GENERATOR     ";

// What the promised time is made of: the frame's time on the line, then the
// 20 to 30 seconds the generator writes its flash before it answers.
constexpr long long FLASH_WRITE_MIN_SECONDS = 20;
constexpr long long FLASH_WRITE_MAX_SECONDS = 30;

// Whole seconds (the nearest) that bytes take on the line.
long long sendingSeconds(std::size_t bytes) {
  const auto byteNs = static_cast<long long>(LINE_BYTE_TIME.count());
  return (static_cast<long long>(bytes) * byteNs + 500000000LL) / 1000000000LL;
}

void error(const std::string& text) {
  prompts::inform(text, "Error", prompts::Icon::Error);
}

// The label's end state after the image was read, with page in front.
void clearLabel(MaintenanceWindow& window) {
  window.setMessageText(" ");
  window.repaintNow();
}

// The image file, read whole into a buffer at offset 7, so that its body
// starts at offset 9, behind room for the frame header.
struct ImageBuffer {
  std::unique_ptr<unsigned char[]> bytes;
  std::size_t fileSize = 0;
};

// Reads the image at path into image; false with the reason in error. A
// named pipe or a device node is refused without blocking, and a file whose
// body the frame cannot announce is refused before any buffer is asked for.
bool readImage(const std::string& path, ImageBuffer& image, std::string& error) {
  std::uint64_t size = 0;
  RegularFile file;
  if (!openFirmwareFile(path, MAX_FIRMWARE_IMAGE, file, size, error)) return false;
  constexpr std::size_t at = FIRMWARE_HEADER_SIZE - 2;
  image.bytes.reset(new (std::nothrow) unsigned char[size + FIRMWARE_HEADER_SIZE]);
  if (!image.bytes) {
    error = "not enough memory for its " + std::to_string(size) + " bytes";
    return false;
  }
  std::size_t done = 0;
  const bool read = readFirmwareBytes(file, image.bytes.get() + at, size, done, error);
  file.close();
  // A file that shrank while it was read holds what was read.
  image.fileSize = done;
  return read;
}

// Writes the frame in pieces, moving the progress bar after each. Stops at a
// failed piece: the rest would not get through either, and the missing reply
// tells the user.
void sendFrame(serDevice& device, MaintenanceWindow& window, const unsigned char* frame,
               std::size_t size, const FirmwareUpgradeTiming& timing) {
  const std::size_t piece = std::max<std::size_t>(1, timing.pieceBytes);
  window.showProgress(0, size);
  window.keepAlive();
  const auto lineStart = std::chrono::steady_clock::now();
  for (std::size_t sent = 0; sent < size;) {
    const std::size_t count = std::min(piece, size - sent);
    // Until the line has carried all but aheadBytes of what follows this piece.
    if (sent + count > timing.aheadBytes) {
      const auto carried = static_cast<long long>(sent + count - timing.aheadBytes);
      std::this_thread::sleep_until(lineStart + LINE_BYTE_TIME * carried);
    }
    if (!succeeded(writeBytes(device, frame + sent, count))) break;
    sent += count;
    window.showProgress(sent, size);
    window.keepAlive();
  }
}

// The reply: up to 40 reads of replyReadMs each, as waitAck makes them, cut
// into slices with the window kept painted between them. The byte is not
// cleared first; the result of the last read tells whether one came.
LinkResult waitReply(serDevice& device, MaintenanceWindow& window, unsigned char& byte,
                     const FirmwareUpgradeTiming& timing) {
  const int slice = std::max(1, std::min(timing.replySliceMs, timing.replyReadMs));
  const int slices = REPLY_READS * std::max(1, timing.replyReadMs / slice);
  const int kept = device.readTimeoutMs;
  device.readTimeoutMs = slice;
  LinkResult result = LinkResult::NoReply;
  for (int i = 0; i < slices; ++i) {
    result = readBytes(device, &byte, 1);
    // An unplugged adapter gives no reply however long one waits.
    if (succeeded(result) || device.lineGone != 0) break;
    window.keepAlive();
  }
  device.readTimeoutMs = kept;
  return result;
}

}  // namespace

void putFirmwareHeader(unsigned char* frame, std::uint32_t n) {
  frame[0] = FIRMWARE_COMMAND;
  putLittleEndian32(frame + 1, n);
  putLittleEndian32(frame + 5, crc16(frame + FIRMWARE_HEADER_SIZE, n));
}

CommandOutcome upgradeFirmware(serDevice& device, MaintenanceWindow& window,
                               const std::string& imagePath, const FirmwareUpgradeTiming& timing,
                               const std::vector<std::string>& searched) {
  window.setMessageText("");
  window.showPage(MESSAGE_PAGE);
  window.repaintNow();

  // The image is named as it was given (the default one is vorn.bin), and
  // by its full path.
  const std::string name =
      imagePath.empty() ? std::string(FIRMWARE_IMAGE_NAME) : bareFileName(imagePath);
  const std::string fullPath = absolutePath(imagePath);
  // An image larger than any generator's firmware cannot be right: refused
  // before the generator is woken or the user asked, and before a byte of it
  // is read.
  if (!imagePath.empty()) {
    const std::string tooLarge = firmwareSizeProblem(imagePath, MAX_FIRMWARE_IMAGE);
    if (!tooLarge.empty()) {
      error("Cannot send " + name + "     \n" + fullPath + ": " + tooLarge);
      return CommandOutcome::Failed;
    }
  }

  openPort(device);
  if (device.isOpen == 0) {
    error(openFailureText(device, "Cannot open device     "));
    return CommandOutcome::NoDevice;
  }
  if (!prompts::confirm(FIRST_CAUTION, "Caution", prompts::Icon::Warning) ||
      !prompts::confirm(SECOND_CAUTION, "Caution", prompts::Icon::Warning)) {
    closePort(device);
    return CommandOutcome::Cancelled;
  }
  sendStopSequence(device);

  ImageBuffer image;
  std::string why;
  if (imagePath.empty() || !readImage(imagePath, image, why)) {
    error(
        "Cannot open " + name + "     \nMake sure the file exists     \n" +
        (imagePath.empty() ? notFoundText(FIRMWARE_IMAGE_FILE, searched) : fullPath + ": " + why));
    closePort(device);
    return CommandOutcome::Failed;
  }
  unsigned char* frame = image.bytes.get();
  // Shorter than its checksum: nothing to check, so nothing to send.
  const bool holdsChecksum = image.fileSize >= 2;
  const std::size_t n = holdsChecksum ? image.fileSize - 2 : 0;
  const auto stored = static_cast<std::uint16_t>(
      holdsChecksum ? frame[FIRMWARE_HEADER_SIZE - 2] | frame[FIRMWARE_HEADER_SIZE - 1] << 8 : 0);

  char progress[300];
  const long long sending = sendingSeconds(FIRMWARE_HEADER_SIZE + n);
  std::snprintf(progress, sizeof progress,
                "\nUpgrading firmware (%zu bytes).  \nThis will take from %lld-%lld seconds...\n\n"
                "CAUTION!\n-DO NOT DISCONNECT USB CABLE and\n-DO NOT TURN OFF POWER to the "
                "generator until I tell you to.",
                n, sending + FLASH_WRITE_MIN_SECONDS, sending + FLASH_WRITE_MAX_SECONDS);
  window.setMessageText(progress + ("\n\nImage: " + fullPath));
  window.showPage(MESSAGE_PAGE);
  window.repaintNow();

  // The frame's length field holds 32 bits; a longer body cannot be sent.
  const bool fits = n <= 0xFFFFFFFFu;
  if (!holdsChecksum || !fits || crc16(frame + FIRMWARE_HEADER_SIZE, n) != stored) {
    error("File " + name + " is corrupted     \nPlease download it from:     \n" +
          FIRMWARE_DOWNLOAD_ADDRESS + "\n\nImage: " + fullPath);
    closePort(device);
    image.bytes.reset();
    clearLabel(window);
    window.showPage(OUTPUT_PAGE);
    return CommandOutcome::Failed;
  }
  // Overwrites the stored checksum (offsets 7 and 8) with the CRC's zero high bytes.
  putFirmwareHeader(frame, static_cast<std::uint32_t>(n));

  if (!succeeded(getAttention(device))) {
    closePort(device);
    error("Device does not respond     ");
    image.bytes.reset();
    clearLabel(window);
    window.showPage(OUTPUT_PAGE);
    return CommandOutcome::NoAnswer;
  }
  sendFrame(device, window, frame, FIRMWARE_HEADER_SIZE + n, timing);
  unsigned char& reply = frame[0];
  const LinkResult result = waitReply(device, window, reply, timing);
  closePort(device);

  // The bar and the label stay while the user reads the outcome.
  CommandOutcome outcome = CommandOutcome::Failed;
  if (!succeeded(result)) {
    error("Error occured\nInvalid response 2 from device   ");
    outcome = CommandOutcome::NoAnswer;
  } else if (reply == ACK_BYTE) {
    prompts::inform(PART_TWO, "First Part Done");
    outcome = CommandOutcome::Done;
  } else if (reply == REFUSE_BYTE) {
    prompts::inform("Error occured    \nLook for message on device     ", "Error");
    outcome = CommandOutcome::Refused;
  } else {
    error("Error occured\nInvalid response from device  ");
  }
  window.showProgress(0, 0);
  clearLabel(window);
  image.bytes.reset();
  return outcome;
}
