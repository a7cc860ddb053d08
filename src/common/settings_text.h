// The text of a settings file as it is handed to the toolkit's configuration
// class: only lines that class takes without complaint, each value cut to a
// bound. A settings file is edited by hand and by other programs; a line it
// cannot parse is dropped quietly, and a huge value (a 5 MB serial number)
// costs nothing later. No toolkit code here.
#pragma once

#include <cstddef>
#include <string>

// The most bytes of a settings file read; the rest is ignored.
constexpr std::size_t MAX_SETTINGS_FILE_BYTES = std::size_t{1} << 20;
// The most bytes of one value kept (cut at a character's start).
constexpr std::size_t MAX_SETTINGS_VALUE_BYTES = 1024;

// Keeps blank lines, comments ("#" or ";"), group lines ("[name]") and
// "key=value" lines whose key is one word; every other line is dropped.
std::string cleanSettingsText(const std::string& bytes);
