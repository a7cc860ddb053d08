// What the Windows files of this folder share among themselves; nothing above
// src/common includes it. Paths come in as UTF-8 and go to the system as
// UTF-16; only the wide (W) calls are used.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

// UTF-8 text as UTF-16, and back.
std::wstring wideText(const std::string& utf8);
std::string utf8Text(const wchar_t* wide, std::size_t length);
inline std::string utf8Text(const std::wstring& wide) {
  return utf8Text(wide.data(), wide.size());
}

// A UTF-8 path as the wide calls take it. A path too long for the plain form
// is made absolute and given the prefix that lifts the length limit (that
// form takes no "/", "." or "..", so the system resolves them first).
std::wstring widePath(const std::string& utf8);

// The system's text for an error number, without the closing full stop.
std::string systemMessage(DWORD code);
// The same for GetLastError(), read at once.
std::string lastSystemMessage();

// The folder part of a path (either separator); "." when there is none, and
// a drive's root keeps its separator ("C:\").
std::string folderOf(const std::string& path);

// True when the path names a device rather than a file: the device
// namespace ("\\.\COM5", "\\.\pipe\name") or one of the names every folder
// has for a device ("NUL", "COM1", "con.txt"). Such a name is never opened to
// look at it: the open alone could act on the device or connect to a pipe's
// server.
bool isDeviceName(const std::string& path);

// Writes every byte to an open file.
bool writeAllBytes(HANDLE file, const std::string& bytes);

// A new file, made exclusively (never what is at the name, a link included),
// open for reading and writing, named base followed by six characters of its
// own; INVALID_HANDLE_VALUE (and GetLastError) when none can be made. name
// receives its path.
HANDLE makeTemporary(const std::string& base, std::string& name);

// Why what a path names cannot be read as a file ("" when it can).
constexpr const char* NOT_A_REGULAR_FILE = "not a regular file";

// Six characters for a new name, different at each call (and between
// processes); the callers still make the name exclusively and try again when
// it is taken.
std::string uniqueSuffix();
