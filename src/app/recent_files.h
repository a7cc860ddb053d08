// The program files opened or saved lately, newest first: what the "Recent
// Files" submenu offers and the settings file keeps. No toolkit code here.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class RecentFiles {
 public:
  static constexpr std::size_t CAPACITY = 8;

  // The settings key of entry i (0 is the newest): "recentfile1" to "recentfile8".
  static std::string key(std::size_t i);

  // The list from the values of those keys, in their order; empty values and
  // repeats are skipped.
  void assign(const std::vector<std::string>& values);
  // Puts path first; a path already listed moves up, and the oldest entry
  // beyond CAPACITY is dropped. An empty path is not listed.
  void add(const std::string& path);
  // False when path was not listed.
  bool remove(const std::string& path);

  const std::vector<std::string>& paths() const { return list; }

 private:
  std::vector<std::string> list;
};

// The menu label of entry i: its number as the mnemonic ("&1 " to "&8 ")
// and the path, with "&" doubled and tabs shown as blanks, so that neither is
// taken for a mnemonic or an accelerator.
std::string recentFileLabel(std::size_t i, const std::string& path);
