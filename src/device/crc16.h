// CRC-16/XMODEM: polynomial 0x1021, initial value 0, MSB first, no reflection,
// no final XOR. Used for program blocks, the firmware image and its upgrade.
#pragma once

#include <cstddef>
#include <cstdint>

std::uint16_t crc16(const void* bytes, std::size_t count);
