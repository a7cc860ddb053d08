// The generator's device information and key pad records, decoded field by
// field (big-endian on the wire), and the texts the "Status messages" page
// shows for them. No toolkit code here.
#pragma once

#include <cstdint>
#include <string>

#include "device/records.h"

constexpr int KEYPAD_KEYS = 16;
constexpr std::uint32_t KEYPAD_ERROR_MASK = 0xFFF8F8FC;
constexpr unsigned KEY_STATUS_MASK = 0x17;

struct DeviceInfoFields {
  std::uint32_t modelCode = 0;
  std::uint32_t magicNumber = 0;
  std::uint32_t firmwareSize = 0;
  std::uint16_t lastError = 0;
  std::uint16_t firmwareCrc = 0;
  std::uint16_t serialNumber = 0;
  std::uint16_t numFiles = 0;
  std::uint16_t freePages = 0;
  std::uint8_t flashErrors = 0;
  std::uint8_t usbErrors = 0;
  std::uint8_t biosVersion = 0;
  std::uint8_t firmwareVersion = 0;
};

struct KeypadKeyFields {
  std::uint16_t signal = 0;
  std::uint16_t reference = 0;
  std::uint8_t ndi = 0;
  std::uint8_t status = 0;
};

struct KeypadFields {
  std::uint32_t errorWord = 0;
  KeypadKeyFields keys[KEYPAD_KEYS];
};

DeviceInfoFields decodeDeviceInfo(const DeviceInfo& record);
KeypadFields decodeKeypadStatus(const KeypadStatus& record);

// "Kesh", "Lume", "Drin", "Tiro", "Pask" for codes 0 to 4, else "Unknown".
const char* modelName(std::uint32_t modelCode);

// The long form (every shown field) when the magic number is right, else the
// two lines "Model:" and "Last error:" followed by a line that tells the
// record is not valid.
std::string deviceInfoText(const DeviceInfoFields& info);

// The line that says a record with this magic number is not valid.
std::string invalidDeviceInfoText(std::uint32_t magicNumber);

// A header and one row per key: masked error word, masked status bits,
// signal, reference, reference minus signal (signed) and NDI value.
std::string keypadStatusText(const KeypadFields& keypad);
