// Device information and key pad records as JSON, and JSON texts that take
// any byte.
#include "cli/json_output.h"

#include <cstdio>

#include "common/text_file.h"

namespace cli {
namespace {

// The text the window shows for a number with "%x".
std::string hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(value));
  return text;
}

// Every UTF-8 character stays as it is; only the bytes that begin none are
// read as Latin-1. A text is often put together from pieces decoded already
// (a generator's description) and raw ones (a file's name): reading the whole
// text as Latin-1 when one raw byte is in it would decode the other pieces a
// second time ("\xc3\xbf" would show as two characters instead of one).
std::string readableText(const std::string& bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = utf8CharacterLength(bytes, i);
    if (length > 0) {
      text.append(bytes, i, length);
      i += length;
      continue;
    }
    const auto byte = static_cast<unsigned char>(bytes[i++]);
    text += static_cast<char>(0xC0 | (byte >> 6));
    text += static_cast<char>(0x80 | (byte & 0x3F));
  }
  return text;
}

}  // namespace

nlohmann::json deviceInfoJson(const DeviceInfoFields& info) {
  nlohmann::json j;
  j["model"] = modelName(info.modelCode);
  j["modelCode"] = info.modelCode;
  // Numbers as numbers; those the window shows in hexadecimal also as the
  // text it shows (the magic number 0x19051966 reads "19051966" there).
  j["magicNumber"] = info.magicNumber;
  j["magicNumberHex"] = hex(info.magicNumber);
  // Only with the right magic number does the window show more than the model
  // and the last error; the other fields are given all the same.
  j["magicNumberValid"] = info.magicNumber == DEVICE_INFO_MAGIC;
  j["firmwareVersion"] = info.firmwareVersion;
  j["biosVersion"] = info.biosVersion;
  j["lastError"] = info.lastError;
  j["flashErrors"] = info.flashErrors;
  j["usbErrors"] = info.usbErrors;
  j["serial"] = info.serialNumber;
  j["serialHex"] = hex(info.serialNumber);
  j["firmwareCrc"] = info.firmwareCrc;
  j["firmwareCrcHex"] = hex(info.firmwareCrc);
  j["firmwareSize"] = info.firmwareSize;
  j["numFiles"] = info.numFiles;
  j["freePages"] = info.freePages;
  j["text"] = deviceInfoText(info);
  return j;
}

nlohmann::json keypadJson(const KeypadFields& keypad) {
  nlohmann::json j;
  const std::uint32_t error = keypad.errorWord & KEYPAD_ERROR_MASK;
  j["error"] = error;
  j["errorHex"] = hex(error);
  j["keys"] = nlohmann::json::array();
  for (int k = 0; k < KEYPAD_KEYS; ++k) {
    const KeypadKeyFields& key = keypad.keys[k];
    const unsigned status = key.status & KEY_STATUS_MASK;
    j["keys"].push_back({{"key", k},
                         {"status", status},
                         {"statusHex", hex(status)},
                         {"signal", key.signal},
                         {"reference", key.reference},
                         {"delta", static_cast<int>(key.reference) - static_cast<int>(key.signal)},
                         {"ndi", key.ndi}});
  }
  j["text"] = keypadStatusText(keypad);
  return j;
}

nlohmann::json readableJson(const nlohmann::json& j) {
  if (j.is_string()) return readableText(j.get_ref<const std::string&>());
  if (j.is_array()) {
    nlohmann::json result = nlohmann::json::array();
    for (const nlohmann::json& item : j) result.push_back(readableJson(item));
    return result;
  }
  if (j.is_object()) {
    nlohmann::json result = nlohmann::json::object();
    for (auto item = j.begin(); item != j.end(); ++item)
      result[readableText(item.key())] = readableJson(item.value());
    return result;
  }
  return j;
}

std::string jsonText(const nlohmann::json& j, int indent) {
  // Strings are UTF-8 by now; were one not, its bytes would be replaced
  // rather than end the program.
  return readableJson(j).dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace cli
