// The text of a settings file as it is handed to the toolkit's configuration
// class: only lines that class takes without complaint, each value cut to a
// bound. A settings file is edited by hand and by other programs; a line it
// cannot parse, or that is not UTF-8, is dropped quietly (alone: the lines
// around it count), and a huge value (a 5 MB serial number) costs nothing
// later. A write changes the file's text line by line, so that every line it
// does not set stays byte for byte. No toolkit code here.
#pragma once

#include <cstddef>
#include <string>

// The most bytes of a settings file read; the rest is ignored.
constexpr std::size_t MAX_SETTINGS_FILE_BYTES = std::size_t{1} << 20;
// The most bytes of one value kept (cut at a character's start).
constexpr std::size_t MAX_SETTINGS_VALUE_BYTES = 1024;

// Keeps blank lines, comments ("#" or ";"), group lines ("[name]") and
// "key=value" lines whose key is one word, each valid UTF-8; every other line
// is dropped.
std::string cleanSettingsText(const std::string& bytes);

// The file's bytes with the entry of key (outside any group) set to line, a
// "key=value" line without its end: every line that holds the key, whatever
// its case, becomes line (keeping its own line end); without one, line comes
// after the last entry outside a group (else before the first group, else at
// the end). Every other line, one that was dropped from reading included,
// stays as it was.
std::string withSettingsLine(const std::string& bytes, const std::string& key,
                             const std::string& line);
