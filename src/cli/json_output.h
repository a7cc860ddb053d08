// The decoded fields of the generator's records as JSON, for machines: the
// values the "Status messages" page shows, as numbers, with the text beside.
#pragma once

#include <nlohmann/json.hpp>

#include "maintenance/device_records.h"

namespace cli {

nlohmann::json deviceInfoJson(const DeviceInfoFields& info);
nlohmann::json keypadJson(const KeypadFields& keypad);

}  // namespace cli
