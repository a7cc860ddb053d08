// The firmware image format, the firmware folder and the image's preparation
// from the raw firmware.
#include "maintenance/firmware_image.h"

#include <filesystem>
#include <new>

#include "common/app_paths.h"
#include "common/file_system.h"
#include "common/prompts.h"
#include "common/text_file.h"
#include "device/crc16.h"

namespace {

// Gives the reason alone, without a path; callers put the file's name in front.
std::string tooLargeText(std::uint64_t size, std::uint64_t maxSize) {
  return "too large for a firmware image (" + std::to_string(size) + " bytes; at most " +
         std::to_string(maxSize) + ")";
}

}  // namespace

std::string absolutePath(const std::string& path) {
  if (path.empty()) return path;
  // With an error code the call reports a failed lookup here instead of throwing, and the path is
  // then returned as given.
  std::error_code failed;
  const std::filesystem::path full = std::filesystem::absolute(path, failed);
  return failed ? path : full.string();
}

std::string FirmwareFolder::rawFile() const {
  // Without this test an empty folder would yield "/vorn.b", a file in the root directory.
  return path.empty() ? std::string() : path + "/" + RAW_FIRMWARE_NAME;
}

std::string FirmwareFolder::imageFile() const {
  return path.empty() ? std::string() : path + "/" + FIRMWARE_IMAGE_NAME;
}

FirmwareFolder findFirmwareFolder(const std::string& appDir) {
  FirmwareFolder folder;
  for (const std::string& candidate : dataFileCandidates("firmware", appDir)) {
    const std::string full = absolutePath(candidate);
    // Recorded before the test, so that when nothing matches the list names every folder tried, as
    // notFoundText needs.
    folder.searched.push_back(full);
    // Either file is enough and the first match ends the search, so a folder with just one of them
    // wins over a later one holding both.
    if (isRegularFile(full + "/" + RAW_FIRMWARE_NAME) ||
        isRegularFile(full + "/" + FIRMWARE_IMAGE_NAME)) {
      folder.path = full;
      break;
    }
  }
  return folder;
}

std::string notFoundText(const std::string& name, const std::vector<std::string>& searched) {
  std::string text = "Looked for " + name + " in:";
  for (const std::string& folder : searched) text += "\n  " + folder;
  return text;
}

// Looks at the size without opening the file. It may change afterwards, so openFirmwareFile tests
// the limit again.
std::string firmwareSizeProblem(const std::string& path, std::uint64_t maxSize) {
  const FileFacts facts = fileFacts(path);
  if (facts.kind != FileKind::Regular) return {};
  return facts.size > maxSize ? tooLargeText(facts.size, maxSize) : std::string();
}

bool openFirmwareFile(const std::string& path, std::uint64_t maxSize, RegularFile& file,
                      std::uint64_t& size, std::string& error) {
  size = 0;
  // Not blocking: opening a named pipe for reading would wait for a writer.
  if (!file.open(path, error) || !file.size(size, error)) {
    // The size query can fail after a successful open, so both failures close the file here.
    file.close();
    return false;
  }
  // Told before any buffer is asked for: a sparse file can claim any size.
  if (size > maxSize) {
    error = tooLargeText(size, maxSize);
    file.close();
    return false;
  }
  // On success the file stays open for the caller to read and close.
  return true;
}

bool readFirmwareBytes(RegularFile& file, unsigned char* bytes, std::size_t size, std::size_t& got,
                       std::string& error) {
  return file.read(reinterpret_cast<char*>(bytes), size, got, error);
}

// The in-memory counterpart of writeFirmwareImage; both must keep the same layout. A checksum of
// 0x1234 is stored as 34 12.
std::string makeFirmwareImage(const std::string& raw) {
  const std::uint16_t crc = crc16(raw.data(), raw.size());
  std::string image;
  image.reserve(raw.size() + 2);
  image += static_cast<char>(crc & 0xFF);
  image += static_cast<char>(crc >> 8);
  image += raw;
  return image;
}

