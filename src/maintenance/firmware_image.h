// The firmware image: the raw firmware with the CRC-16/XMODEM of its bytes in
// front (two bytes, least significant first), so that a damaged image is
// refused before it reaches the generator; where the firmware files are
// found; and Prepare Firmware, which makes the image from the raw file.
// No toolkit code here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/file_system.h"

constexpr const char* RAW_FIRMWARE_FILE = "firmware/vorn.b";
constexpr const char* FIRMWARE_IMAGE_FILE = "firmware/vorn.bin";
constexpr const char* RAW_FIRMWARE_NAME = "vorn.b";
constexpr const char* FIRMWARE_IMAGE_NAME = "vorn.bin";

// The largest firmware accepted: a raw file of at most this many bytes, an
// image of at most MAX_FIRMWARE_IMAGE. The firmware goes into the
// generator's own flash memory, whose size the format does not give (the
// frame's 32-bit length field would announce 4 GB, which no such generator
// holds, and the device information tells only the size of the firmware it
// runs). Generators of this kind carry their firmware in a microcontroller's
// flash of a few hundred kilobytes to one or two megabytes; 4 MiB leaves room
// to spare beyond that, and still goes down the line in about three minutes
// (230400 bit/s carry 23040 bytes a second). Anything larger cannot be right
// and is refused before it is read, so that neither Prepare nor Upgrade ever
// holds more than about one such image in memory.
constexpr std::uint64_t MAX_FIRMWARE_BODY = std::uint64_t{4} << 20;
constexpr std::uint64_t MAX_FIRMWARE_IMAGE = MAX_FIRMWARE_BODY + 2;

// path from the root, as messages name it (unchanged when empty or already so).
std::string absolutePath(const std::string& path);

// The folder both firmware commands work in: the first of "firmware" in the
// current folder, beside the application and in its installed data folder
// that holds a regular vorn.b or vorn.bin. Prepare reads vorn.b there and
// writes vorn.bin beside it; Upgrade sends the vorn.bin there: the image that
// Prepare made is the one Upgrade sends.
struct FirmwareFolder {
  std::string path;                   // absolute; empty when no folder holds either file
  std::vector<std::string> searched;  // the folders looked in, absolute, in order
  std::string rawFile() const;        // path/vorn.b; empty without a path
  std::string imageFile() const;      // path/vorn.bin; empty without a path
};
FirmwareFolder findFirmwareFolder(const std::string& appDir);

// "Looked for <name> in:" and one indented line per folder searched.
std::string notFoundText(const std::string& name, const std::vector<std::string>& searched);

// Opens path for reading without blocking: a named pipe or a device node is
// refused, not waited on or read. The file must hold at most maxSize bytes;
// size receives its length. False with a reason in error when it cannot be
// used.
bool openFirmwareFile(const std::string& path, std::uint64_t maxSize, RegularFile& file,
                      std::uint64_t& size, std::string& error);

// Why the regular file at path cannot be firmware of at most maxSize bytes
// ("too large for a firmware image (N bytes; at most M)"), judged from its
// size alone, before it is opened; empty when it is not larger (or is no
// regular file, which the opening tells).
std::string firmwareSizeProblem(const std::string& path, std::uint64_t maxSize);

// Reads up to size bytes into bytes; got receives how many came (fewer when
// the file ended sooner). False with a reason in error when a read fails.
bool readFirmwareBytes(RegularFile& file, unsigned char* bytes, std::size_t size, std::size_t& got,
                       std::string& error);

// The image of raw: its checksum, low byte first, then raw byte for byte.
std::string makeFirmwareImage(const std::string& raw);

// True when image holds a checksum (at least 2 bytes) that equals the
// CRC-16/XMODEM of the rest.
bool firmwareImageValid(const std::string& image);

enum class PrepareResult { Done, NoRawFile, ImageNotWritten };

struct PrepareOutcome {
  PrepareResult result = PrepareResult::NoRawFile;
  std::string rawPath;          // the raw file read (empty when none was found)
  std::string imagePath;        // the image written, or that could not be
  std::uint64_t imageSize = 0;  // Done: its size in bytes
  std::string error;            // otherwise: why, as the user reads it
};

// Reads the raw file at rawPath and writes its image to imagePath, only once
// the raw file has been read and through a temporary file renamed over the
// old image: on any failure an existing image stays as it was.
PrepareOutcome writeFirmwareImage(const std::string& rawPath, const std::string& imagePath);

// Prepare Firmware: the image made in the firmware folder found from appDir.
// Tells the user of a raw file that cannot be read or an image that cannot be
// written, with the reason; shows nothing on success (the caller tells what
// was made, with madeText).
PrepareOutcome prepareFirmware(const std::string& appDir);

// "Firmware image <path> made (<size> bytes)".
std::string madeText(const PrepareOutcome& outcome);
