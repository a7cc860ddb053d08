// Device information and key pad records as JSON.
#include "cli/json_output.h"

namespace cli {

nlohmann::json deviceInfoJson(const DeviceInfoFields& info) {
  nlohmann::json j;
  j["model"] = modelName(info.modelCode);
  j["modelCode"] = info.modelCode;
  j["magicNumber"] = info.magicNumber;
  // Only with the right magic number does the window show more than the model
  // and the last error; the other fields are given all the same.
  j["magicNumberValid"] = info.magicNumber == DEVICE_INFO_MAGIC;
  j["firmwareVersion"] = info.firmwareVersion;
  j["biosVersion"] = info.biosVersion;
  j["lastError"] = info.lastError;
  j["flashErrors"] = info.flashErrors;
  j["usbErrors"] = info.usbErrors;
  j["serial"] = info.serialNumber;
  j["firmwareCrc"] = info.firmwareCrc;
  j["firmwareSize"] = info.firmwareSize;
  j["numFiles"] = info.numFiles;
  j["freePages"] = info.freePages;
  j["text"] = deviceInfoText(info);
  return j;
}

nlohmann::json keypadJson(const KeypadFields& keypad) {
  nlohmann::json j;
  j["error"] = keypad.errorWord & KEYPAD_ERROR_MASK;
  j["keys"] = nlohmann::json::array();
  for (int k = 0; k < KEYPAD_KEYS; ++k) {
    const KeypadKeyFields& key = keypad.keys[k];
    j["keys"].push_back({{"key", k},
                         {"status", key.status & KEY_STATUS_MASK},
                         {"signal", key.signal},
                         {"reference", key.reference},
                         {"delta", static_cast<int>(key.reference) - static_cast<int>(key.signal)},
                         {"ndi", key.ndi}});
  }
  j["text"] = keypadStatusText(keypad);
  return j;
}

}  // namespace cli
