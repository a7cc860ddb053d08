// The entries the generator choice dialog offers: the USB serial numbers of
// the generator adapters attached now.
#pragma once

#include <string>
#include <vector>

constexpr std::size_t CHOICE_LIST_ROOM = 99;     // entries at the most
constexpr std::size_t CHOICE_ENTRY_LENGTH = 49;  // characters of one entry at the most

// Whether a chosen serial number picks its adapter when the device is opened:
// letters and digits only (it must never build a path of its own), and short
// enough for the device record and an entry of the list to hold it whole (a
// cut one would name another generator, or none).
bool steersPortChoice(const std::string& serial);

// The serial numbers found in the device folder that steer the choice of
// node, in scan order; the others are left out rather than offered in vain.
std::vector<std::string> generatorChoiceList();
