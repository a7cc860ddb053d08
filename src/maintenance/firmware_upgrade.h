// Upgrade Firmware: the checked firmware image sent to the generator as one
// firmware frame (0x55, little-endian body length and CRC, the body), and its
// one-byte reply judged. No toolkit code here: the user is asked and told
// through prompts, the window changes go through MaintenanceWindow.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/build_info.h"
#include "device/command_outcome.h"
#include "device/ser_device.h"
#include "device/wire_protocol.h"
#include "maintenance/maintenance_window.h"

// Where a damaged image can be downloaded again (set where the build is configured).
constexpr const char* FIRMWARE_DOWNLOAD_ADDRESS = VORN_FIRMWARE_ADDRESS;

constexpr std::size_t FIRMWARE_HEADER_SIZE = FRAME_HEADER_SIZE;

struct FirmwareUpgradeTiming {
  // One of the 40 reads of the reply. The generator writes its flash for 20
  // to 30 seconds before it answers: 40 of them span 50 s.
  int replyReadMs = 1250;
  // Each read is made in slices of this length, with the window painted
  // between them.
  int replySliceMs = 100;
  // The frame goes out in pieces of this many bytes, the progress bar
  // moving after each; the bytes on the line are those of one write. Half a
  // second of line time: the bar moves often enough to show the transfer
  // alive, and each piece costs a wake-up and a drawing of the bar, which
  // cost far more CPU time than the bytes themselves.
  std::size_t pieceBytes = 11520;
  // A piece is handed over once the line has carried the bytes before it
  // down to this many (at 230400 bit/s, ten bits a byte): the line never runs
  // dry, and the command sleeps meanwhile instead of waking for every few
  // bytes the driver takes. 23040 bytes are one second of line time.
  std::size_t aheadBytes = 23040;
};

// Writes the frame header in front of the n body bytes that follow it in
// frame: the command, n and the body's CRC-16 as 32 bits, both least
// significant byte first.
void putFirmwareHeader(unsigned char* frame, std::uint32_t n);

// The whole command once the device belongs to the caller: confirmations,
// stop sequence, image check, attention, frame, reply and message. imagePath
// is the image to send (empty when none was found; searched then names the
// folders looked in). Its messages name the image as given and its full path.
// The device is closed on every path. Done when the generator accepted the
// frame.
CommandOutcome upgradeFirmware(serDevice& device, MaintenanceWindow& window,
                               const std::string& imagePath,
                               const FirmwareUpgradeTiming& timing = {},
                               const std::vector<std::string>& searched = {});