bool firmwareImageValid(const std::string& image) {
  if (image.size() < 2) return false;
  // Goes through unsigned char because plain char may be signed: a byte of 0x80 or more would
  // become negative and spoil the combined value.
  const auto low = static_cast<unsigned char>(image[0]);
  const auto high = static_cast<unsigned char>(image[1]);
  const auto stored = static_cast<std::uint16_t>(low | high << 8);
  return crc16(image.data() + 2, image.size() - 2) == stored;
}

PrepareOutcome writeFirmwareImage(const std::string& rawPath, const std::string& imagePath) {
  PrepareOutcome outcome;
  outcome.rawPath = rawPath;
  outcome.imagePath = imagePath;
  std::uint64_t size = 0;
  RegularFile file;
  // result still has its initial NoRawFile, so this and the other early returns up to the read
  // report the raw file as the cause.
  if (!openFirmwareFile(rawPath, MAX_FIRMWARE_BODY, file, size, outcome.error)) return outcome;
  // The image is built in place: two bytes of checksum, then the raw bytes.
  std::string image;
  try {
    // The cast loses nothing, as the open has already limited size to MAX_FIRMWARE_BODY.
    image.resize(static_cast<std::size_t>(size) + 2);
  } catch (const std::bad_alloc&) {
    outcome.error = "not enough memory for its " + std::to_string(size) + " bytes";
    return outcome;
  }
  std::size_t got = 0;
  // Reading straight to offset 2 avoids a second copy of the firmware. For an empty file &image[2]
  // is the string's terminator, which may be addressed, and zero bytes are asked for.
  const bool read = readFirmwareBytes(file, reinterpret_cast<unsigned char*>(&image[2]),
                                      static_cast<std::size_t>(size), got, outcome.error);
  file.close();
  if (!read) return outcome;
  // A file that shrank while it was read gives the image of what was read.
  image.resize(got + 2);
  // Covers got bytes, not the size measured earlier: if 1000 were announced and 990 came, the
  // image has 992 bytes and the checksum covers 990.
  const std::uint16_t crc = crc16(image.data() + 2, got);
  image[0] = static_cast<char>(crc & 0xFF);
  image[1] = static_cast<char>(crc >> 8);
  if (!writeFileBytes(imagePath, image, outcome.error)) {
    outcome.result = PrepareResult::ImageNotWritten;
    return outcome;
  }
  // prepareFirmware takes a non-empty error as a failure, so none may remain on success.
  outcome.error.clear();
  outcome.result = PrepareResult::Done;
  outcome.imageSize = image.size();
  return outcome;
}

PrepareOutcome prepareFirmware(const std::string& appDir) {
  const FirmwareFolder folder = findFirmwareFolder(appDir);
  PrepareOutcome outcome;
  if (folder.path.empty()) {
    // result and both paths keep their defaults, so the switch below reports a missing raw file.
    outcome.error = notFoundText(RAW_FIRMWARE_FILE, folder.searched);
  } else {
    outcome = writeFirmwareImage(folder.rawFile(), folder.imageFile());
    if (!outcome.error.empty()) {
      // Puts the path of the file at fault in front of the reason, chosen by result: the raw file
      // when it could not be read, otherwise the image.
      outcome.error =
          (outcome.result == PrepareResult::NoRawFile ? outcome.rawPath : outcome.imagePath) +
          ": " + outcome.error;
    }
  }
  switch (outcome.result) {
    case PrepareResult::NoRawFile:
      prompts::inform("Cannot open vorn.b\nMake sure the file exists\n" + outcome.error, "Error",
                      prompts::Icon::Error);
      break;
    case PrepareResult::ImageNotWritten:
      prompts::inform("Cannot open outfile vorn.bin     \n" + outcome.error, "Error",
                      prompts::Icon::Error);
      break;
    case PrepareResult::Done:
      break;
  }
  return outcome;
}

// Meaningful only for a Done outcome, since imageSize stays 0 in the others.
std::string madeText(const PrepareOutcome& outcome) {
  return "Firmware image " + outcome.imagePath + " made (" + std::to_string(outcome.imageSize) +
         " bytes)";
}
