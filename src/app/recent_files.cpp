// The list of recent program files.
#include "app/recent_files.h"

#include <algorithm>

std::string RecentFiles::key(std::size_t i) {
  return "recentfile" + std::to_string(i + 1);
}

void RecentFiles::assign(const std::vector<std::string>& values) {
  list.clear();
  for (const std::string& value : values) {
    // The first of two equal values stays, so a repeated path keeps its newer place.
    if (list.size() == CAPACITY) break;
    if (value.empty() || std::find(list.begin(), list.end(), value) != list.end()) continue;
    list.push_back(value);
  }
}

void RecentFiles::add(const std::string& path) {
  if (path.empty()) return;
  // Taken out before the insertion, so a listed path moves up without pushing another out: a full
  // list goes to 7 entries and back to 8.
  remove(path);
  list.insert(list.begin(), path);
  if (list.size() > CAPACITY) list.resize(CAPACITY);
}

bool RecentFiles::remove(const std::string& path) {
  const auto found = std::find(list.begin(), list.end(), path);
  if (found == list.end()) return false;
  list.erase(found);
  return true;
}

std::string recentFileLabel(std::size_t i, const std::string& path) {
  std::string label = "&" + std::to_string(i + 1) + " ";
  // Bytes suffice here: the multi-byte characters of UTF-8 contain no ASCII byte. Entry 0 with a&b
  // gives "&1 a&&b".
  for (const char c : path) {
    if (c == '&') {
      label += "&&";
    } else if (c == '\t') {
      label += ' ';
    } else {
      label += c;
    }
  }
  return label;
}
