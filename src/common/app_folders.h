// The folders that are the user's own: where the settings are kept and where
// the state that outlives a window (recovery files, notes of saves cut short)
// lives. Paths are UTF-8 on every platform; nativePath gives the platform's
// form of one. The platform's files decide the places (the XDG folders here).
#pragma once

#include <filesystem>
#include <string>

// The per-user settings folder: the home folder ($HOME, else the user's entry
// in the password database, else "/"), where the toolkit keeps a program's
// per-user settings too.
std::string userConfigFolder();

// The per-user folder of this state: $XDG_STATE_HOME/vorn, else
// $HOME/.local/state/vorn; empty when neither variable is set.
std::string stateFolder();

// A UTF-8 path as the platform's file calls take it.
inline std::filesystem::path nativePath(const std::string& utf8) {
  return std::filesystem::u8path(utf8);
}
