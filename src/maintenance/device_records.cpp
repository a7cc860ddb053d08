// Decoding and formatting of the device information and key pad records.
#include "maintenance/device_records.h"

#include <cstdio>

namespace {

// Each step shifts the earlier bytes up by eight bits, so the bytes 01 02 give 0x0102 whatever the
// host's own byte order. size may be at most 4, as a fifth byte would push the first out of the
// result. Nothing checks offset against the record's length.
std::uint32_t bigEndian(const unsigned char* bytes, std::size_t offset, std::size_t size) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < size; ++i) value = (value << 8) | bytes[offset + i];
  return value;
}

std::uint16_t bigEndian16(const unsigned char* bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(bigEndian(bytes, offset, 2));
}

// Indexed by model code, so the order is fixed by what the generator sends; a new name goes at the
// end.
const char* const MODEL_NAMES[] = {"Kesh", "Lume", "Drin", "Tiro", "Pask"};

const char KEYPAD_HEADER[] =
    "Key\tError\t\tStatus\tSignal\tReference\tDelta\tNDI\n"
    "----------------------------------------------------------------------\n";

}  // namespace

// Bytes 12 to 15, 18 to 19 and 22 to 25 are not decoded. The magic number is only copied here;
// deviceInfoText judges it.
DeviceInfoFields decodeDeviceInfo(const DeviceInfo& record) {
  const unsigned char* b = record.bytes;
  DeviceInfoFields info;
  info.modelCode = bigEndian(b, 0, 4);
  info.magicNumber = bigEndian(b, 4, 4);
  info.firmwareSize = bigEndian(b, 8, 4);
  info.lastError = bigEndian16(b, 16);
  info.firmwareCrc = bigEndian16(b, 20);
  info.serialNumber = bigEndian16(b, 26);
  info.numFiles = bigEndian16(b, 28);
  info.freePages = bigEndian16(b, 30);
  info.flashErrors = b[32];
  info.usbErrors = b[33];
  info.biosVersion = b[34];
  info.firmwareVersion = b[35];
  return info;
}

KeypadFields decodeKeypadStatus(const KeypadStatus& record) {
  const unsigned char* b = record.bytes;
  KeypadFields keypad;
  keypad.errorWord = bigEndian(b, 0, 4);
  // The record holds four arrays one after another, not one block per key: signals from 4,
  // references from 36, NDI from 68, status from 84. Key 3 therefore takes bytes 10, 42, 71 and 87
  // as its starts, and the last byte read is 99.
  for (std::size_t k = 0; k < KEYPAD_KEYS; ++k) {
    KeypadKeyFields& key = keypad.keys[k];
    key.signal = bigEndian16(b, 4 + 2 * k);
    key.reference = bigEndian16(b, 36 + 2 * k);
    key.ndi = b[68 + k];
    key.status = b[84 + k];
  }
  return keypad;
}

const char* modelName(std::uint32_t modelCode) {
  constexpr std::uint32_t known = sizeof MODEL_NAMES / sizeof MODEL_NAMES[0];
  // The code is unsigned, so this one comparison guards the array: 4 gives "Pask", 5 gives
  // "Unknown".
  return modelCode < known ? MODEL_NAMES[modelCode] : "Unknown";
}

std::string deviceInfoText(const DeviceInfoFields& info) {
  char text[512];
  if (info.magicNumber == DEVICE_INFO_MAGIC) {
    std::snprintf(text, sizeof text,
                  "Model:  %s\nFirmware Ver: %u\nBIOS Ver:%u\nLast error:  %u\nFlash errors: "
                  "%u\nUSB errors: %u\nMagic number: %x\nSerial: %x\nFirmware CRC: %x\nFirmware "
                  "size: %u\nNum files: %u\nFree pages: %u",
                  modelName(info.modelCode), unsigned{info.firmwareVersion},
                  unsigned{info.biosVersion}, unsigned{info.lastError}, unsigned{info.flashErrors},
                  unsigned{info.usbErrors}, unsigned{info.magicNumber}, unsigned{info.serialNumber},
                  unsigned{info.firmwareCrc}, unsigned{info.firmwareSize}, unsigned{info.numFiles},
                  unsigned{info.freePages});
  } else {
    std::snprintf(text, sizeof text, "Model:  %s\nLast error:  %u", modelName(info.modelCode),
                  unsigned{info.lastError});
    // What the short form shows may be noise: the user is told so.
    return text + ("\n\n" + invalidDeviceInfoText(info.magicNumber));
  }
  return text;
}

std::string invalidDeviceInfoText(std::uint32_t magicNumber) {
  char text[160];
  std::snprintf(text, sizeof text,
                "Not a valid device information record: its magic number is %08x, not %08x.",
                unsigned{magicNumber}, unsigned{DEVICE_INFO_MAGIC});
  return text;
}

std::string keypadStatusText(const KeypadFields& keypad) {
  std::string text = KEYPAD_HEADER;
  // One error word serves the whole pad, so every row repeats it. The mask clears bits 0 to 1, 8
  // to 10 and 16 to 18.
  const unsigned error = keypad.errorWord & KEYPAD_ERROR_MASK;
  for (int k = 0; k < KEYPAD_KEYS; ++k) {
    const KeypadKeyFields& key = keypad.keys[k];
    // Widened to int first so that the difference keeps its sign: reference 480 and signal 500
    // give -20.
    const int delta = int{key.reference} - int{key.signal};
    char row[128];
    std::snprintf(row, sizeof row, "%u\t%x\t\t%x\t%u\t%u\t\t%d\t%u\n", static_cast<unsigned>(k),
                  error, key.status & KEY_STATUS_MASK, unsigned{key.signal},
                  unsigned{key.reference}, delta, unsigned{key.ndi});
    text += row;
  }
  return text;
}
