// Where the application finds itself and its data: the application folder
// from the invocation name, the settings file name built from it, and the
// look-up of data files (help book, firmware) relative to the current folder
// or beside the application. No toolkit code here.
#pragma once

#include <functional>
#include <string>

// The folder part of a path: everything before the last slash or backslash
// (empty when there is none).
std::string pathOnly(const std::string& path);

// The application's folder for the invocation name: the folder of an absolute
// name; else of "/" + name when that file exists; else of the first match of
// name in the colon-separated folder list pathList; else empty.
std::string findAppDir(const std::string& invocationName, const std::string& pathList);

// The first of: relative (from the current folder), <appDir>/relative,
// <appDir>/../share/vorn/relative that names an existing file; empty if none.
std::string findDataFile(const std::string& relative, const std::string& appDir);

// The settings file names. The primary name is appDir followed by "\vorn.cfg";
// with an empty appDir it is relative and lies in the per-user settings folder.
std::string primarySettingsName(const std::string& appDir);
// Where the primary name lands on disk (absolute).
std::string primarySettingsFile(const std::string& appDir, const std::string& userConfigDir);
std::string fallbackSettingsFile(const std::string& userConfigDir);

// True when path could be written: it exists and is writable, or it is absent
// and its folder takes new files.
bool canWriteFile(const std::string& path);

// The settings file to use: the primary one when it can be written; otherwise
// the per-user fallback (for reading, the primary one is still read while no
// fallback file exists yet, so read-only settings are not lost).
// canWrite decides writability (canWriteFile unless a test gives its own).
std::string chooseSettingsFile(
    const std::string& appDir, const std::string& userConfigDir, bool forWriting,
    const std::function<bool(const std::string&)>& canWrite = canWriteFile);
