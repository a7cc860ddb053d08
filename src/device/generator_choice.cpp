// The generator choice list, built from the adapters in the device folder.
#include "device/generator_choice.h"

#include "device/port_scan.h"

std::vector<std::string> generatorChoiceList() {
  std::vector<std::string> list;
  for (const std::string& serial : listGeneratorSerials()) {
    if (list.size() == CHOICE_LIST_ROOM) break;
    if (serial.size() <= CHOICE_ENTRY_LENGTH) list.push_back(serial);
  }
  return list;
}
