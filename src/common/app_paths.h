// Where the application finds itself and its data: the application folder
// from the invocation name, the settings file name built from it, and the
// look-up of data files (help book, firmware) relative to the current folder
// or beside the application, and where the settings files are. No toolkit code
// here.
#pragma once

#include <functional>
#include <string>
#include <vector>

// userConfigFolder: where the per-user settings file lies.
#include "common/app_folders.h"

// The folder part of a path: everything before the last slash or backslash
// (empty when there is none).
std::string pathOnly(const std::string& path);

// The application's folder for the invocation name: the folder of an absolute
// name; else of "/" + name when that file exists; else of the first match of
// name in the colon-separated folder list pathList; else empty.
std::string findAppDir(const std::string& invocationName, const std::string& pathList);

// Where a data file is looked for, in order: relative (from the current
// folder), <appDir>/relative, <appDir>/../share/vorn/relative (the last two
// only with an appDir).
std::vector<std::string> dataFileCandidates(const std::string& relative, const std::string& appDir);

// The first of dataFileCandidates that names a regular file (or a link to
// one); empty if none. A named pipe, a device node or a folder is passed by.
std::string findDataFile(const std::string& relative, const std::string& appDir);

// The settings files. The primary one is vorn.cfg in the application folder;
// with an empty appDir it is the per-user one.
std::string primarySettingsFile(const std::string& appDir, const std::string& userConfigDir);
std::string fallbackSettingsFile(const std::string& userConfigDir);
// The primary file's name in earlier versions: appDir followed by "\vorn.cfg",
// which here named a file "<folder>\vorn.cfg" beside the application folder (in
// the per-user folder with an empty appDir).
std::string oldPrimarySettingsFile(const std::string& appDir, const std::string& userConfigDir);

// True when path could be written: it is a regular file that is writable, or
// it is absent and its folder takes new files.
bool canWriteFile(const std::string& path);

// The file settings are written to: the primary one when it can be written,
// otherwise the per-user one. canWrite decides writability (canWriteFile unless
// a test gives its own).
std::string chooseSettingsFile(
    const std::string& appDir, const std::string& userConfigDir,
    const std::function<bool(const std::string&)>& canWrite = canWriteFile);

// The existing files settings are read from, in order; a key in a later file
// wins. Only regular files count: a named pipe or a device there is passed by
// as if absent. First the primary file (under its old name while the new one is
// absent), then the per-user one when writes go there or there is no
// primary file.
std::vector<std::string> settingsFilesToRead(
    const std::string& appDir, const std::string& userConfigDir,
    const std::function<bool(const std::string&)>& canWrite = canWriteFile);

// Before settings are first written to the primary file: when it is absent and
// the file of the old name exists, the new file starts as a copy of the old
// one. False when the copy failed.
bool carryOverOldSettingsFile(const std::string& appDir, const std::string& userConfigDir);
