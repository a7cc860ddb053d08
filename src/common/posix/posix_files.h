// What the POSIX files of this folder share among themselves; nothing above
// src/common includes it.
#pragma once

#include <sys/stat.h>

#include <string>

// The last change of a file's bytes, in ns since 1970.
long long modifiedNsOf(const struct stat& st);

// Writes every byte to fd, going on after an interrupted call.
bool writeAllBytes(int fd, const std::string& bytes);

// Why what st describes cannot be read as a file ("" when it can): a folder,
// or anything else that is not a regular file.
constexpr const char* NOT_A_REGULAR_FILE = "not a regular file";
std::string refusalFor(const struct stat& st);

// A new file named from pattern (its last six characters "XXXXXX"), exclusive
// and of mode 0600; -1 when none can be made. name receives the file's name.
int makeTemporary(const std::string& pattern, std::string& name);
