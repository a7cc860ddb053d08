// The "Recent Files" submenu and its keys in the settings file.
#include "app/recent_files_menu.h"

#include <wx/menu.h>

#include <algorithm>
#include <vector>

#include "app/command_ids.h"
#include "app/settings.h"

RecentFilesMenu::RecentFilesMenu() : submenu(new wxMenu(wxString(), 0)) {
  refresh();
}

void RecentFilesMenu::read(Settings& settings) {
  std::vector<std::string> values;
  for (std::size_t i = 0; i < RecentFiles::CAPACITY; ++i) {
    wxString value;
    settings.read(wxString::FromUTF8(RecentFiles::key(i)), value);
    // Ends as the number of the last filled key, gaps included: with only keys 1 and 3 filled it
    // is 3 while the list holds two paths, so write still empties key 3.
    if (!value.empty()) keysInFile = i + 1;
    values.push_back(value.utf8_string());
  }
  recent.assign(values);
  refresh();
}

void RecentFilesMenu::write(Settings& settings) {
  const auto& paths = recent.paths();
  // Reaches past a list that shrank: after 5 filled keys, 3 paths give a count of 5, and keys 4
  // and 5 are written empty.
  const std::size_t count = std::max(keysInFile, paths.size());
  for (std::size_t i = 0; i < count; ++i) {
    settings.write(wxString::FromUTF8(RecentFiles::key(i)),
                   i < paths.size() ? wxString::FromUTF8(paths[i]) : wxString());
  }
  keysInFile = paths.size();
}

void RecentFilesMenu::add(const std::string& path) {
  recent.add(path);
  refresh();
}

bool RecentFilesMenu::remove(const std::string& path) {
  const bool removed = recent.remove(path);
  refresh();
  return removed;
}

std::string RecentFilesMenu::pathOf(int id) const {
  const auto& paths = recent.paths();
  // An identifier below wxID_FILE1 makes this negative, which must be tested before the cast to an
  // unsigned type.
  const int i = id - wxID_FILE1;
  return i >= 0 && static_cast<std::size_t>(i) < paths.size() ? paths[i] : std::string();
}

// Rebuilds the items from scratch, so that identifiers match the list's positions again; pathOf
// relies on this after an add, remove or read.
void RecentFilesMenu::refresh() {
  while (submenu->GetMenuItemCount() > 0) submenu->Destroy(submenu->FindItemByPosition(0));
  const auto& paths = recent.paths();
  for (std::size_t i = 0; i < paths.size(); ++i) {
    submenu->Append(wxID_FILE1 + static_cast<int>(i),
                    wxString::FromUTF8(recentFileLabel(i, paths[i])), wxString::FromUTF8(paths[i]));
  }
  // Once in "&File", its item there is greyed out while the list is empty.
  if (wxMenu* parent = submenu->GetParent()) {
    if (wxMenuItem* item = parent->FindChildItem(ID_RECENT_FILES_MENU))
      item->Enable(!paths.empty());
  }
}
