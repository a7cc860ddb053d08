// The "Recent Files" submenu of "&File": one item per recent program file,
// wxID_FILE1 for the newest, kept in the settings file beside the file keys.
#pragma once

#include <cstddef>
#include <string>

#include "app/recent_files.h"

class wxMenu;
class Settings;

class RecentFilesMenu {
 public:
  // The submenu to fill; the menu bar owns it once it is attached.
  RecentFilesMenu();
  wxMenu* menu() const { return submenu; }

  void read(Settings& settings);
  // Writes the list's keys; a key that held an entry before and has none now
  // is written empty.
  void write(Settings& settings);

  void add(const std::string& path);
  bool remove(const std::string& path);
  // The path of a submenu item's identifier; empty for none.
  std::string pathOf(int id) const;
  const RecentFiles& files() const { return recent; }

  // Gives the submenu the list's items, and greys the "Recent Files" item out
  // while the list is empty (once the submenu is in its menu).
  void refresh();

 private:
  wxMenu* submenu = nullptr;
  RecentFiles recent;
  // How many keys of the settings file hold (or held) an entry.
  std::size_t keysInFile = 0;
};
