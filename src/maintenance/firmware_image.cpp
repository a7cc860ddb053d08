// The firmware image format and its preparation from the raw firmware.
#include "maintenance/firmware_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "common/app_paths.h"
#include "common/prompts.h"
#include "common/text_file.h"
#include "device/crc16.h"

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
  const auto low = static_cast<unsigned char>(image[0]);
  const auto high = static_cast<unsigned char>(image[1]);
  const auto stored = static_cast<std::uint16_t>(low | high << 8);
  return crc16(image.data() + 2, image.size() - 2) == stored;
}

bool readFileBytes(const std::string& path, std::string& bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return false;
  }
  std::string read;
  if (st.st_size > 0) read.reserve(static_cast<std::size_t>(st.st_size));
  char chunk[65536];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ::close(fd);
      return false;
    }
    if (got == 0) break;
    read.append(chunk, static_cast<std::size_t>(got));
  }
  ::close(fd);
  bytes.swap(read);
  return true;
}

PrepareResult writeFirmwareImage(const std::string& rawPath, const std::string& imagePath) {
  std::string raw;
  if (rawPath.empty() || !readFileBytes(rawPath, raw)) return PrepareResult::NoRawFile;
  std::string error;
  if (!writeFileBytes(imagePath, makeFirmwareImage(raw), error))
    return PrepareResult::ImageNotWritten;
  return PrepareResult::Done;
}

PrepareResult prepareFirmware(const std::string& appDir) {
  const std::string rawPath = findDataFile(RAW_FIRMWARE_FILE, appDir);
  const std::string folder = pathOnly(rawPath);
  const std::string imagePath = folder.empty() ? std::string("vorn.bin") : folder + "/vorn.bin";
  const PrepareResult result = writeFirmwareImage(rawPath, imagePath);
  switch (result) {
    case PrepareResult::NoRawFile:
      prompts::inform("Cannot open vorn.b\nMake sure the file exists", "Error",
                      prompts::Icon::Error);
      break;
    case PrepareResult::ImageNotWritten:
      prompts::inform("Cannot open outfile vorn.bin     ", "Error", prompts::Icon::Error);
      break;
    case PrepareResult::Done:
      break;
  }
  return result;
}
