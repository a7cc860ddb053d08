// The generator choice list, built from the adapters in the device folder.
#include "device/generator_choice.h"

#include "device/port_scan.h"
#include "device/ser_device.h"

bool steersPortChoice(const std::string& serial) {
  return serial.size() < sizeof serDevice{}.serialNumber && serial.size() <= CHOICE_ENTRY_LENGTH &&
         isPlainSerial(serial.c_str());
}

std::vector<std::string> generatorChoiceList() {
  std::vector<std::string> list;
  for (const std::string& serial : listGeneratorSerials()) {
    if (list.size() == CHOICE_LIST_ROOM) break;
    if (steersPortChoice(serial)) list.push_back(serial);
  }
  return list;
}
