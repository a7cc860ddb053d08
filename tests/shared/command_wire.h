// The bytes each command puts on the wire, for the tests of both front ends:
// the window's (tests/gui) and vornctl's (tests/cli) give the same command to
// the simulated generator and compare what it received with this one table,
// so that the two cannot drift apart. Built with the simulator's own code,
// never with the application's encoders.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sim/wire_records.h"

namespace commandwire {

using Bytes = std::vector<unsigned char>;

// The program file that run and copy send, and the name copy stores it under.
inline const char* const PROGRAM_FILE_NAME = "Wire.frq";
inline const char* const PROGRAM_TEXT = "DWELL 1 # one second\n1000\n";
inline const char* const PROGRAM_SENT = "dwell 1 \n1000\n";  // stripped and lower-cased
inline const char* const FLASH_NAME = "wire";
// The firmware body that upgrade sends; its image is the CRC in front of it.
inline const std::string FIRMWARE_BODY = "firmware body 0123456789";

struct Case {
  const char* command;  // vornctl's subcommand; the window's test maps it to its menu command
  Bytes expected;       // everything the generator receives, from the opening on
};

inline Bytes join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

inline Bytes littleEndian32(std::uint32_t value) {
  return {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
          static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
}

// code, length, CRC-16 as 32 bits (both little-endian), then the body.
inline Bytes frame(unsigned char code, const Bytes& body) {
  const auto n = static_cast<std::uint32_t>(body.size());
  return join({{code}, littleEndian32(n), littleEndian32(vornsim::crc16Xmodem(body)), body});
}

inline Bytes programPayload() {
  std::string sent = PROGRAM_SENT;
  Bytes payload(sent.begin(), sent.end());
  payload.push_back(0);
  return payload;
}

// The image file: the body's CRC-16, low byte first, then the body.
inline std::string firmwareImage() {
  const Bytes body(FIRMWARE_BODY.begin(), FIRMWARE_BODY.end());
  const std::uint16_t crc = vornsim::crc16Xmodem(body);
  return std::string{static_cast<char>(crc & 0xFF), static_cast<char>(crc >> 8)} + FIRMWARE_BODY;
}

inline std::vector<Case> cases() {
  const Bytes wakeUp = {0x00, 0x15, 0x16, 0x17, 0x18};
  const Bytes stop(10, 0x02);
  const Bytes attention = {0x08};
  Bytes storeName(62, 0x00);
  storeName[0] = 0x0E;
  const std::string name = FLASH_NAME;
  for (std::size_t i = 0; i < name.size(); ++i)
    storeName[1 + i] = static_cast<unsigned char>(name[i]);
  const Bytes body(FIRMWARE_BODY.begin(), FIRMWARE_BODY.end());
  return {
      {"stop", join({wakeUp, stop})},
      {"info", join({wakeUp, stop, attention, {0x05}})},
      {"keypad", join({wakeUp, stop, {0x02}, attention, {0x0F}})},
      {"delete-autorun", join({wakeUp, stop, attention, Bytes(10, 0x0C)})},
      {"run --stand-alone", join({wakeUp,
                                  Bytes(7, 0x02),
                                  attention,
                                  {0x05},
                                  attention,
                                  frame(0x0D, programPayload()),
                                  {0x10}})},
      {"copy",
       join(
           {wakeUp, stop, attention, frame(0x0D, programPayload()), attention, storeName, {0x11}})},
      {"upgrade", join({wakeUp, stop, attention, frame(0x55, body)})},
  };
}

// vornctl's arguments for each command of the table; programFile: the
// program file that run and copy are given.
inline std::map<std::string, std::vector<std::string>> vornctlArguments(
    const std::string& programFile) {
  return {
      {"stop", {"stop"}},
      {"info", {"info"}},
      {"keypad", {"keypad"}},
      {"delete-autorun", {"delete-autorun", "--yes"}},
      {"run --stand-alone", {"run", "--stand-alone", programFile}},
      {"copy", {"copy", "--yes", programFile}},
      {"upgrade", {"upgrade", "--yes"}},
  };
}

}  // namespace commandwire
