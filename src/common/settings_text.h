// The text of a settings file as it is handed to the toolkit's configuration
// class: only lines that class takes without complaint, each value cut to a
// bound. A settings file is edited by hand and by other programs; a line it
// cannot parse, or that is not UTF-8, is dropped quietly (alone: the lines
// around it count), and a huge value (a 5 MB serial number) costs nothing
// later. A write changes the file's text line by line, so that every line it
// does not set stays byte for byte. Reading a value is done here too, for
// the programs that have no toolkit (vornctl), exactly as the window reads
// it. No toolkit code here.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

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

// The file's bytes up to MAX_SETTINGS_FILE_BYTES; none for a file that is
// missing, that is not a regular file (a named pipe would hold the read until
// a writer came, a device could have no end) or that cannot be read.
std::string settingsFileBytes(const std::string& name);

// The value of key outside any group in a settings file's bytes, read as the
// window reads it: only the lines cleanSettingsText keeps, keys whatever
// their case, the last line of a key winning, and the value unescaped as the
// toolkit's format writes it (\n, \r, \t, \\ and \" escapes; quotes around a
// value that keeps its outer blanks). Left unchanged, false, without one.
bool settingsTextValue(const std::string& bytes, const std::string& key, std::string& value);

// The value of key in the settings files, read in order (a later file's key
// wins, as for the window): false, value unchanged, when none holds it.
bool readSettingsValue(const std::vector<std::string>& files, const std::string& key,
                       std::string& value);

// The value the settings of the application in appDir (or the per-user ones
// in userConfigDir) give key; empty when none does.
std::string settingsValue(const std::string& appDir, const std::string& userConfigDir,
                          const std::string& key);

// The serial number that the settings' "usbSerial" value chooses a generator
// by: one of 2 characters or fewer is no choice (empty).
std::string chosenSerialNumber(const std::string& value);
