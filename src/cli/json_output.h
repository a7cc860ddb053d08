// vornctl's JSON: the decoded fields of the generator's records, for
// machines (the values the "Status messages" page shows, as numbers, with the
// texts the page shows beside them), and the one way every JSON text of
// vornctl is written.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "maintenance/device_records.h"

namespace cli {

nlohmann::json deviceInfoJson(const DeviceInfoFields& info);
nlohmann::json keypadJson(const KeypadFields& keypad);

// j with every byte of its strings (and keys) that is not part of a UTF-8
// character read as Latin-1, one character per byte: generator texts are
// single-byte texts, and names from outside (device nodes, files) may hold
// any byte. What is UTF-8 already (a text decoded before) is never decoded
// again, also beside such a byte.
nlohmann::json readableJson(const nlohmann::json& j);

// The JSON text of j (indent as for nlohmann's dump: -1 one line), strings
// made readable first, so that no byte from outside can stop the output.
std::string jsonText(const nlohmann::json& j, int indent = -1);

}  // namespace cli
