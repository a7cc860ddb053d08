// The firmware image: the raw firmware with the CRC-16/XMODEM of its bytes in
// front (two bytes, least significant first), so that a damaged image is
// refused before it reaches the generator; and Prepare Firmware, which makes
// the image from the raw file. No toolkit code here.
#pragma once

#include <string>

// Looked for relative to the current folder first, then beside the
// application and in its installed data folder.
constexpr const char* RAW_FIRMWARE_FILE = "firmware/vorn.b";
constexpr const char* FIRMWARE_IMAGE_FILE = "firmware/vorn.bin";

// The image of raw: its checksum, low byte first, then raw byte for byte.
std::string makeFirmwareImage(const std::string& raw);

// True when image holds a checksum (at least 2 bytes) that equals the
// CRC-16/XMODEM of the rest.
bool firmwareImageValid(const std::string& image);

// Reads a whole file into bytes; false when it cannot be opened or read.
bool readFileBytes(const std::string& path, std::string& bytes);

enum class PrepareResult { Done, NoRawFile, ImageNotWritten };

// Reads the raw file at rawPath and writes its image to imagePath, only once
// the raw file has been read and through a temporary file renamed over the
// old image: on any failure an existing image stays as it was.
PrepareResult writeFirmwareImage(const std::string& rawPath, const std::string& imagePath);

// Prepare Firmware: reads the raw file found from appDir and writes the image
// beside it (as "vorn.bin" in the same folder) with writeFirmwareImage. Tells the user
// of a missing raw file or an image that cannot be written; says nothing on
// success. Returns what happened.
PrepareResult prepareFirmware(const std::string& appDir);
