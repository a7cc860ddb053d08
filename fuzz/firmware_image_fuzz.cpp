// Firmware files: the image made from a raw file, the check of an image
// before it is sent, and the firmware frame header. An image made here
// passes the check; any single changed bit of it fails it; any file passes
// exactly when its first two bytes (least significant first) are the
// CRC-16/XMODEM of the rest.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz/fuzz_check.h"
#include "maintenance/firmware_image.h"
#include "maintenance/firmware_upgrade.h"

namespace {

// CRC-16/XMODEM bit by bit: polynomial 0x1021, initial 0, no reflection.
std::uint16_t crcBitwise(const std::string& bytes, std::size_t from) {
  std::uint16_t crc = 0;
  for (std::size_t i = from; i < bytes.size(); ++i) {
    crc = static_cast<std::uint16_t>(crc ^ static_cast<unsigned char>(bytes[i]) << 8);
    for (int bit = 0; bit < 8; ++bit)
      crc = static_cast<std::uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  return crc;
}

std::uint32_t littleEndian(const unsigned char* bytes) {
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);

  // The input as an image file found beside the application.
  const bool valid = size >= 2 && crcBitwise(input, 2) == (data[0] | data[1] << 8);
  FUZZ_CHECK(firmwareImageValid(input) == valid);

  // The input as the raw firmware.
  const std::string image = makeFirmwareImage(input);
  FUZZ_CHECK(image.size() == size + 2 && image.compare(2, std::string::npos, input) == 0);
  const std::uint16_t crc = crcBitwise(input, 0);
  FUZZ_CHECK(static_cast<unsigned char>(image[0]) == (crc & 0xFF));
  FUZZ_CHECK(static_cast<unsigned char>(image[1]) == crc >> 8);
  FUZZ_CHECK(firmwareImageValid(image));
  // A damaged image is refused: one bit changed anywhere (the place from the
  // input itself).
  std::string damaged = image;
  const std::size_t bit = (size * 2654435761u + (size ? data[size - 1] : 0)) % (damaged.size() * 8);
  damaged[bit / 8] = static_cast<char>(damaged[bit / 8] ^ (1 << (bit % 8)));
  FUZZ_CHECK(!firmwareImageValid(damaged));

  // The firmware frame of the image's body: 0x55, length and CRC as 32 bits,
  // least significant byte first, in front of the body.
  const std::string body = image.substr(2);
  std::unique_ptr<unsigned char[]> frame(new unsigned char[FIRMWARE_HEADER_SIZE + body.size()]);
  std::memcpy(frame.get() + FIRMWARE_HEADER_SIZE, body.data(), body.size());
  putFirmwareHeader(frame.get(), static_cast<std::uint32_t>(body.size()));
  FUZZ_CHECK(frame[0] == FIRMWARE_COMMAND);
  FUZZ_CHECK(littleEndian(frame.get() + 1) == body.size());
  FUZZ_CHECK(littleEndian(frame.get() + 5) == crc);
  FUZZ_CHECK(std::memcmp(frame.get() + FIRMWARE_HEADER_SIZE, body.data(), body.size()) == 0);
  return 0;
}
