// The entries the generator choice dialog offers: the USB serial numbers of
// the generator adapters attached now.
#pragma once

#include <string>
#include <vector>

constexpr std::size_t CHOICE_LIST_ROOM = 99;      // entries at the most
constexpr std::size_t CHOICE_ENTRY_LENGTH = 49;   // characters of one entry at the most

// The serial numbers found in the device folder, in scan order. Names longer
// than an entry holds are left out rather than cut, since a cut serial number
// would name another generator, or none.
std::vector<std::string> generatorChoiceList();
